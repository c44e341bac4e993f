#include "backends/x11/x11_device.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/sync.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <utility>

#include "base/failure.h"
#include "forms/compose.h"
#include "forms/form.h"

namespace backends {

namespace {

image::Rect Clipped(int x, int y, int width, int height, const image::Image& image) {
  return image::Rect{x, y, width, height}.ClippedTo(image.Width(), image.Height());
}

// A protocol error on a device's own connection is ours to report, not Xlib's to end the
// program with; errors on any other connection (SDL's) go to the handler that was there.
std::vector<Display*> own_connections;
int (*earlier_handler)(Display*, XErrorEvent*) = nullptr;
std::string first_error;  // the first on a device's connection, not yet reported

int OnXError(Display* display, XErrorEvent* error) {
  if (std::find(own_connections.begin(), own_connections.end(), display) == own_connections.end()) {
    return earlier_handler != nullptr ? earlier_handler(display, error) : 0;
  }
  if (first_error.empty()) {
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    first_error = std::string(text) + " (request " + std::to_string(int(error->request_code)) + "." +
                  std::to_string(int(error->minor_code)) + ")";
  }
  return 0;
}

// SYNC 3.0 has the server's clock as a counter and 64-bit waits on it.
constexpr int kSyncMajor = 3;

Region RectangleRegion(int x, int y, int width, int height) {
  Region region = XCreateRegion();
  XRectangle rect{short(x), short(y), static_cast<unsigned short>(std::max(width, 0)),
                  static_cast<unsigned short>(std::max(height, 0))};
  XUnionRectWithRegion(&rect, region, region);
  return region;
}

}  // namespace

std::unique_ptr<X11Device> X11Device::Make(_XDisplay* display, unsigned long window, forms::Form& form) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, Window(window), &attributes) == 0 || attributes.visual == nullptr) return nullptr;
  const Visual* visual = attributes.visual;
  // Our pixels are XRGB8888, or premultiplied ARGB8888 for a see-through window of a 32-bit
  // visual: the server must hold them as they are. (SDL takes a DirectColor visual where there
  // is one, with the colormap it would use for its own pixels.)
  const bool colour = visual->c_class == TrueColor || visual->c_class == DirectColor;
  if (!colour || (attributes.depth != 24 && attributes.depth != 32) || visual->red_mask != 0xFF0000 ||
      visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) {
    return nullptr;
  }
  auto device = std::unique_ptr<X11Device>(new X11Device(display, window, attributes.depth, form));
  form.WritablePicture().SetRetainedImage(device.get());
  return device;
}

X11Device::X11Device(_XDisplay* display, unsigned long window, int depth, forms::Form& form)
    : display_(display), window_(window), depth_(depth), form_(form) {
  // What the device sends may wait on the server behind held ticks, so it goes on a
  // connection of its own: SDL's stays free for the round trips SDL makes on input (a
  // pointer grab on each press) and for the buttons' looks. Without a second connection,
  // everything shares SDL's, and nothing is held.
  buttons_display_ = display;
  if (_XDisplay* own = XOpenDisplay(DisplayString(display)); own != nullptr) {
    display_ = own;
    own_connections.push_back(own);
    if (own_connections.size() == 1) earlier_handler = XSetErrorHandler(OnXError);
  }
  const image::Image& image = form_.Picture();
  gc_ = XCreateGC(display_, Window(window_), 0, nullptr);
  XSetGraphicsExposures(display_, gc_, False);
  window_gc_ = XCreateGC(display_, Window(window_), 0, nullptr);
  XSetGraphicsExposures(display_, window_gc_, False);
  ClipAroundButtons();
  looks_gc_ = XCreateGC(buttons_display_, Window(window_), 0, nullptr);
  image_ = XCreatePixmap(display_, Window(window_), unsigned(std::max(image.Width(), 1)),
                         unsigned(std::max(image.Height(), 1)), unsigned(depth_));
  drawn_ = image::Rect{0, 0, image.Width(), image.Height()};  // all of it goes at the first present
  FindServerClock();
}

// The server's clock (SYNC's SERVERTIME counter, in milliseconds) and how far it is from ours,
// read once: one round trip, halved. A local server reads the same monotonic clock.
void X11Device::FindServerClock() {
  int event_base = 0, error_base = 0, major = 0, minor = 0, count = 0;
  if (XSyncQueryExtension(display_, &event_base, &error_base) == 0 || XSyncInitialize(display_, &major, &minor) == 0 ||
      major < kSyncMajor) {
    return;
  }
  XSyncSystemCounter* counters = XSyncListSystemCounters(display_, &count);
  XSyncCounter clock = None;
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(counters[i].name, "SERVERTIME") == 0) clock = counters[i].counter;
  }
  if (counters != nullptr) XSyncFreeSystemCounterList(counters);
  if (clock == None) return;
  using namespace std::chrono;
  const auto before = steady_clock::now();
  XSyncValue value;
  if (XSyncQueryCounter(display_, clock, &value) == 0) return;
  const auto after = steady_clock::now();
  const std::int64_t server = (std::int64_t(XSyncValueHigh32(value)) << 32) | XSyncValueLow32(value);
  const std::int64_t client = duration_cast<milliseconds>((before + (after - before) / 2).time_since_epoch()).count();
  server_ahead_ms_ = server - client;
  server_clock_ = clock;
}

