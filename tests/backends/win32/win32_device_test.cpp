// The Win32 window against the off-screen run of the same form: the pixels GDI shows in the
// client area are those the run time composes, mid-scroll (several bands in one copy, the
// canvas cut by the window's edges) and again after the window was hidden and shown.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "backends/offscreen/offscreen_platform.h"
#include "backends/win32/win32_platform.h"
#include "credits_window/frm_vesk.h"
#include "image/bands.h"
#include "io/text_file.h"
#include "support.h"

namespace {

using namespace std::chrono_literals;
using image::Pixel;

// The client window's pixels as the screen has them.
std::vector<Pixel> ReadClient(HWND client, int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  HDC window = GetDC(client);
  BitBlt(memory, 0, 0, width, height, window, 0, 0, SRCCOPY);
  ReleaseDC(client, window);
  GdiFlush();
  std::vector<Pixel> pixels(static_cast<Pixel*>(bits), static_cast<Pixel*>(bits) + std::size_t(width) * height);
  for (Pixel& pixel : pixels) pixel |= 0xFF000000;
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return pixels;
}

// Counts the client's pixels (outside the native button) that differ from the image's.
int Differences(const std::vector<Pixel>& shown, const image::Image& image, const image::Rect& button) {
  int differ = 0;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      if (button.Contains(x, y)) continue;
      differ += shown[std::size_t(y) * image.Width() + x] != image.At(x, y) ? 1 : 0;
    }
  }
  return differ;
}

// Forty lines of credits: a canvas of several bands.
std::string FortyLines() {
  std::string credits = "40\r\n";
  for (int i = 0; i < 40; ++i) credits += "Line " + std::to_string(i) + " of the credits\r\n";
  return credits;
}

// The same credits run off-screen at a resolution, for what the window should show.
class OffscreenReference {
 public:
  OffscreenReference(const std::filesystem::path& folder, double dots_per_inch)
      : loop_(offscreen_, [this, folder](const forms::Screen& screen) {
          auto form = std::make_unique<frmVesk>(folder, screen);
          form_ = form.get();
          return form;
        }) {
    offscreen_.SetScreen(forms::Screen(dots_per_inch));
    EXPECT_TRUE(loop_.Start());
  }

  // Runs on to where `shown`, a window of `height` pixels, stands; returns the picture there.
  const image::Image& At(const frmVesk& shown, int height) {
    using namespace std::chrono_literals;
    offscreen_.RunUntil(loop_, (height - shown.PicTop) * 10ms + 5ms);
    EXPECT_EQ(form_->PicTop, shown.PicTop);
    return form_->Picture();
  }
  const frmVesk& Form() const { return *form_; }

 private:
  backends::OffscreenPlatform offscreen_;
  frmVesk* form_ = nullptr;
  forms::EventLoop loop_;
};

// How many of the client's pixels still differ from `image` once the X server has shown what
// GDI sent, which it does a moment after; `between` runs between looks.
int DifferencesOnceShown(
    HWND client, const image::Image& image, const image::Rect& button,
    const std::function<void()>& between = [] { Sleep(10); }) {
  int differ = 0;
  for (int tries = 0; tries < 200; ++tries) {
    differ = Differences(ReadClient(client, image.Width(), image.Height()), image, button);
    if (differ == 0) break;
    between();
  }
  return differ;
}

// A real window of forty lines of credits, its loop started.
class Win32Window : public testing::Test {
 protected:
  void SetUp() override {
    folder_.WriteCredits(FortyLines());
    ASSERT_TRUE(loop_.Start());
  }

  // Steps the loop while `going` holds, a minute at most; false where the program ended.
  bool StepWhile(const std::function<bool()>& going) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (going() && std::chrono::steady_clock::now() < deadline) {
      if (!loop_.Step()) return false;
    }
    return true;
  }

  testing_support::ScratchFolder folder_;
  backends::Win32Platform desktop_{"win32_tests"};
  frmVesk* shown_ = nullptr;
  forms::EventLoop loop_{desktop_, [this](const forms::Screen& screen) {
                           auto form = std::make_unique<frmVesk>(folder_.Path(), screen);
                           shown_ = form.get();
                           return form;
                         }};
};

