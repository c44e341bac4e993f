#include "backends/x11/x11_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <errno.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace backends::x11 {

namespace {

// Reads the integers of an XSETTINGS block in the byte order it declares.
struct SettingsReader {
  const std::uint8_t* data;
  std::size_t size;
  bool msb_first;
  std::size_t at = 0;

  bool Has(std::size_t bytes) const { return bytes <= size && at <= size - bytes; }
  std::uint32_t Card(int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
      const std::uint32_t byte = data[at + (msb_first ? i : bytes - 1 - i)];
      value = value << 8 | byte;
    }
    at += std::size_t(bytes);
    return value;
  }
  static std::size_t Padded(std::size_t length) { return (length + 3) & ~std::size_t(3); }
};

// Xlib's default handler for a protocol error ends the program, and SDL's chains to it. A
// request about another client's window (the settings daemon's, which may go at any moment)
// or an extension the server may lack is made inside a trap: an error on the trapped
// connection is caught and counted, any other goes to the handler there was. One trap at a
// time in the program: the handler is the process's.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display) : lock_(mutex), display_(display) {
    XSync(display_, False);  // errors of earlier requests are not ours
    trapped = display_;
    caught = false;
    previous = XSetErrorHandler(Caught);
  }
  ~ErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous);
    trapped = nullptr;
  }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // Whether a request made so far in the trap failed.
  bool Failed() const {
    XSync(display_, False);
    return caught;
  }

 private:
  static int Caught(Display* display, XErrorEvent* error) {
    if (display == trapped) {
      caught = true;
      return 0;
    }
    return previous != nullptr ? previous(display, error) : 0;
  }
  static inline std::mutex mutex;
  static inline Display* trapped = nullptr;
  static inline bool caught = false;
  static inline int (*previous)(Display*, XErrorEvent*) = nullptr;
  std::lock_guard<std::mutex> lock_;
  Display* display_;
};

// The resources as the root window holds them now: what Xlib read when the connection opened
// is not brought up to date when xrdb changes them.
std::string Resources(Display* display) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  std::string resources;
  if (XGetWindowProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, 0, 1 << 20, False, XA_STRING, &type,
                         &format, &items, &left, &data) == Success &&
      data != nullptr) {
    if (type == XA_STRING && format == 8) resources.assign(reinterpret_cast<const char*>(data), items);
  }
  if (data != nullptr) XFree(data);
  return resources;
}

std::optional<double> ResourceDotsPerInch(Display* display) {
  const std::string resources = Resources(display);
  if (resources.empty()) return std::nullopt;
  return XftDpiResource(resources);
}

bool reported = false;
std::string lost_line;  // made before it is needed: the handler only writes it

int OnLostDisplay(Display*) {
  if (!reported) (void)!write(STDERR_FILENO, lost_line.data(), lost_line.size());
  _exit(1);
}

// The selection whose owner is the screen's XSETTINGS daemon.
Atom XsettingsSelection(Display* display) {
  return XInternAtom(display, ("_XSETTINGS_S" + std::to_string(DefaultScreen(display))).c_str(), False);
}

}  // namespace

// Read by hand, one resource a line as xrdb writes them, the last one counting: Xlib's own
// parser consults the C library's locale, which another thread (SDL starting) may be
// changing meanwhile.
std::optional<double> XftDpiResource(std::string_view resources) {
  std::optional<double> dpi;
  auto skip_blanks = [](std::string_view& text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  };
  constexpr std::string_view kName = "Xft.dpi";
  while (!resources.empty()) {
    const std::size_t end = std::min(resources.find('\n'), resources.size());
    std::string_view line = resources.substr(0, end);
    resources.remove_prefix(std::min(end + 1, resources.size()));
    skip_blanks(line);
    if (line.substr(0, kName.size()) != kName) continue;
    line.remove_prefix(kName.size());
    skip_blanks(line);
    if (line.empty() || line.front() != ':') continue;
    line.remove_prefix(1);
    skip_blanks(line);
    double value = 0;
    if (std::from_chars(line.data(), line.data() + line.size(), value).ec == std::errc() && value > 0) dpi = value;
  }
  return dpi;
}

unsigned long XsettingsOwner(_XDisplay* display) { return XGetSelectionOwner(display, XsettingsSelection(display)); }

namespace {

// The owner's settings, as bytes; none where it has gone or holds none.
std::vector<std::uint8_t> SettingsOf(_XDisplay* display, unsigned long owner) {
  const Atom settings = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  // The daemon may have gone since it was found (a restart, a session ending): its window
  // with it, and the read fails with BadWindow.
  const ErrorTrap trap(display);
  const int read =
      XGetWindowProperty(display, owner, settings, 0, 65536, False, settings, &type, &format, &items, &left, &data);
  std::vector<std::uint8_t> bytes;
  if (read == Success && !trap.Failed() && data != nullptr && format == 8) bytes.assign(data, data + items);
  if (data != nullptr) XFree(data);
  return bytes;
}

}  // namespace

