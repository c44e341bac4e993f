// The X server's copy of the window's image, against a real X server: block copies reach the
// window at once and the form's pixmap whenever it is needed, in the order they were made,
// however many bands come and go on the way. Needs DISPLAY (an Xvfb, which the test's
// wrapper starts).
#include "backends/sdl/x11_device.h"

#include <gtest/gtest.h>

#include <memory>

#include "forms/block_copy.h"
#include "forms/form.h"
// Last: Xlib's macros (None, Bool) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using platform::Image;
using platform::Pixel;

constexpr int kWidth = 40, kHeight = 30, kFrame = 3;

platform::FormLayout Layout() {
  platform::FormLayout layout;
  layout.client_width = kWidth;
  layout.client_height = kHeight;
  layout.frame = kFrame;
  layout.back_colour = 0x00102030;
  layout.font = platform::FontRequest{"Sans", false, 8.25f};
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
    device_ = platform::X11Device::Make(display_, window_, form_);
    ASSERT_NE(device_, nullptr) << "the display's visual is not 24-bit XRGB";
    form_.hDC()->SetDevice(device_.get());
    device_->Present(nullptr, kWidth + 2 * kFrame, kHeight + 2 * kFrame);
  }
  void TearDown() override {
    form_.hDC()->SetDevice(nullptr);
    device_.reset();
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  // The client area's pixel as the window shows it.
  Pixel OnScreen(int x, int y) {
    XSync(display_, False);
    XImage* image = XGetImage(display_, window_, kFrame + x, kFrame + y, 1, 1, AllPlanes, ZPixmap);
    const Pixel pixel = 0xFF000000 | Pixel(XGetPixel(image, 0, 0));
    XDestroyImage(image);
    return pixel;
  }
  // The client's copy of the form's image, brought up to date from the server's.
  Pixel InPixmap(int x, int y) {
    device_->PrepareDrawing(0, 0, kWidth, kHeight);
    return form_.Picture().At(x, y);
  }
  void Present() {
    const Image::Area changed = form_.hDC()->TakeChanged();
    device_->Present(&changed, kWidth + 2 * kFrame, kHeight + 2 * kFrame);
  }
  void Tick(const Image& canvas, int top) {
    platform::BitBlt(form_.hDC(), 0, 0, kWidth, kHeight, const_cast<Image*>(&canvas), 0, top, platform::SRCCOPY);
  }

  Display* display_ = nullptr;
  ::Window window_ = 0;
  platform::Form form_{Layout(), "/nonexistent"};
  std::unique_ptr<platform::X11Device> device_;
};

TEST_F(X11DeviceTest, ScrollingThroughManyBandsShowsAndKeepsTheLastCopy) {
  const Image canvas = NumberedCanvas(20 * platform::X11Device::kBandRows);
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
  const Image canvas = NumberedCanvas(4 * platform::X11Device::kBandRows);
  // A whole copy, then one over the top half only: the bottom half keeps the first.
  Tick(canvas, 10);
  platform::BitBlt(form_.hDC(), 0, 0, kWidth, kHeight / 2, const_cast<Image*>(&canvas), 0, 100, platform::SRCCOPY);
  EXPECT_EQ(InPixmap(3, 2), canvas.At(3, 102));
  EXPECT_EQ(InPixmap(3, kHeight - 2), canvas.At(3, 10 + kHeight - 2));
  // The client draws a pixel, then a copy goes over one row of it: the copy wins there only.
  device_->PrepareDrawing(0, 0, kWidth, kHeight);
  form_.hDC()->Set(4, 4, 0xFF00FF00);
  form_.hDC()->Set(4, 20, 0xFF00FF00);
  platform::BitBlt(form_.hDC(), 0, 4, kWidth, 1, const_cast<Image*>(&canvas), 0, 50, platform::SRCCOPY);
  Present();
  EXPECT_EQ(OnScreen(4, 4), canvas.At(4, 50));
  EXPECT_EQ(OnScreen(4, 20), 0xFF00FF00u);
  EXPECT_EQ(InPixmap(4, 4), canvas.At(4, 50));
  EXPECT_EQ(InPixmap(4, 20), 0xFF00FF00u);
}

TEST_F(X11DeviceTest, AFullPresentRepaintsTheWindowFromTheServersCopy) {
  const Image canvas = NumberedCanvas(6 * platform::X11Device::kBandRows);
  for (int top = 0; top < 150; ++top) Tick(canvas, top);
  // As after an expose: whatever the window showed is gone, and all of it comes back.
  GC gc = XCreateGC(display_, window_, 0, nullptr);
  XSetForeground(display_, gc, 0xFF00FF);
  XFillRectangle(display_, window_, gc, 0, 0, kWidth + 2 * kFrame, kHeight + 2 * kFrame);
  XFreeGC(display_, gc);
  device_->Present(nullptr, kWidth + 2 * kFrame, kHeight + 2 * kFrame);
  for (const int y : {0, kHeight / 2, kHeight - 1}) EXPECT_EQ(OnScreen(9, y), canvas.At(9, 149 + y)) << y;
}

}  // namespace
