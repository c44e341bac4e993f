// The X server's copy of the window's image, against a real X server: block copies reach the
// window at once and the form's pixmap whenever it is needed, in the order they were made,
// however many bands come and go on the way; a copy held until a time shows no earlier, and
// a button's press shows without waiting for it. Needs DISPLAY (an Xvfb, which the test's
// wrapper starts).
#include "backends/x11/x11_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "base/failure.h"
#include "forms/compose.h"
#include "forms/form.h"
#include "image/block_copy.h"
// Last: Xlib's macros (None, Bool) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/sync.h>

namespace {

using namespace std::chrono_literals;
using image::Image;
using image::Pixel;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 40, kHeight = 30, kFrame = 3;

// The X server's own clock (SYNC's SERVERTIME), in milliseconds.
std::int64_t ServerMs(Display* display) {
  int event_base = 0, error_base = 0, major = 0, minor = 0, count = 0;
  if (XSyncQueryExtension(display, &event_base, &error_base) == 0 || XSyncInitialize(display, &major, &minor) == 0)
    return -1;
  XSyncSystemCounter* counters = XSyncListSystemCounters(display, &count);
  XSyncCounter clock = 0;
  for (int i = 0; i < count; ++i) {
    if (std::string(counters[i].name) == "SERVERTIME") clock = counters[i].counter;
  }
  if (counters != nullptr) XSyncFreeSystemCounterList(counters);
  XSyncValue value;
  if (clock == 0 || XSyncQueryCounter(display, clock, &value) == 0) return -1;
  return (std::int64_t(XSyncValueHigh32(value)) << 32) | XSyncValueLow32(value);
}

forms::FormLayout Layout() {
  forms::FormLayout layout;
  layout.client_width = kWidth;
  layout.client_height = kHeight;
  layout.frame = kFrame;
  layout.back_colour = 0x00102030;
  layout.font = text::FontRequest{"Sans", false, 8.25f};
  return layout;
}

// A canvas taller than many bands, whose every pixel says where it came from.
Image NumberedCanvas(int height) {
  Image image(kWidth, height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < kWidth; ++x) image.Set(x, y, 0xFF000000 | Pixel(y << 8 | x));
  }
  return image;
}

class X11DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "needs an X display";
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, kWidth + 2 * kFrame,
                                  kHeight + 2 * kFrame, 0, 0, 0xFF00FF);
    XMapWindow(display_, window_);
    XSync(display_, False);
    device_ = backends::X11Device::Make(display_, window_, form_);
    ASSERT_NE(device_, nullptr) << "the display's visual is not 24-bit XRGB";
    form_.WritablePicture().SetRetainedImage(device_.get());
    device_->Present(nullptr, kWidth + 2 * kFrame, kHeight + 2 * kFrame);
  }
  void TearDown() override {
    form_.WritablePicture().SetRetainedImage(nullptr);
    device_.reset();
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  // The client area's pixel as the window shows it, asked on `display` (as it is now), or by
  // default once the server has carried out all the device sent.
  Pixel OnScreen(int x, int y, Display* display = nullptr) {
    if (display == nullptr) {
      display = display_;
      device_->Sync();
    }
    XImage* image = XGetImage(display, window_, kFrame + x, kFrame + y, 1, 1, AllPlanes, ZPixmap);
    const Pixel pixel = 0xFF000000 | Pixel(XGetPixel(image, 0, 0));
    XDestroyImage(image);
    return pixel;
  }
  // The window's pixel at (x, y) of the client area as the form composes it now.
  Pixel Composed(int x, int y) {
    const int width = kWidth + 2 * kFrame, height = kHeight + 2 * kFrame;
    std::vector<Pixel> frame(std::size_t(width) * height);
    forms::ComposeWindow(form_, forms::FrameTarget{frame.data(), width, height, width});
    return 0xFF000000 | frame[std::size_t(kFrame + y) * width + kFrame + x];
  }
  // The client's copy of the form's image, brought up to date from the server's.
  Pixel InPixmap(int x, int y) {
    device_->PullPixelsForDrawing(0, 0, kWidth, kHeight);
    return form_.Picture().At(x, y);
  }
  void Present() {
    const image::Rect changed = form_.WritablePicture().TakeChanged();
    device_->Present(&changed, kWidth + 2 * kFrame, kHeight + 2 * kFrame);
  }
  void Tick(const Image& canvas, int top) {
    image::CopyBlock(form_.WritablePicture(), 0, 0, kWidth, kHeight, canvas, 0, top);
  }

  Display* display_ = nullptr;
  ::Window window_ = 0;
  forms::Form form_{Layout(), "/nonexistent"};
  // In the bottom right corner, away from the pixels the copies are checked at.
  forms::CommandButton button_{form_, image::Rect{30, 20, 10, 10}, "OK", Layout().font};
  std::unique_ptr<backends::X11Device> device_;
};

