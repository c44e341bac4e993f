// --render's frames: the window enlarged to the frame (its lengths, its pace, its look), every
// frame the window's client area at that moment, whole pixels a frame whatever the canvas's
// growth, a duration fitted, the end message held, and a stop.
#include "credits_window/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "backends/offscreen/offscreen_platform.h"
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

struct Rendered {
  std::vector<std::vector<std::uint32_t>> frames;
  int width = 0;
  credits_window::RenderProgress plan;  // as told before the first frame
  credits_window::RenderResult result;
};

// Every frame, or with `last_only` only the last (a 4K frame is 33 MB); with `kept`, only the
// frames it names, the others left empty.
Rendered Render(const testing_support::ScratchFolder& folder, const RenderChoices& choices,
                const std::function<bool()>& stop = {}, bool last_only = false,
                const std::function<bool(int)>& kept = {}) {
  Rendered rendered;
  rendered.width = choices.width;
  rendered.result = credits_window::RenderFrames(
      folder.Path(), {}, choices,
      [&](std::span<const std::uint32_t* const> rows) {
        if (last_only && !rendered.frames.empty()) rendered.frames.pop_back();
        if (kept && !kept(int(rendered.frames.size()))) {
          rendered.frames.emplace_back();
          return;
        }
        std::vector<std::uint32_t>& frame = rendered.frames.emplace_back();
        for (const std::uint32_t* row : rows) frame.insert(frame.end(), row, row + choices.width);
      },
      stop,
      [&](const credits_window::RenderProgress& progress) {
        if (progress.frames == 0) rendered.plan = progress;
      });
  return rendered;
}

// What a render would do, told before its first frame.
credits_window::RenderProgress PlanOf(const testing_support::ScratchFolder& folder, const RenderChoices& choices) {
  bool asked = false;
  return Render(folder, choices, [&] { return std::exchange(asked, true); }).plan;
}

const char kCredits[] = "4\r\nDirected by\r\nSomeone\r\n\r\nThe End\r\n";

// More lines than the count's spare rows hold, so that the canvas grows line by line and keeps
// one blank row at its foot, and descenders on the last, which a longer move would leave
// behind as streaks.
std::string GrownCredits() {
  std::string credits = "100\n";
  for (int line = 1; line < 100; ++line) credits += "Line " + std::to_string(line) + " gjpqy\n";
  return credits + "gjpqy Qg,\n";
}

TEST(Render, TheStepIsTheWindowsPaceInWholePixels) {
  testing_support::ScratchFolder folder;
  folder.WriteCredits(kCredits);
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
    const credits_window::RenderProgress plan = PlanOf(folder, c.choices);
    EXPECT_DOUBLE_EQ(plan.dots_per_inch, c.dots_per_inch) << c.choices.width << "x" << c.choices.height;
    EXPECT_EQ(plan.step, c.step) << c.choices.width << "x" << c.choices.height << " at " << c.choices.fps_num;
  }
}

// The window of its own size, run by the loop as the desktop runs it, a tick each 10 ms.
struct Window {
  explicit Window(const testing_support::ScratchFolder& folder)
      : loop(offscreen, [&](const forms::Screen& screen) {
          auto made = std::make_unique<frmVesk>(folder.Path(), screen);
          form = made.get();
          return made;
        }) {
    EXPECT_TRUE(loop.Start());
  }
  // The client area after `ticks` ticks, "OK" left out as the video leaves it out.
  std::vector<std::uint32_t> After(int ticks) {
    offscreen.RunUntil(loop, ticks * 10ms);
    std::vector<std::uint32_t> client(446 * 270);
    const int frame = form->Layout().frame;
    const image::Rect ok = form->Command1.Bounds();
    for (int y = 0; y < 270; ++y) {
      for (int x = 0; x < 446; ++x) {
        client[std::size_t(y) * 446 + x] = ok.Contains(x, y) ? image::PixelFromColour(form->BackColor()) & 0xFFFFFF
                                                             : offscreen.FrameAt(frame + x, frame + y) & 0xFFFFFF;
      }
    }
    return client;
  }
  backends::OffscreenPlatform offscreen;
  frmVesk* form = nullptr;
  forms::EventLoop loop;
};

