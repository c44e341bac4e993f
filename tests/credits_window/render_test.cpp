// --render's frames: the step and resolution a frame size and rate give, every frame the
// window's client area at that tick, the client area centred in a larger frame, and a stop.
#include "credits_window/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "backends/offscreen/offscreen_platform.h"
#include "base/failure.h"
#include "credits_window/frm_vesk.h"
#include "support.h"

namespace {

using namespace std::chrono_literals;
using credits_window::RenderChoices;

RenderChoices Choices(int width, int height, int fps_num, int fps_den = 1) {
  RenderChoices choices;
  choices.width = width;
  choices.height = height;
  choices.fps_num = fps_num;
  choices.fps_den = fps_den;
  return choices;
}

TEST(Render, TheStepIsTheWindowsPaceInWholePixels) {
  struct Case {
    RenderChoices choices;
    double dots_per_inch;
    int step;
  };
  const Case cases[] = {
      {Choices(446, 270, 100), 96, 1},
      {Choices(446, 270, 50), 96, 2},
      {Choices(446, 270, 25), 96, 4},
      {Choices(1920, 1080, 50), 384, 8},
      {Choices(1920, 1080, 24000, 1001), 384, 17},  // 16.7 a frame
      {Choices(1280, 720, 30), 256, 9},             // 2.67 x: 8.9 a frame
      {Choices(446, 270, 1000), 96, 1},             // never still
  };
  for (const Case& c : cases) {
    const credits_window::RenderPlan plan = credits_window::PlanRender(c.choices);
    EXPECT_DOUBLE_EQ(plan.dots_per_inch, c.dots_per_inch) << c.choices.width << "x" << c.choices.height;
    EXPECT_EQ(plan.step, c.step) << c.choices.width << "x" << c.choices.height << " at " << c.choices.fps_num;
  }
}

struct Rendered {
  std::vector<std::vector<std::uint32_t>> frames;
  int width = 0;
};

// Every frame, or with `last_only` only the last (a 4K frame is 33 MB).
Rendered Render(const testing_support::ScratchFolder& folder, const RenderChoices& choices,
                const std::function<bool()>& stop = {}, bool last_only = false) {
  Rendered rendered;
  rendered.width = choices.width;
  credits_window::RenderFrames(
      folder.Path(), {}, choices,
      [&](const std::uint32_t* pixels, std::ptrdiff_t pitch) {
        if (last_only && !rendered.frames.empty()) rendered.frames.pop_back();
        rendered.frames.emplace_back(pixels, pixels + pitch * choices.height);
      },
      stop);
  return rendered;
}

const char kCredits[] = "4\r\nDirected by\r\nSomeone\r\n\r\nThe End\r\n";

// At the window's own size and tick, frame k is the window's client area after k ticks, but
// for "OK", which is the window's furniture: from the canvas below the window to the end
// message after its last row has left.
TEST(Render, EachFrameIsTheWindowsClientAreaAtThatTick) {
  testing_support::ScratchFolder folder;
  folder.WriteCredits(kCredits);
  const Rendered rendered = Render(folder, Choices(446, 270, 100));

  backends::OffscreenPlatform offscreen;
  frmVesk* form = nullptr;
  forms::EventLoop loop{offscreen, [&](const forms::Screen& screen) {
                          auto made = std::make_unique<frmVesk>(folder.Path(), screen);
                          form = made.get();
                          return made;
                        }};
  ASSERT_TRUE(loop.Start());
  const int ticks = form->PicTop + form->PicHeight + 1;
  ASSERT_EQ(rendered.frames.size(), std::size_t(ticks + 1));
  const int frame = form->Layout().frame;
  const imaging::Rect ok = form->Command1.Bounds();
  for (std::size_t k = 0; k < rendered.frames.size(); ++k) {
    if (k > 0) offscreen.RunUntil(loop, int(k) * 10ms);
    int differ = 0;
    for (int y = 0; y < 270; ++y) {
      for (int x = 0; x < 446; ++x) {
        if (ok.Contains(x, y)) continue;
        const std::uint32_t window = offscreen.FrameAt(frame + x, frame + y) & 0xFFFFFF;
        differ += (rendered.frames[k][std::size_t(y) * 446 + x] & 0xFFFFFF) != window ? 1 : 0;
      }
    }
    ASSERT_EQ(differ, 0) << "frame " << k;
  }
  EXPECT_FALSE(form->Timer1.Enabled()) << "the last frame is the end message's";
}

// A frame of several pixels' move is the window after that many ticks of a pixel each, to
// the end message: only the last tick's copy shows, the earlier ones' rows below it being
// the canvas's spare background.
TEST(Render, AFrameOfManyPixelsIsTheWindowAfterThatManyTicks) {
  testing_support::ScratchFolder folder;
  folder.WriteCredits(kCredits);
  const Rendered rendered = Render(folder, Choices(892, 540, 25));  // 192 dpi, 8 pixels a frame
  frmVesk form(folder.Path(), forms::Screen().Filling(forms::Size{892, 540}));
  form.Form_Load();
  form.SetPixelsATick(1);
  for (std::size_t k = 0; k < rendered.frames.size(); ++k) {
    for (int tick = 0; k > 0 && tick < 8 && form.Timer1.Enabled(); ++tick) form.Timer1_Timer();
    int differ = 0;
    for (int y = 0; y < 540; ++y) {
      const imaging::Pixel* row = form.Picture().Row(y);
      for (int x = 0; x < 892; ++x) differ += rendered.frames[k][std::size_t(y) * 892 + x] != row[x] ? 1 : 0;
    }
    ASSERT_EQ(differ, 0) << "frame " << k;
  }
  EXPECT_FALSE(form.Timer1.Enabled()) << "the last frame is the end message's";
}

// A wider frame than the client area's shape: the client area drawn at the height's
// resolution, centred, the background beyond it.
TEST(Render, TheClientAreaIsCentredOnTheBackground) {
  testing_support::ScratchFolder folder;
  folder.WriteCredits(kCredits);
  const Rendered wide = Render(folder, Choices(1000, 540, 50));
  const Rendered exact = Render(folder, Choices(892, 540, 50));
  ASSERT_EQ(wide.frames.size(), exact.frames.size());
  const std::vector<std::uint32_t>& last_wide = wide.frames.back();
  const std::vector<std::uint32_t>& last_exact = exact.frames.back();
  const std::uint32_t background = last_exact[0];
  const int left = (1000 - 892) / 2;
  int differ = 0, stray = 0;
  for (int y = 0; y < 540; ++y) {
    for (int x = 0; x < 1000; ++x) {
      const std::uint32_t pixel = last_wide[std::size_t(y) * 1000 + x];
      if (x < left || x >= left + 892) {
        stray += pixel != background ? 1 : 0;
      } else {
        differ += pixel != last_exact[std::size_t(y) * 892 + x - left] ? 1 : 0;
      }
    }
  }
  EXPECT_EQ(stray, 0);
  EXPECT_EQ(differ, 0);
}

// How many columns of the end message's frame are not the background.
int WidthDrawn(const Rendered& rendered) {
  const std::vector<std::uint32_t>& last = rendered.frames.back();
  int left = rendered.width, right = -1;
  for (std::size_t i = 0; i < last.size(); ++i) {
    if (last[i] == last[0]) continue;
    left = std::min(left, int(i % rendered.width));
    right = std::max(right, int(i % rendered.width));
  }
  return right - left + 1;
}

// A 4K frame needs 768 dpi, far past any desktop's setting: the window is still drawn at it.
TEST(Render, AFrameBeyondAnyDesktopsResolutionIsDrawnAtItsOwn) {
  testing_support::ScratchFolder folder;
  folder.WriteCredits(kCredits);
  const Rendered window = Render(folder, Choices(446, 270, 25));
  const Rendered uhd = Render(folder, Choices(3840, 2160, 25), {}, true);
  EXPECT_NEAR(WidthDrawn(uhd), 8.0 * WidthDrawn(window), 0.1 * 8 * WidthDrawn(window));
}

// Laid over the window's own background, a transparent frame is the window's frame: the
// lines and their shadows opaque where they cover it, their edges partly so, the rest clear.
TEST(Render, ATransparentFrameOverTheBackgroundIsTheWindowsFrame) {
  testing_support::ScratchFolder folder;
  folder.WriteCredits(kCredits);
  RenderChoices choices = Choices(446, 270, 100);
  const Rendered opaque = Render(folder, choices);
  choices.transparent = true;
  const Rendered clear = Render(folder, choices);
  ASSERT_EQ(clear.frames.size(), opaque.frames.size());
  const std::uint32_t background = opaque.frames.front()[0] & 0xFFFFFF;
  int worst = 0, partly = 0, clear_pixels = 0;
  for (std::size_t k = 0; k < clear.frames.size(); k += 37) {
    for (std::size_t i = 0; i < clear.frames[k].size(); ++i) {
      const std::uint32_t pixel = clear.frames[k][i];
      const int alpha = int(pixel >> 24);
      partly += alpha > 0 && alpha < 255 ? 1 : 0;
      clear_pixels += alpha == 0 ? 1 : 0;
      for (int shift : {0, 8, 16}) {
        const int over =
            (int(pixel >> shift & 0xFF) * alpha + int(background >> shift & 0xFF) * (255 - alpha) + 127) / 255;
        worst = std::max(worst, std::abs(over - int(opaque.frames[k][i] >> shift & 0xFF)));
      }
    }
  }
  EXPECT_LE(worst, 2);
  EXPECT_GT(partly, 0) << "the glyphs' edges";
  EXPECT_GT(clear_pixels, 0);
}

TEST(Render, AStopEndsItBeforeTheNextFrame) {
  testing_support::ScratchFolder folder;
  folder.WriteCredits(kCredits);
  int asked = 0;
  const Rendered rendered = Render(folder, Choices(446, 270, 100), [&] { return ++asked > 3; });
  EXPECT_EQ(rendered.frames.size(), 3u);
}

TEST(Render, ACreditsFileTheWindowRefusesIsAFailure) {
  testing_support::ScratchFolder folder;
  folder.WriteCredits("");
  EXPECT_THROW(Render(folder, Choices(446, 270, 100)), base::Failure);
}

}  // namespace