void X11Device::Sync() {
  XSync(display_, False);
  XSync(buttons_display_, False);
  ReportErrors();
}

// Errors come back when the connection is read; a present looks for them now and then (a
// look is a system call, so not at every tick).
void X11Device::ReportErrors() {
  if (display_ != buttons_display_ && XEventsQueued(display_, QueuedAfterReading) < 0) return;
  if (first_error.empty()) return;
  const std::string error = std::exchange(first_error, std::string());
  throw base::Failure("the X server refused a drawing request: " + error);
}

void X11Device::ShowNoEarlierThan(forms::Presenter::Clock::time_point due) {
  if (!CanHold()) return;
  using namespace std::chrono;
  // Rounded up: the server's clock counts whole milliseconds, and early would be wrong.
  const std::int64_t at = ceil<milliseconds>(due.time_since_epoch()).count() + server_ahead_ms_;
  XSyncWaitCondition condition{};
  condition.trigger.counter = server_clock_;
  condition.trigger.value_type = XSyncAbsolute;
  XSyncIntsToValue(&condition.trigger.wait_value, static_cast<unsigned int>(at & 0xFFFFFFFF), int(at >> 32));
  condition.trigger.test_type = XSyncPositiveComparison;
  // The server tells of an Await that ended this far past its time: never, as nothing here
  // would read it, and each would wake the program.
  XSyncMaxValue(&condition.event_threshold);
  XSyncAwait(display_, &condition, 1);
}

X11Device::~X11Device() {
  if (display_ == nullptr) return;
  // The program is ending: the window goes at once, not after the ticks the server holds
  // (closing the device's connection waits for them).
  if (buttons_display_ != display_ && !leave_window_) {
    XUnmapWindow(buttons_display_, Window(window_));
    XFlush(buttons_display_);
  }
  pending_.clear();
  bands_.Clear();
  XFreePixmap(display_, Pixmap(image_));
  XFreeGC(display_, gc_);
  XFreeGC(display_, window_gc_);
  XFreeGC(buttons_display_, looks_gc_);
  if (buttons_display_ != display_) {
    std::erase(own_connections, display_);
    XCloseDisplay(display_);
  }
}

void X11Device::Copy(int x, int y, int width, int height, const image::Image& source, int source_x, int source_y) {
  // What the client drew before this copy reaches the window first, in the order it was done.
  SendClientDrawing();
  // Earlier copies that this one covers will never need bringing into the pixmap.
  std::erase_if(pending_, [&](const PendingCopy& p) {
    return p.x >= x && p.y >= y && p.x + p.width <= x + width && p.y + p.height <= y + height;
  });
  if (pending_.size() > kMaxPending) SyncImage();
  // The bands of one copy, and one either side, stay on the server.
  const image::BandSpan span = image::BandSpan::Of(source_y, source_y + height);
  bands_.Reserve(span);
  const int frame = form_.Layout().frame;
  for (int row = source_y; row < source_y + height;) {
    const int index = row / image::kBandRows;
    const int rows = std::min((index + 1) * image::kBandRows, source_y + height) - row;
    const std::shared_ptr<const ServerBand>& band = bands_.For(source, index);
    // Straight into the window, the one copy of a tick the server makes; the window's pixmap
    // catches up only when something needs it (an expose, the client drawing).
    const PendingCopy copy{x, y + (row - source_y), width, rows, band, source_x, row - index * image::kBandRows};
    XCopyArea(display_, Pixmap(band->pixmap), Window(window_), window_gc_, copy.source_x, copy.source_y,
              unsigned(copy.width), unsigned(copy.height), frame + copy.x, frame + copy.y);
    pending_.push_back(copy);
    row += rows;
  }
  bands_.MakeAhead(source, span);
}

// Brings the window's pixmap up to date with the copies made into the window since.
void X11Device::SyncImage() {
  for (const PendingCopy& copy : pending_) {
    XCopyArea(display_, Pixmap(copy.band->pixmap), Pixmap(image_), gc_, copy.source_x, copy.source_y,
              unsigned(copy.width), unsigned(copy.height), copy.x, copy.y);
  }
  pending_.clear();
}

