// A small X client for the end-to-end tests: finds windows, reads their pixels and asks them
// to close, straight through Xlib (a text dump through ImageMagick costs seconds a frame).
//
// usage (uses $DISPLAY):
//   xprobe find-pid PID       ids of the viewable windows whose _NET_WM_PID is PID
//   xprobe find-title TITLE   ids of the viewable windows titled TITLE (UTF-8 or Latin-1)
//   xprobe pixels WINDOW-ID   "x y r g b" for every pixel of the window on screen, row by row,
//                             and " a" after it where the window's visual has alpha
//   xprobe hash WINDOW-ID     one FNV-1a hash of the window's red, green and blue bytes, row
//                             by row, as credits_offscreen --hashes prints one a frame
//   xprobe hash WINDOW-ID X Y W H   the same hash of a rectangle of the window (a client's
//                             window inside a compositor's output window)
//   xprobe expose WINDOW-ID   the whole window painted over, and an Expose of it: what
//                             uncovering it without a backing store gives
//   xprobe close WINDOW-ID    a WM_DELETE_WINDOW request, as a window manager sends it
//   xprobe owner SELECTION    the id of the window that owns SELECTION (_XSETTINGS_S0, say)
//   xprobe watch WINDOW-ID X1 Y1 X2 Y2 W H   until the window goes: a line whenever what it
//                             looks at changes, "shown" or "hidden" for the pointer and
//                             "differ" or "same" for the W x H areas at (X1, Y1) and (X2, Y2),
//                             looked at every 10 ms: a change that lasts a moment is seen
//                             even where a test's own looks come seconds apart
// Exits 1 when the display cannot be opened or nothing was found, 2 on a usage error.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "rgb_hash.h"

namespace {

using WindowTest = std::function<bool(Display*, Window)>;

// Windows below `parent`, depth first, so that a window manager's frames are looked through.
void Collect(Display* display, Window parent, const WindowTest& wanted, std::vector<Window>& found) {
  Window root = 0, up = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) return;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
        wanted(display, children[i])) {
      found.push_back(children[i]);
    }
    Collect(display, children[i], wanted, found);
  }
  if (children != nullptr) XFree(children);
}

bool HasPid(Display* display, Window window, unsigned long pid) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  const Atom net_wm_pid = XInternAtom(display, "_NET_WM_PID", False);
  if (XGetWindowProperty(display, window, net_wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &items, &left, &data) !=
      Success) {
    return false;
  }
  const bool match = data != nullptr && items == 1 && format == 32 && *reinterpret_cast<unsigned long*>(data) == pid;
  if (data != nullptr) XFree(data);
  return match;
}

// The title a window manager would show: _NET_WM_NAME where set (some clients set only
// that), else WM_NAME.
bool HasTitle(Display* display, Window window, const std::string& title) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  if (XGetWindowProperty(display, window, net_wm_name, 0, 1024, False, utf8, &type, &format, &items, &left, &data) ==
          Success &&
      data != nullptr) {
    const bool match = format == 8 && title == std::string(reinterpret_cast<const char*>(data), items);
    XFree(data);
    return match;
  }
  XTextProperty property{};
  if (XGetWMName(display, window, &property) == 0 || property.value == nullptr) return false;
  char** list = nullptr;
  int count = 0;
  bool match = false;
  if (Xutf8TextPropertyToTextList(display, &property, &list, &count) >= Success && count > 0) {
    match = title == list[0];
    XFreeStringList(list);
  } else {
    match = title == reinterpret_cast<const char*>(property.value);
  }
  XFree(property.value);
  return match;
}

int Find(Display* display, const WindowTest& wanted) {
  std::vector<Window> found;
  Collect(display, DefaultRootWindow(display), wanted, found);
  for (const Window window : found) std::printf("0x%lx\n", window);
  return found.empty() ? 1 : 0;
}

// Only the part of a window on the screen has pixels to read (without backing store);
// what lies off the screen is left out.
int Pixels(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) return 1;
  int screen_x = 0, screen_y = 0;
  Window child = None;
  XTranslateCoordinates(display, window, attributes.root, 0, 0, &screen_x, &screen_y, &child);
  const int screen_width = WidthOfScreen(attributes.screen), screen_height = HeightOfScreen(attributes.screen);
  const int x0 = std::max(0, -screen_x), y0 = std::max(0, -screen_y);
  const int x1 = std::min(attributes.width, screen_width - screen_x);
  const int y1 = std::min(attributes.height, screen_height - screen_y);
  if (x1 <= x0 || y1 <= y0) return 0;
  XImage* image = XGetImage(display, window, x0, y0, unsigned(x1 - x0), unsigned(y1 - y0), AllPlanes, ZPixmap);
  if (image == nullptr) return 1;
  auto channel = [](unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0UL;
    while ((mask & 1) == 0) {
      mask >>= 1;
      pixel >>= 1;
    }
    return (pixel & mask) * 255 / mask;
  };
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      std::printf("%d %d %lu %lu %lu", x0 + x, y0 + y, channel(pixel, image->red_mask),
                  channel(pixel, image->green_mask), channel(pixel, image->blue_mask));
      if (attributes.depth == 32) std::printf(" %lu", pixel >> 24);
      std::printf("\n");
    }
  }
  XDestroyImage(image);
  return 0;
}

// Calls `each(x, y, r, g, b)` for every pixel of the window on screen.
template <typename Each>
int ForEachPixel(Display* display, Window window, Each each) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) return 1;
  XImage* image =
      XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return 1;
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      each(x, y, (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    }
  }
  XDestroyImage(image);
  return 0;
}