// At the window's own size, each frame is the window's client area where its ticks of a pixel
// each brought the canvas to the same place, at any whole step, however the canvas grew: a
// move of several pixels leaves the background below the canvas, as a pixel's does. The end
// message then holds 2 s.
TEST(Render, EachFrameIsTheWindowsClientAreaAtThatMoment) {
  testing_support::ScratchFolder folder;
  folder.WriteCredits(GrownCredits());
  const image::Pixel background = image::PixelFromColour(credits_window::kWindowBackColour) & 0xFFFFFF;
  struct Case {
    int fps_num, fps_den, step;
  };
  for (const Case c : {Case{100, 1, 1}, Case{50, 1, 2}, Case{25, 1, 4}, Case{25, 2, 8}}) {
    const Rendered rendered = Render(folder, Choices(446, 270, c.fps_num, c.fps_den));
    ASSERT_EQ(rendered.plan.step, c.step);
    Window window(folder);
    const int canvas_height = window.form->PicHeight;
    const int ticks = window.form->PicTop + canvas_height + 1;
    const int moves = (ticks - 1) / c.step + 1;  // frames until the end message
    const int hold = 2 * c.fps_num / c.fps_den;
    ASSERT_EQ(rendered.frames.size(), std::size_t(moves + hold)) << c.step << " pixels a frame";
    for (std::size_t k = 0; k < rendered.frames.size(); ++k) {
      // A frame's tick copies, then moves: it shows the copy the window's tick showed that
      // started from the same place, and the end message once the window has ended.
      const int copy = k == 0 ? 0 : int(k - 1) * c.step + 1;
      const std::vector<std::uint32_t> client = window.After(int(k) < moves ? copy : ticks);
      int differ = 0, below = 0;
      const int canvas_top = 270 - std::max(copy - 1, 0);  // of the frame's copy
      for (int y = 0; y < 270; ++y) {
        for (int x = 0; x < 446; ++x) {
          const std::uint32_t pixel = rendered.frames[k][std::size_t(y) * 446 + x] & 0xFFFFFF;
          differ += pixel != client[std::size_t(y) * 446 + x] ? 1 : 0;
          if (int(k) + 1 < moves && y >= canvas_top + canvas_height && !window.form->Command1.Bounds().Contains(x, y)) {
            below += pixel != background ? 1 : 0;
          }
        }
      }
      ASSERT_EQ(differ, 0) << "frame " << k << " at " << c.step << " pixels a frame";
      ASSERT_EQ(below, 0) << "frame " << k << " at " << c.step << " pixels a frame: streaks below the copy";
    }
  }
}

// Average of each s x s block of `frame`'s client area (`left`, `top`, 446 s x 270 s), one
// channel at `shift`: the frame seen at the window's size.
std::vector<int> ScaledDown(const std::vector<std::uint32_t>& frame, int width, int left, int top, int s, int shift) {
  std::vector<int> out(446 * 270);
  for (int y = 0; y < 270; ++y) {
    for (int x = 0; x < 446; ++x) {
      int sum = 0;
      for (int dy = 0; dy < s; ++dy) {
        for (int dx = 0; dx < s; ++dx) {
          sum += int(frame[std::size_t(top + y * s + dy) * width + left + x * s + dx] >> shift & 0xFF);
        }
      }
      out[std::size_t(y) * 446 + x] = (sum + s * s / 2) / (s * s);
    }
  }
  return out;
}