TEST_F(X11DeviceTest, ScrollingThroughManyBandsShowsAndKeepsTheLastCopy) {
  const Image canvas = NumberedCanvas(20 * image::kBandRows);
  for (const int top : {0, 1, 63, 64, 65, 200, 700, 1240}) {
    Tick(canvas, top);
    Present();
    for (const int y : {0, kHeight / 2, kHeight - 1}) {
      EXPECT_EQ(OnScreen(7, y), canvas.At(7, top + y)) << "top " << top << ", row " << y;
    }
  }
  // Every band but a few has gone, and the pixmap still has the last copy.
  EXPECT_LE(device_->BandsHeld(), 4u);
  for (const int y : {0, kHeight - 1}) EXPECT_EQ(InPixmap(5, y), canvas.At(5, 1240 + y)) << y;
}

TEST_F(X11DeviceTest, CopiesAndDrawingLandInTheOrderTheyWereMade) {
  const Image canvas = NumberedCanvas(4 * image::kBandRows);
  // A whole copy, then one over the top half only: the bottom half keeps the first.
  Tick(canvas, 10);
  image::CopyBlock(form_.WritablePicture(), 0, 0, kWidth, kHeight / 2, canvas, 0, 100);
  EXPECT_EQ(InPixmap(3, 2), canvas.At(3, 102));
  EXPECT_EQ(InPixmap(3, kHeight - 2), canvas.At(3, 10 + kHeight - 2));
  // The client draws a pixel, then a copy goes over one row of it: the copy wins there only.
  device_->PullPixelsForDrawing(0, 0, kWidth, kHeight);
  form_.WritablePicture().Set(4, 4, 0xFF00FF00);
  form_.WritablePicture().Set(4, 20, 0xFF00FF00);
  image::CopyBlock(form_.WritablePicture(), 0, 4, kWidth, 1, canvas, 0, 50);
  Present();
  EXPECT_EQ(OnScreen(4, 4), canvas.At(4, 50));
  EXPECT_EQ(OnScreen(4, 20), 0xFF00FF00u);
  EXPECT_EQ(InPixmap(4, 4), canvas.At(4, 50));
  EXPECT_EQ(InPixmap(4, 20), 0xFF00FF00u);
}

TEST_F(X11DeviceTest, AFullPresentRepaintsTheWindowFromTheServersCopy) {
  const Image canvas = NumberedCanvas(6 * image::kBandRows);
  for (int top = 0; top < 150; ++top) Tick(canvas, top);
  // As after an expose: whatever the window showed is gone, and all of it comes back.
  GC gc = XCreateGC(display_, window_, 0, nullptr);
  XSetForeground(display_, gc, 0xFF00FF);
  XFillRectangle(display_, window_, gc, 0, 0, kWidth + 2 * kFrame, kHeight + 2 * kFrame);
  XFreeGC(display_, gc);
  XSync(display_, False);  // done before the device is told, as an expose is
  device_->Present(nullptr, kWidth + 2 * kFrame, kHeight + 2 * kFrame);
  for (const int y : {0, kHeight / 2, kHeight - 1}) EXPECT_EQ(OnScreen(9, y), canvas.At(9, 149 + y)) << y;
}