int Hash(Display* display, Window window, const int* area = nullptr) {
  testing_support::RgbHash hash;
  const int status =
      ForEachPixel(display, window, [&](int x, int y, unsigned long r, unsigned long g, unsigned long b) {
        if (area != nullptr && (x < area[0] || y < area[1] || x >= area[0] + area[2] || y >= area[1] + area[3])) return;
        hash.Add(unsigned(r), unsigned(g), unsigned(b));
      });
  if (status == 0) std::printf("%016llx\n", static_cast<unsigned long long>(hash.Value()));
  return status;
}

int SendExpose(Display* display, Window window) {
  // Magenta first, a colour the program never draws, so that only a repaint of the whole
  // window can pass for the window's image.
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  GC gc = XCreateGC(display, window, 0, nullptr);
  XSetForeground(display, gc, 0xFF00FF);
  XFillRectangle(display, window, gc, 0, 0, unsigned(attributes.width), unsigned(attributes.height));
  XFreeGC(display, gc);
  XClearArea(display, window, 0, 0, 0, 0, True);
  XSync(display, False);
  return 0;
}

int Close(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  return 0;
}

// Whether the pointer shows where it is: a hidden one is an image with nothing opaque.
std::optional<bool> CursorShown(Display* display) {
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (image == nullptr) return std::nullopt;
  bool shown = false;
  for (int i = 0; i < int(image->width) * int(image->height); ++i) shown = shown || (image->pixels[i] >> 24) != 0;
  XFree(image);
  return shown;
}

int PointerShows(Display* display) {
  const std::optional<bool> shown = CursorShown(display);
  if (!shown) return 1;
  std::printf("%s\n", *shown ? "shown" : "hidden");
  return 0;
}

// The hash of a w x h area of the window at (x, y), or nothing once the window has gone.
std::optional<std::uint64_t> AreaHash(Display* display, Window window, int x, int y, int w, int h) {
  XImage* image = XGetImage(display, window, x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  testing_support::RgbHash hash;
  for (int row = 0; row < image->height; ++row) {
    for (int column = 0; column < image->width; ++column) {
      const unsigned long pixel = XGetPixel(image, column, row);
      hash.Add(unsigned((pixel >> 16) & 0xFF), unsigned((pixel >> 8) & 0xFF), unsigned(pixel & 0xFF));
    }
  }
  XDestroyImage(image);
  return hash.Value();
}

int Watch(Display* display, Window window, const int* areas) {
  std::string last;
  for (;;) {
    const std::optional<bool> shown = CursorShown(display);
    const std::optional<std::uint64_t> one = AreaHash(display, window, areas[0], areas[1], areas[4], areas[5]);
    const std::optional<std::uint64_t> other = AreaHash(display, window, areas[2], areas[3], areas[4], areas[5]);
    if (!shown || !one || !other) return 0;
    const std::string now = std::string(*shown ? "shown" : "hidden") + (*one != *other ? " differ" : " same");
    if (now != last) {
      std::printf("%s\n", now.c_str());
      std::fflush(stdout);
      last = now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::string(argv[1]) == "hash") {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const int area[4] = {std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6])};
    const int status = Hash(display, Window(std::strtoul(argv[2], nullptr, 0)), area);
    XCloseDisplay(display);
    return status;
  }
  if (argc == 9 && std::string(argv[1]) == "watch") {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    int areas[6];
    for (int i = 0; i < 6; ++i) areas[i] = std::atoi(argv[3 + i]);
    const int status = Watch(display, Window(std::strtoul(argv[2], nullptr, 0)), areas);
    XCloseDisplay(display);
    return status;
  }
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: %s find-pid PID | find-title TITLE | owner SELECTION | cursor - | pixels | hash | expose | "
                 "close WINDOW | watch WINDOW X1 Y1 X2 Y2 W H\n",
                 argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 1;
  }
  // A window may go while it is looked at; that is an answer (nothing found), not a crash.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const std::string verb = argv[1];
  const std::string argument = argv[2];
  int status = 2;
  if (verb == "find-pid") {
    const unsigned long pid = std::strtoul(argument.c_str(), nullptr, 10);
    status = Find(display, [pid](Display* d, Window w) { return HasPid(d, w, pid); });
  } else if (verb == "find-title") {
    status = Find(display, [&argument](Display* d, Window w) { return HasTitle(d, w, argument); });
  } else if (verb == "pixels") {
    status = Pixels(display, Window(std::strtoul(argument.c_str(), nullptr, 0)));
  } else if (verb == "hash") {
    status = Hash(display, Window(std::strtoul(argument.c_str(), nullptr, 0)));
  } else if (verb == "expose") {
    status = SendExpose(display, Window(std::strtoul(argument.c_str(), nullptr, 0)));
  } else if (verb == "close") {
    status = Close(display, Window(std::strtoul(argument.c_str(), nullptr, 0)));
  } else if (verb == "cursor") {
    status = PointerShows(display);
  } else if (verb == "owner") {
    const Window owner = XGetSelectionOwner(display, XInternAtom(display, argument.c_str(), False));
    if (owner != None) std::printf("0x%lx\n", owner);
    status = owner != None ? 0 : 1;
  } else {
    std::fprintf(stderr, "%s: unknown verb %s\n", argv[0], verb.c_str());
  }
  XCloseDisplay(display);
  return status;
}