TEST_F(Win32Window, ShowsTheComposedPixelsMidScrollAndAfterARepaint) {
  // Far enough that one copy spans three bands and the canvas runs past the window's top.
  ASSERT_TRUE(StepWhile([&] { return shown_->PicTop > -200; }));
  const int top = shown_->PicTop;
  ASSERT_LE(top, -200);
  // GDI holds the bands of one copy and one either side, never the whole canvas.
  const int canvas_bands = (shown_->PicHeight + image::kBandRows - 1) / image::kBandRows;
  EXPECT_LE(desktop_.BandsHeld(), std::size_t(270 / image::kBandRows + 2 + 2));
  EXPECT_LT(desktop_.BandsHeld(), std::size_t(canvas_bands));

  // The same form off-screen, stepped along with it.
  OffscreenReference reference(folder_.Path(), 96);
  const image::Rect button = reference.Form().Command1.Bounds();
  auto expect_same = [&](const char* when) {
    const image::Image& image = reference.At(*shown_, 270);
    EXPECT_EQ(DifferencesOnceShown(desktop_.ClientWindow(), image, button), 0) << when;

    // Hidden and shown again, the window is drawn from its own image, which the ticks since
    // the last repaint have reached only now.
    ShowWindow(desktop_.FrameWindow(), SW_HIDE);
    ShowWindow(desktop_.FrameWindow(), SW_SHOW);
    EXPECT_EQ(DifferencesOnceShown(desktop_.ClientWindow(), image, button,
                                   [&] { desktop_.Wait(std::chrono::steady_clock::now() + 10ms); }),
              0)
        << when << ", after a repaint";
  };
  expect_same("mid-scroll");
  // Near the end: the rows below the rising canvas show what earlier ticks left there.
  ASSERT_TRUE(StepWhile([&] { return shown_->PicTop + shown_->PicHeight > 60; }));
  expect_same("the canvas's bottom in the window");
}

// Moved to a monitor of twice the resolution mid-scroll (WM_DPICHANGED, as Windows sends it):
// the window takes the suggested place at twice the size, its button the new layout's place,
// and GDI shows what the run time composes for the form built anew, which scrolls on.
TEST_F(Win32Window, FollowsAChangeOfResolution) {
  ASSERT_TRUE(StepWhile([&] { return shown_->PicTop > 100; }));
  const int top = shown_->PicTop;
  ASSERT_EQ(shown_->OnScreen().DotsPerInch(), 96.0);

  RECT suggested{40, 30, 40 + 904, 30 + 552};
  SendMessageW(desktop_.FrameWindow(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(192, 192),
               reinterpret_cast<LPARAM>(&suggested));
  const frmVesk* before = shown_;
  ASSERT_TRUE(StepWhile([&] { return shown_ == before; }));
  ASSERT_EQ(shown_->OnScreen().DotsPerInch(), 192.0);
  EXPECT_NEAR(shown_->PicTop, 2 * top, 2);

  RECT frame{}, client{}, button{};
  GetWindowRect(desktop_.FrameWindow(), &frame);
  EXPECT_EQ(frame.left, 40);
  EXPECT_EQ(frame.top, 30);
  EXPECT_EQ(frame.right - frame.left, 904);
  EXPECT_EQ(frame.bottom - frame.top, 552);
  GetClientRect(desktop_.ClientWindow(), &client);
  EXPECT_EQ(client.right, 892);
  EXPECT_EQ(client.bottom, 540);
  HWND native = GetWindow(desktop_.ClientWindow(), GW_CHILD);
  ASSERT_NE(native, nullptr);
  GetWindowRect(native, &button);
  MapWindowPoints(nullptr, desktop_.ClientWindow(), reinterpret_cast<POINT*>(&button), 2);
  const image::Rect layout = shown_->Command1.Bounds();
  EXPECT_EQ(button.left, layout.left);
  EXPECT_EQ(button.top, layout.top);
  EXPECT_EQ(button.right - button.left, layout.width);
  EXPECT_EQ(button.bottom - button.top, layout.height);

  // A few ticks on, the client area is what a run started at 192 dpi shows at that PicTop.
  const int changed_at = shown_->PicTop;
  ASSERT_TRUE(StepWhile([&] { return shown_->PicTop > changed_at - 20; }));
  OffscreenReference reference(folder_.Path(), 192);
  EXPECT_EQ(DifferencesOnceShown(desktop_.ClientWindow(), reference.At(*shown_, 540), layout), 0);
}

}  // namespace

namespace {

// Bytes that are not UTF-8 read in the system's ANSI code page once the platform is made:
// "Привет" in Windows-1251, which a Windows-1252 system reads as Latin letters.
TEST(Win32CodePage, LegacyBytesReadInTheSystemsAnsiCodePage) {
  if (const char* expected = std::getenv("CREDITS_EXPECT_ACP")) {
    ASSERT_EQ(GetACP(), UINT(std::atoi(expected)));
  }
  const backends::Win32Platform desktop("win32_tests");
  testing_support::ScratchFolder folder;
  const auto file = folder.Write("cp.txt", "\xCF\xF0\xE8\xE2\xE5\xF2\r\n");
  io::TextFile text(file);
  const std::string line = text.ReadLine();
  if (GetACP() == 1251) {
    EXPECT_EQ(line, "Привет");
  } else {
    ASSERT_EQ(GetACP(), 1252u);
    EXPECT_EQ(line, "Ïðèâåò");
  }
}

}  // namespace