X11Device::ServerBand::~ServerBand() {
  if (display != nullptr) XFreePixmap(display, Pixmap(pixmap));
}

std::shared_ptr<const X11Device::ServerBand> X11Device::MakeBand(const image::Image& source, int index) {
  const Pixmap pixmap = XCreatePixmap(display_, Window(window_), unsigned(std::max(source.Width(), 1)),
                                      image::kBandRows, unsigned(depth_));
  const int top = index * image::kBandRows;
  const int rows = std::min(image::kBandRows, source.Height() - top);
  scratch_.resize(std::size_t(source.Width()) * image::kBandRows);
  for (int y = 0; y < rows; ++y) {
    std::memcpy(scratch_.data() + std::size_t(y) * source.Width(), source.Row(top + y),
                std::size_t(source.Width()) * sizeof(image::Pixel));
  }
  Put(display_, gc_, pixmap, scratch_.data(), source.Width(), 0, 0, source.Width(), rows);
  return std::make_shared<const ServerBand>(display_, pixmap);
}

void X11Device::PullPixelsForDrawing(int x, int y, int width, int height) {
  image::Image& image = form_.WritablePicture();
  const image::Rect area = Clipped(x, y, width, height, image);
  if (area.Empty()) return;
  // What the server holds there, so that text blends over the pixels the user sees.
  SyncImage();
  SendClientDrawing();
  XImage* pulled = XGetImage(display_, Pixmap(image_), area.left, area.top, unsigned(area.width), unsigned(area.height),
                             AllPlanes, ZPixmap);
  if (pulled != nullptr) {
    for (int row = area.top; row < area.Bottom(); ++row) {
      image::Pixel* to = image.Row(row) + area.left;
      for (int column = area.left; column < area.Right(); ++column) {
        *to++ = 0xFF000000 | image::Pixel(XGetPixel(pulled, column - area.left, row - area.top));
      }
    }
    XDestroyImage(pulled);
  }
  drawn_ = drawn_.Union(area);
}

// What the client drew goes to the pixmap, and from there into the window.
void X11Device::SendClientDrawing() {
  if (drawn_.Empty()) return;
  const image::Image& image = form_.Picture();
  const int width = drawn_.width, height = drawn_.height;
  scratch_.resize(std::size_t(width) * height);
  for (int y = 0; y < height; ++y) {
    std::memcpy(scratch_.data() + std::size_t(y) * width, image.Row(drawn_.top + y) + drawn_.left,
                std::size_t(width) * sizeof(image::Pixel));
  }
  Put(display_, gc_, image_, scratch_.data(), width, drawn_.left, drawn_.top, width, height);
  const int frame = form_.Layout().frame;
  XCopyArea(display_, Pixmap(image_), Window(window_), window_gc_, drawn_.left, drawn_.top, unsigned(width),
            unsigned(height), frame + drawn_.left, frame + drawn_.top);
  drawn_ = image::Rect{};
}

void X11Device::Present(forms::Form&, const image::Rect* changed) {
  if (changed != nullptr) return Present(changed, 0, 0);
  // A size forced on the window shows the client area cut or bordered, never stretched.
  // Asked on the connection that nothing holds: a reply on the device's own would wait for
  // the held ticks.
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(buttons_display_, Window(window_), &attributes) == 0) {
    attributes.width = form_.Picture().Width() + 2 * form_.Layout().frame;
    attributes.height = form_.Picture().Height() + 2 * form_.Layout().frame;
  }
  Present(nullptr, attributes.width, attributes.height);
}

