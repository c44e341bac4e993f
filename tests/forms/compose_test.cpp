#include "forms/compose.h"

#include <gtest/gtest.h>

#include <vector>

#include "forms/form.h"

namespace {

using image::Pixel;

constexpr image::Colour kBack = 0x00102030;
const Pixel kBackPixel = image::PixelFromColour(kBack);

forms::FormLayout Layout() {
  forms::FormLayout layout;
  layout.client_width = 40;
  layout.client_height = 30;
  layout.frame = 3;
  layout.back_colour = kBack;
  layout.font = text::FontRequest{"Sans", false, 8.25f};
  return layout;
}

// A window whose client area is plain background but for one marked pixel at its far corner.
struct Window {
  forms::Form form{Layout(), "/nonexistent"};
  Window() { form.WritablePicture().Set(39, 29, 0xFF00FF00); }

  std::vector<Pixel> Compose(int width, int height) {
    std::vector<Pixel> pixels(std::size_t(width) * height, 0);
    forms::ComposeWindow(form, forms::FrameTarget{pixels.data(), width, height, width});
    return pixels;
  }
};

// A size forced on the window: the client area stays at its origin inside the frame and is
// cut to what the window has, or has plain background beyond the designed window.
TEST(ComposeWindow, KeepsTheClientAreaInPlaceWhateverSizeTheWindowIs) {
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{46, 36}, Case{20, 10}, Case{2, 1}, Case{0, 0}, Case{90, 70}}) {
    Window window;
    const std::vector<Pixel> pixels = window.Compose(c.width, c.height);
    auto at = [&](int x, int y) { return pixels[std::size_t(y) * c.width + x]; };
    if (c.width > 10 && c.height > 10) {
      EXPECT_EQ(at(3, 3), kBackPixel) << c.width;  // the client's first pixel
    }
    if (c.width > 0 && c.height > 0) {
      EXPECT_EQ(at(0, 0), 0xFFFFFFFFu) << c.width;  // the frame's light edge
    }
    if (c.width >= 46 && c.height >= 36) {
      EXPECT_EQ(at(42, 32), 0xFF00FF00u) << c.width;  // the client's last pixel
      EXPECT_EQ(at(45, 35), 0xFF000000u) << c.width;  // the frame's dark outer corner
    }
    if (c.width > 46) {
      EXPECT_EQ(at(c.width - 1, c.height - 1), kBackPixel) << c.width;
      EXPECT_EQ(at(60, 10), kBackPixel) << c.width;
    }
  }
}

TEST(ComposeWindow, ReportsOnlyWhatFitsInASmallerWindow) {
  Window window;
  std::vector<Pixel> pixels(20 * 10, 0);
  const image::Rect changed{0, 0, 40, 30};
  const image::Rect touched =
      forms::ComposeWindow(window.form, forms::FrameTarget{pixels.data(), 20, 10, 20}, &changed);
  EXPECT_EQ(touched.left, 3);
  EXPECT_EQ(touched.top, 3);
  EXPECT_EQ(touched.width, 17);
  EXPECT_EQ(touched.height, 7);
}

// A pressed button draws its caption a pixel down and right of where it stands when up, as a
// push button sinks.
TEST(ComposeWindow, APressedButtonsCaptionSinksAPixel) {
  forms::Form form{Layout(), "/nonexistent"};
  forms::CommandButton button(form, image::Rect{2, 2, 30, 20}, "OK", text::FontRequest{"Sans", false, 8.25f});
  const auto caption = [&](bool pressed) {
    button.SetPressed(pressed);
    std::vector<Pixel> pixels(std::size_t(46) * 36, 0);
    forms::ComposeWindow(form, forms::FrameTarget{pixels.data(), 46, 36, 46});
    // The caption's dark pixels inside the button's face, as (x, y) pairs.
    std::vector<std::pair<int, int>> dark;
    for (int y = 3 + 4; y < 3 + 2 + 20 - 3; ++y) {
      for (int x = 3 + 4; x < 3 + 2 + 30 - 3; ++x) {
        const Pixel p = pixels[std::size_t(y) * 46 + x];
        if (((p >> 16) & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x40 && (p & 0xFF) < 0x40) dark.emplace_back(x, y);
      }
    }
    return dark;
  };
  const auto up = caption(false), down = caption(true);
  ASSERT_GT(up.size(), 5u);
  std::vector<std::pair<int, int>> shifted;
  for (const auto& [x, y] : up) shifted.emplace_back(x + 1, y + 1);
  EXPECT_EQ(down, shifted);
}

}  // namespace