// At 1920x1080 the frame is the 96-dpi window enlarged four times: scaled back down, mid-scroll,
// it is the window's client area at that moment. What differs is what a face drawn four times
// larger draws otherwise: its advances round otherwise (a line's ends up to two pixels to
// either side) and its edges are finer. So against the window's pixels as near along the row,
// nearly every pixel matches closely, and the lines, the shadow's steps and the rows between
// them stand where the window has them: a line a row off, or the shadow a hairline, moves
// thousands of pixels by far more.
TEST(Render, AFullHdFrameScaledDownIsTheWindow) {
  testing_support::ScratchFolder folder;
  folder.WriteCredits(GrownCredits());
  const RenderChoices choices = Choices(1920, 1080, 50);  // 8 pixels, 2 of the window's, a frame
  const int looked_at[] = {60, 600, 1150};                // the first lines; the middle; the last lines leaving
  const Rendered rendered = Render(folder, choices, {}, false, [&](int k) {
    return std::find(std::begin(looked_at), std::end(looked_at), k) != std::end(looked_at);
  });
  Window window(folder);
  ASSERT_EQ(rendered.frames.size(), std::size_t((window.form->PicTop + window.form->PicHeight) / 2 + 1 + 100))
      << "as long as the window's scroll, and the end message held 2 s";
  const int left = (1920 - 446 * 4) / 2;
  for (const int k : looked_at) {
    const std::vector<std::uint32_t> client = window.After(2 * (k - 1) + 1);  // the same copy
    int close = 0, far = 0;
    for (int shift : {0, 8, 16}) {
      const std::vector<int> scaled = ScaledDown(rendered.frames[std::size_t(k)], 1920, left, 0, 4, shift);
      for (std::size_t i = 0; i < scaled.size(); ++i) {
        // The nearest of the window's pixels up to two to either side on the same row: the
        // larger face's advances round otherwise, and a centred line's ends move that much.
        const int x = int(i % 446);
        int difference = 255;
        for (int dx = std::max(-2, -x); dx <= std::min(2, 445 - x); ++dx) {
          difference = std::min(difference, std::abs(scaled[i] - int(client[i + dx] >> shift & 0xFF)));
        }
        close += difference <= 48 ? 1 : 0;
        far += difference > 128 ? 1 : 0;
      }
    }
    EXPECT_GE(close, 0.97 * 3 * 446 * 270) << "frame " << k;
    EXPECT_LE(far, 0.01 * 3 * 446 * 270) << "frame " << k;
  }
}

// A duration gives exactly its frames: the pace that ends the scroll by the last, and the end
// message for the rest; one too short for the fastest pace is refused with the shortest that
// will do; one past the slowest holds the message longer.
TEST(Render, ADurationFitsTheRollToIt) {
  testing_support::ScratchFolder folder;
  folder.WriteCredits(GrownCredits());
  RenderChoices choices = Choices(446, 270, 100);              // a pixel a frame at the window's pace
  const int travel = PlanOf(folder, choices).total - 200 - 1;  // the pixels until the end shows
  for (const double seconds : {30.0, 15.0, 10.0}) {
    choices.duration = seconds;
    const int frames = int(seconds * 100);
    const Rendered rendered = Render(folder, choices, {}, true);
    ASSERT_EQ(rendered.result.status, 0) << seconds;
    EXPECT_EQ(rendered.plan.total, frames) << seconds;
    const int step = rendered.plan.step;
    EXPECT_EQ(rendered.plan.hold, frames - (travel / step + 1)) << seconds << " s: the end message for the rest";
    EXPECT_GE(rendered.plan.hold, 1) << seconds << " s: the end message shows by the last frame";
    if (step > 1) {
      EXPECT_GT(travel / (step - 1) + 1, frames - 1) << seconds << " s: the slowest pace that fits";
    }
    EXPECT_FALSE(rendered.plan.held_longer);
  }
  choices = Choices(1920, 1080, 50);  // 8 pixels a frame at the window's pace, 2 at a quarter
  choices.duration = 600;
  EXPECT_TRUE(PlanOf(folder, choices).held_longer);
  choices.duration = 1;
  EXPECT_EQ(Render(folder, choices).result.status, 1) << "shorter than the fastest pace allows";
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
  const Rendered rendered = Render(folder, Choices(446, 270, 100));
  EXPECT_EQ(rendered.result.status, 1);
  EXPECT_TRUE(rendered.frames.empty());
}

}  // namespace