void X11Device::Present(const image::Rect* changed, int window_width, int window_height) {
  if (++presents_ % kPresentsBetweenErrorLooks == 0) ReportErrors();
  SendClientDrawing();
  if (changed == nullptr) {
    // All of it: the frame and what lies beyond it composed here and sent as the strips
    // around the client area, the client area from the server's copy, which never comes
    // back to the client for this, and the buttons on SDL's connection, which nothing holds
    // (the rest leave them be).
    SyncImage();
    ClipAroundButtons();  // a button shown or hidden since comes with a present of all
    const int width = std::max(window_width, 0), height = std::max(window_height, 0);
    frame_.assign(std::size_t(width) * height, 0);
    forms::ComposeWindow(form_, forms::FrameTarget{frame_.data(), width, height, width});
    const image::Image& image = form_.Picture();
    const int frame = form_.Layout().frame;
    const int client_right = frame + image.Width(), client_bottom = frame + image.Height();
    const int middle = std::min(client_bottom, height) - frame;  // the client area's rows shown
    auto put_strip = [&](int x, int y, int strip_width, int strip_height) {
      Put(display_, gc_, window_, frame_.data() + std::size_t(y) * width + x, width, x, y, strip_width, strip_height);
    };
    put_strip(0, 0, width, std::min(frame, height));               // above
    put_strip(0, client_bottom, width, height - client_bottom);    // below
    put_strip(0, frame, std::min(frame, width), middle);           // left
    put_strip(client_right, frame, width - client_right, middle);  // right
    XCopyArea(display_, Pixmap(image_), Window(window_), window_gc_, 0, 0, unsigned(image.Width()),
              unsigned(image.Height()), frame, frame);
    // A button shown since the last time goes on this connection too, behind the ticks held
    // on it: those were clipped as the buttons stood when sent, and would cover it. Only then:
    // sent so, a look would come after a press sent at once, and undo it.
    const std::vector<forms::CommandButton*>& buttons = form_.Buttons();
    visible_shown_.resize(buttons.size(), true);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      const bool shown_anew = buttons[i]->Visible() && !visible_shown_[i];
      visible_shown_[i] = buttons[i]->Visible();
      if (!shown_anew) continue;
      const image::Rect r = buttons[i]->Bounds().ClippedTo(image.Width(), image.Height());
      put_strip(frame + r.left, frame + r.top, r.width, r.height);
    }
    XFlush(display_);
    looks_shown_.assign(form_.Buttons().size(), -1);
    SendChangedButtons();
    return;
  }
  // The copies are in the window already, and the client's drawing went with the first line.
  SendChangedButtons();
  XFlush(display_);
}

// The copies into the window leave the buttons' rectangles alone, so that a tick sends no
// pixels: the buttons stand above the form's image and change only when pressed. A button
// keeps the place it was made at; a hidden one leaves its rectangle to the copies.
void X11Device::ClipAroundButtons() {
  const int frame = form_.Layout().frame;
  const image::Image& image = form_.Picture();
  Region region = RectangleRegion(frame, frame, image.Width(), image.Height());
  for (const forms::CommandButton* button : form_.Buttons()) {
    if (!button->Visible()) continue;
    const image::Rect& r = button->Bounds();
    Region hole = RectangleRegion(frame + r.left, frame + r.top, r.width, r.height);
    XSubtractRegion(region, hole, region);
    XDestroyRegion(hole);
  }
  XSetRegion(display_, window_gc_, region);  // the GC keeps a copy
  XDestroyRegion(region);
}

// Each button whose look is not the one on screen, composed and sent whole: a button covers
// its rectangle, so composing it needs nothing from below.
void X11Device::SendChangedButtons() {
  const int frame = form_.Layout().frame;
  const image::Image& image = form_.Picture();
  const int width = image.Width() + 2 * frame, height = image.Height() + 2 * frame;
  const std::vector<forms::CommandButton*>& buttons = form_.Buttons();
  looks_shown_.resize(buttons.size(), -1);
  bool sent = false;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const int look = buttons[i]->Pressed() ? 1 : 0;
    if (look == looks_shown_[i] || !buttons[i]->Visible()) continue;
    looks_shown_[i] = look;
    const image::Rect& r = buttons[i]->Bounds();
    const image::Rect bounds = r.ClippedTo(image.Width(), image.Height());
    if (bounds.Empty()) continue;
    frame_.resize(std::size_t(width) * height);
    const forms::FrameTarget target{frame_.data(), width, height, width};
    forms::ComposeWindow(form_, target, &bounds);
    Put(buttons_display_, looks_gc_, window_, target.Row(frame + bounds.top) + frame + bounds.left, target.pitch,
        frame + bounds.left, frame + bounds.top, bounds.width, bounds.height);
    sent = true;
  }
  if (sent) XFlush(buttons_display_);
}

// Sends `width` x `height` pixels, rows `pitch` apart, to (x, y) of `drawable`.
void X11Device::Put(_XDisplay* display, _XGC* gc, unsigned long drawable, const image::Pixel* pixels,
                    std::ptrdiff_t pitch, int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return;
  XImage image{};
  image.width = width;
  image.height = height;
  image.format = ZPixmap;
  image.data = const_cast<char*>(reinterpret_cast<const char*>(pixels));
  image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;  // our pixels' order
  image.bitmap_unit = 32;
  image.bitmap_bit_order = LSBFirst;
  image.bitmap_pad = 32;
  image.depth = depth_;
  image.bytes_per_line = int(pitch * sizeof(image::Pixel));
  image.bits_per_pixel = 32;
  image.red_mask = 0xFF0000;
  image.green_mask = 0xFF00;
  image.blue_mask = 0xFF;
  if (XInitImage(&image) == 0) return;
  XPutImage(display, Drawable(drawable), gc, &image, 0, 0, x, y, unsigned(width), unsigned(height));
}

}  // namespace backends