std::optional<double> XsettingsOfOwner(_XDisplay* display, unsigned long owner) {
  const std::vector<std::uint8_t> bytes = SettingsOf(display, owner);
  return XsettingsDotsPerInch(bytes.data(), bytes.size());
}

forms::Screen DesktopScreen(_XDisplay* display) {
  // The settings' property is read once, for both of what it says.
  const unsigned long owner = XsettingsOwner(display);
  const std::vector<std::uint8_t> bytes = owner == None ? std::vector<std::uint8_t>() : SettingsOf(display, owner);
  const std::optional<double> dpi = XsettingsDotsPerInch(bytes.data(), bytes.size());
  const bool less_motion = XsettingsInteger(bytes.data(), bytes.size(), "Gtk/EnableAnimations") == 0;
  return forms::Screen(dpi ? *dpi : ResourceDotsPerInch(display).value_or(forms::Screen::kDefaultDotsPerInch))
      .WithLessMotion(less_motion);
}

std::optional<double> XsettingsDotsPerInch(const std::uint8_t* data, std::size_t size) {
  const std::optional<std::int32_t> value = XsettingsInteger(data, size, "Xft/DPI");
  if (!value || *value <= 0) return std::nullopt;
  return *value / 1024.0;
}

std::optional<std::int32_t> XsettingsInteger(const std::uint8_t* data, std::size_t size, const std::string& wanted) {
  if (size < 12) return std::nullopt;
  SettingsReader in{data, size, data[0] != 0};
  in.at = 4;
  in.Card(4);  // serial
  const std::uint32_t count = in.Card(4);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!in.Has(4)) return std::nullopt;
    const std::uint32_t kind = in.Card(1);
    in.Card(1);
    const std::size_t name_length = in.Card(2);
    if (!in.Has(SettingsReader::Padded(name_length) + 4)) return std::nullopt;
    const std::string name(reinterpret_cast<const char*>(in.data + in.at), name_length);
    in.at += SettingsReader::Padded(name_length);
    in.Card(4);       // last change
    if (kind == 0) {  // integer
      if (!in.Has(4)) return std::nullopt;
      const auto value = std::int32_t(in.Card(4));
      if (name == wanted) return value;
    } else if (kind == 1) {  // string
      if (!in.Has(4)) return std::nullopt;
      const std::size_t length = in.Card(4);
      if (!in.Has(SettingsReader::Padded(length))) return std::nullopt;
      in.at += SettingsReader::Padded(length);
    } else if (kind == 2) {  // colour
      if (!in.Has(8)) return std::nullopt;
      in.at += 8;
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<double> DotsPerInch(_XDisplay* display) {
  const unsigned long owner = XsettingsOwner(display);
  if (auto dpi = owner == None ? std::nullopt : XsettingsOfOwner(display, owner)) return dpi;
  return ResourceDotsPerInch(display);
}

std::optional<image::Rect> MonitorForNewWindow(_XDisplay* display) {
  // Monitors came with RandR 1.5: an older server answers the request with an error.
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  const ErrorTrap trap(display);
  if (XRRQueryExtension(display, &event_base, &error_base) == False || XRRQueryVersion(display, &major, &minor) == 0 ||
      (major == 1 && minor < 5) || major < 1) {
    return std::nullopt;
  }
  int count = 0;
  const Window root = DefaultRootWindow(display);
  XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
  if (trap.Failed()) {
    if (monitors != nullptr) XRRFreeMonitors(monitors);
    return std::nullopt;
  }
  if (monitors == nullptr) return std::nullopt;
  Window root_back = None, child = None;
  int pointer_x = 0, pointer_y = 0, window_x = 0, window_y = 0;
  unsigned mask = 0;
  const bool pointer =
      XQueryPointer(display, root, &root_back, &child, &pointer_x, &pointer_y, &window_x, &window_y, &mask) == True;
  // Monitors may overlap (a screen split by --setmonitor keeps its whole-screen monitor too):
  // the smallest that holds the pointer is the one the user looks at.
  const XRRMonitorInfo* chosen = nullptr;
  for (int i = 0; i < count && pointer; ++i) {
    const XRRMonitorInfo& m = monitors[i];
    const bool holds = pointer_x >= m.x && pointer_x < m.x + m.width && pointer_y >= m.y && pointer_y < m.y + m.height;
    if (holds && (chosen == nullptr || double(m.width) * m.height < double(chosen->width) * chosen->height)) {
      chosen = &m;
    }
  }
  for (int i = 0; i < count && chosen == nullptr; ++i) {
    if (monitors[i].primary) chosen = &monitors[i];
  }
  if (chosen == nullptr && count > 0) chosen = &monitors[0];
  std::optional<image::Rect> rect;
  if (chosen != nullptr) rect = image::Rect{chosen->x, chosen->y, chosen->width, chosen->height};
  XRRFreeMonitors(monitors);
  return rect;
}

void ExitQuietlyOnLostDisplay(const std::string& program_name) {
  lost_line = program_name + ": the display has gone away\n";
  XSetIOErrorHandler(OnLostDisplay);
}

void LostDisplayReported() { reported = true; }

SettingsWatch::SettingsWatch(_XDisplay* display)
    : display_(display),
      settings_(XInternAtom(display, "_XSETTINGS_SETTINGS", False)),
      selection_(XsettingsSelection(display)),
      manager_(XInternAtom(display, "MANAGER", False)) {
  // Added to what the connection already asks of the root window (SDL's own), never in place.
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes{};
  {
    const ErrorTrap trap(display);
    if (XGetWindowAttributes(display, root, &attributes) != 0) {
      XSelectInput(display, root, attributes.your_event_mask | PropertyChangeMask | StructureNotifyMask);
    }
  }
  WatchOwner();
}

// The settings daemon's window: its property changes, and its going, are what to look for.
void SettingsWatch::WatchOwner() {
  owner_ = XsettingsOwner(display_);
  if (owner_ == None) return;
  const ErrorTrap trap(display_);
  XSelectInput(display_, owner_, PropertyChangeMask | StructureNotifyMask);
  if (trap.Failed()) owner_ = None;  // gone already
}

bool SettingsWatch::Concerns(const _XEvent& event) {
  switch (event.type) {
    case PropertyNotify:
      if (event.xproperty.window == DefaultRootWindow(display_) && event.xproperty.atom == XA_RESOURCE_MANAGER) {
        return true;
      }
      return owner_ != None && event.xproperty.window == owner_ && event.xproperty.atom == settings_;
    case DestroyNotify:
      if (owner_ == None || event.xdestroywindow.window != owner_) return false;
      WatchOwner();  // a new daemon may be there already
      return true;
    case ClientMessage:
      // A new settings daemon announces itself on the root window.
      if (event.xclient.message_type != manager_ || Atom(event.xclient.data.l[1]) != selection_) return false;
      WatchOwner();
      return true;
    default:
      return false;
  }
}

std::optional<unsigned long> SeeThroughVisual(std::string* why_not) {
  _XDisplay* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    *why_not = "cannot reach the X server";
    return std::nullopt;
  }
  const int screen = DefaultScreen(display);
  const std::string manager = "_NET_WM_CM_S" + std::to_string(screen);
  std::optional<unsigned long> visual;
  XVisualInfo info{};
  if (XGetSelectionOwner(display, XInternAtom(display, manager.c_str(), False)) == None) {
    *why_not = "no compositing manager runs (nothing owns " + manager + ")";
  } else if (XMatchVisualInfo(display, screen, 32, TrueColor, &info) == 0) {
    *why_not = "the X server has no 32-bit visual";
  } else {
    visual = info.visualid;
  }
  XCloseDisplay(display);
  return visual;
}

CompositorWatch::CompositorWatch(_XDisplay* display) {
  const std::string manager = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
  owner_ = XGetSelectionOwner(display, XInternAtom(display, manager.c_str(), False));
  if (owner_ == None) return;
  const ErrorTrap trap(display);
  XSelectInput(display, owner_, StructureNotifyMask);
  XSync(display, False);
  if (trap.Failed()) owner_ = None;  // gone already: there is nothing to watch
}

bool CompositorWatch::Gone(const _XEvent& event) {
  if (owner_ == None || event.type != DestroyNotify || event.xdestroywindow.window != owner_) return false;
  owner_ = None;
  return true;
}

std::vector<unsigned> KeycodesDown(_XDisplay* display) {
  char keys[32] = {};
  XQueryKeymap(display, keys);
  std::vector<unsigned> down;
  for (unsigned code = 8; code < 256; ++code) {
    if (keys[code / 8] >> (code % 8) & 1) down.push_back(code);
  }
  return down;
}

std::optional<KeyChange> KeyChangeOf(const _XEvent& event) {
  if (event.type != KeyPress && event.type != KeyRelease) return std::nullopt;
  return KeyChange{event.xkey.keycode, event.type == KeyPress};
}

}  // namespace backends::x11