// Whenever another client first sees a held copy, its time has come on the server's own
// clock: a slow machine can only see it later.
TEST_F(X11DeviceTest, AHeldCopyShowsNoEarlierThanItsTime) {
  ASSERT_TRUE(device_->CanHold()) << "the X server has no SYNC clock";
  const Image canvas = NumberedCanvas(4 * image::kBandRows);
  Display* watcher = XOpenDisplay(nullptr);
  ASSERT_NE(watcher, nullptr);
  // The copy must be seen held before its time, so a hold that this machine's polling did
  // not reach inside is tried again, longer: nothing here leans on how fast the test runs.
  bool seen_held = false;
  for (auto hold = 300ms; !seen_held && hold <= 40s; hold *= 4) {
    Tick(canvas, 0);
    Present();
    ASSERT_EQ(OnScreen(7, 5), canvas.At(7, 5));
    const std::int64_t asked_at = ServerMs(watcher);
    ASSERT_GE(asked_at, 0);
    device_->ShowNoEarlierThan(Clock::now() + hold);
    Tick(canvas, 100);
    Present();
    const auto deadline = Clock::now() + hold + 60s;  // only against a hang
    for (;;) {
      const Pixel seen = OnScreen(7, 5, watcher);
      const std::int64_t seen_at = ServerMs(watcher);
      if (seen == canvas.At(7, 105)) break;
      ASSERT_EQ(seen, canvas.At(7, 5));
      // Held, and known to be before its time by the server's own clock.
      if (seen_at - asked_at < std::chrono::milliseconds(hold).count() - 1) seen_held = true;
      ASSERT_LT(Clock::now(), deadline) << "the held copy never showed";
    }
    // Its time, as the server counts it; a millisecond is the rounding of where our clock
    // and the server's meet.
    EXPECT_GE(ServerMs(watcher) - asked_at, std::chrono::milliseconds(hold).count() - 1);
  }
  EXPECT_TRUE(seen_held) << "never looked before a held copy's time";
  XCloseDisplay(watcher);
}

// A button's look goes around whatever the server holds: the press shows while a tick sent
// before it still waits (had it gone behind the tick, both would show at once).
TEST_F(X11DeviceTest, APressShowsWithoutWaitingForHeldTicks) {
  const Image canvas = NumberedCanvas(4 * image::kBandRows);
  Display* watcher = XOpenDisplay(nullptr);
  ASSERT_NE(watcher, nullptr);
  // The press must be seen before the held tick's time, by the server's clock: a hold that
  // this machine's polling did not reach inside is tried again, longer.
  bool seen_before = false;
  for (auto hold = 300ms; !seen_before && hold <= 40s; hold *= 4) {
    button_.SetPressed(false);
    Tick(canvas, 0);
    Present();
    device_->Sync();  // the tick before, and any held one, have shown
    const Pixel released = Composed(31, 21);
    button_.SetPressed(true);
    const Pixel pressed = Composed(31, 21);
    ASSERT_NE(pressed, released) << "the pressed look must differ at the pixel looked at";
    ASSERT_EQ(OnScreen(31, 21), released);
    const std::int64_t asked_at = ServerMs(watcher);
    device_->ShowNoEarlierThan(Clock::now() + hold);
    Tick(canvas, 100);
    Present();
    const auto deadline = Clock::now() + hold + 60s;  // only against a hang
    while (OnScreen(31, 21, watcher) != pressed) {
      ASSERT_LT(Clock::now(), deadline) << "the press never showed";
    }
    const Pixel tick_pixel = OnScreen(7, 5, watcher);
    if (ServerMs(watcher) - asked_at >= std::chrono::milliseconds(hold).count() - 1) continue;  // looked too late
    EXPECT_EQ(tick_pixel, canvas.At(7, 5)) << "the held tick showed with the press";
    seen_before = true;
  }
  EXPECT_TRUE(seen_before) << "never looked before a held tick's time";
  XCloseDisplay(watcher);
}

// A request the server refuses on the device's connection is our report, not Xlib's exit:
// here the window goes from under the device, and its next copy is refused.
TEST_F(X11DeviceTest, ARefusedRequestIsAFailureReport) {
  // The window's own connection (SDL's, in the program) meets refusals too, which its own
  // handler takes: here one that ignores them, there before the device is made.
  form_.WritablePicture().SetRetainedImage(nullptr);
  device_.reset();
  const auto earlier = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  device_ = backends::X11Device::Make(display_, window_, form_);
  ASSERT_NE(device_, nullptr);
  form_.WritablePicture().SetRetainedImage(device_.get());
  const Image canvas = NumberedCanvas(2 * image::kBandRows);
  XDestroyWindow(display_, window_);
  XSync(display_, False);
  Tick(canvas, 0);
  Present();
  try {
    device_->Sync();
    FAIL() << "the refused copy went unreported";
  } catch (const base::Failure& failure) {
    EXPECT_EQ(std::string(failure.what()).rfind("the X server refused a drawing request: ", 0), 0u) << failure.what();
  }
  // Torn down without the window: what the device frees is refused too, and reported to
  // nobody.
  form_.WritablePicture().SetRetainedImage(nullptr);
  device_.reset();
  XSync(display_, False);
  XSetErrorHandler(earlier);
}

}  // namespace
