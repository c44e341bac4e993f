#include "credits_window/frm_vesk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "backends/offscreen/offscreen_platform.h"
#include "credits_window/credits_check.h"
#include "credits_window/layout.h"
#include "forms/screen.h"
#include "support.h"

namespace {

using namespace std::chrono_literals;
using image::Image;
using image::Pixel;

constexpr Pixel kYellow = 0xFFFFFF00;
constexpr Pixel kBlack = 0xFF000000;
const Pixel kBackground = image::PixelFromColour(credits_window::kWindowBackColour);
constexpr int kWindowHeight = 270;
constexpr int kCanvasWidth = 433;

// A credits window loaded from `bytes` on the off-screen platform.
struct Credits {
  // `canvas_limit`, where given, lowers the canvas's limit, so that passing it stays quick.
  explicit Credits(const std::string& bytes, int canvas_limit = 0) : max_height(canvas_limit) {
    folder.WriteCredits(bytes);
  }
  // On a desktop of `dots_per_inch`.
  Credits(const std::string& bytes, double dots_per_inch) : Credits(bytes) {
    offscreen.SetScreen(forms::Screen(dots_per_inch));
  }
  int max_height = 0;
  credits_window::Showing showing;  // as the command line gives it, before Start
  testing_support::ScratchFolder folder;
  backends::OffscreenPlatform offscreen;
  frmVesk* form = nullptr;
  forms::EventLoop loop{offscreen, [this](const forms::Screen& screen) {
                          auto made =
                              std::make_unique<frmVesk>(folder.Path(), screen, std::filesystem::path(), showing);
                          if (max_height > 0) made->P1.SetMaxHeight(max_height);
                          form = made.get();
                          return made;
                        }};

  const Image& Canvas() const { return form->P1.Picture(); }
  const Image& Window() const { return form->Picture(); }
  int LineHeight() const { return int(form->P1.TextHeight("Test Height")); }
  // Runs tick after tick up to and including tick `tick`.
  void RunToTick(int tick) { offscreen.RunUntil(loop, tick * 10ms); }
};

// Checks the canvas around one credits line whose first black copy stands at (x0, y0): the
// face's fully covered pixels are yellow, the first copy shows black where neither later copy
// nor the face covers it, and nothing of the line is yellow outside the face.
void ExpectShadowedLine(const Credits& run, const std::string& text, int x0, int y0, int canvas_width = kCanvasWidth) {
  const text::GlyphMask mask = run.form->P1.CurrentFont().Render(text, x0, canvas_width);
  const Image& canvas = run.Canvas();
  auto coverage = [&](int mx, int my) {
    if (mx < 0 || my < 0 || mx >= mask.width || my >= mask.height) return 0;
    return int(mask.alpha[std::size_t(my) * mask.width + mx]);
  };
  int yellow = 0, black = 0;
  for (int my = 0; my < mask.height; ++my) {
    for (int mx = 0; mx < mask.width; ++mx) {
      if (coverage(mx, my) != 255) continue;
      const int x = x0 + mask.left + mx, y = y0 + mask.top + my;
      if (x + 3 >= 0 && x + 3 < canvas.Width() && y + 3 < canvas.Height()) {
        ASSERT_EQ(canvas.At(x + 3, y + 3), kYellow) << '"' << text << "\" face at " << x + 3 << "," << y + 3;
        ++yellow;
      }
      const bool hidden = coverage(mx - 1, my - 1) || coverage(mx - 2, my - 2) || coverage(mx - 3, my - 3);
      if (!hidden && x >= 0 && x < canvas.Width()) {
        ASSERT_EQ(canvas.At(x, y), kBlack) << '"' << text << "\" first copy at " << x << "," << y;
        ++black;
      }
    }
  }
  EXPECT_GT(yellow, 20) << text;
  EXPECT_GT(black, 5) << text;
}

int CentredX(const Credits& run, const std::string& text) {
  return int(std::floor(float(kCanvasWidth) / 2 - run.form->P1.TextWidth(text) / 2));
}

// Rows [from, to) of `image` hold only `pixel` in columns [left, right).
bool Plain(const Image& image, int from, int to, Pixel pixel, int left = 0, int right = -1) {
  if (right < 0) right = image.Width();
  for (int y = std::max(from, 0); y < std::min(to, image.Height()); ++y) {
    for (int x = left; x < right; ++x) {
      if (image.At(x, y) != pixel) return false;
    }
  }
  return true;
}

int CountPixels(const Image& image, int from, int to, Pixel pixel) {
  int count = 0;
  for (int y = from; y < to; ++y) {
    for (int x = 0; x < image.Width(); ++x) count += image.At(x, y) == pixel;
  }
  return count;
}

TEST(frmVesk, OpensAtItsFixedSizeWithTheCanvasHiddenAndTheStateRecorded) {
  Credits run("3\nAda\nBen\nCy\n");
  ASSERT_TRUE(run.loop.Start());
  EXPECT_EQ(run.offscreen.FrameWidth(), 452);
  EXPECT_EQ(run.offscreen.FrameHeight(), 276);
  EXPECT_FALSE(run.form->P1.Visible());
  EXPECT_EQ(run.form->PicTop, kWindowHeight);
  EXPECT_EQ(run.form->PicLeft, 0);
  EXPECT_EQ(run.form->PicWidth, kCanvasWidth);
  EXPECT_EQ(run.form->PicHeight, 3 * run.LineHeight() + 200);
  EXPECT_TRUE(run.form->Timer1.Enabled());
  EXPECT_EQ(run.form->Timer1.Interval(), 10);
  // The canvas is not drawn as a control: the client area is plain background.
  EXPECT_TRUE(Plain(run.Window(), 0, kWindowHeight, kBackground));
}

TEST(frmVesk, DrawsEachLineCentredAsAYellowFaceOverThreeBlackCopies) {
  Credits run("3\nAda Marsh\nBen\nChloe Lindqvist\n");
  ASSERT_TRUE(run.loop.Start());
  const int step = run.LineHeight() + 3;
  ExpectShadowedLine(run, "Ada Marsh", CentredX(run, "Ada Marsh"), 0);
  ExpectShadowedLine(run, "Ben", CentredX(run, "Ben"), step);
  ExpectShadowedLine(run, "Chloe Lindqvist", CentredX(run, "Chloe Lindqvist"), 2 * step);
  EXPECT_TRUE(Plain(run.Canvas(), 3 * step, run.Canvas().Height(), kBackground));
  EXPECT_EQ(run.form->P1.ForeColor(), 0x00FFFFu);
  EXPECT_EQ(run.form->P1.CurrentX(), 0.0f);
  EXPECT_EQ(run.form->P1.CurrentY(), float(3 * step));
}

TEST(frmVesk, EmptyLinesAndBlanksKeepTheirPlace) {
  Credits run("3\n\n   Ada\nAda\n");
  ASSERT_TRUE(run.loop.Start());
  const int step = run.LineHeight() + 3;
  EXPECT_TRUE(Plain(run.Canvas(), 0, step, kBackground));  // the empty line drew nothing
  // Leading blanks count in the width and shift the line left of centre.
  const int with_blanks = CentredX(run, "   Ada");
  ASSERT_LT(with_blanks, CentredX(run, "Ada"));
  ExpectShadowedLine(run, "   Ada", with_blanks, step);
  ExpectShadowedLine(run, "Ada", CentredX(run, "Ada"), 2 * step);
}

TEST(frmVesk, ALineWiderThanTheCanvasIsCutOnBothSides) {
  const std::string wide(60, 'H');
  Credits run("1\n" + wide + "\n");
  ASSERT_TRUE(run.loop.Start());
  const int x0 = CentredX(run, wide);
  ASSERT_LT(x0, 0);
  ExpectShadowedLine(run, wide, x0, 0);
  EXPECT_GT(CountPixels(run.Canvas(), 0, run.LineHeight() + 3, kYellow), 1000);
}

TEST(frmVesk, AMillionCharacterLineLoads) {
  const std::string huge(1000000, 'H');
  Credits run("1\n" + huge + "\nAfter\n");
  ASSERT_TRUE(run.loop.Start());
  ExpectShadowedLine(run, huge, CentredX(run, huge), 0);
  ExpectShadowedLine(run, "After", CentredX(run, "After"), run.LineHeight() + 3);
}

// Columns [first, last] of the canvas's rows [top, bottom) that hold anything drawn (the
// face, which colour emoji draw in their own colours, or a shadow); first > last when none do.
std::pair<int, int> InkColumns(const Image& image, int top, int bottom) {
  int first = image.Width(), last = -1;
  for (int y = top; y < std::min(bottom, image.Height()); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      if (image.At(x, y) == kBackground) continue;
      first = std::min(first, x);
      last = std::max(last, x);
    }
  }
  return {first, last};
}

// Long lines keep the widths and joins of shaped text at every length: a line of a unit said
// n times is as wide as the whole-laid-out lines of it say (a fixed start plus a step a unit,
// to a pixel per 512 bytes), just under and just over each length where the layout changes
// how it works, and it is drawn where it is measured: across its width where it fits, and
// to both edges of the canvas where it does not.
TEST(frmVesk, LongLinesKeepTheirShapedWidthsAtEveryLength) {
  const struct {
    const char* name;
    std::string head;
    std::string unit;
  } scripts[] = {
      {"Latin with kerning", "", "AVATAR Wave To "},
      {"NFD accents", "", "Bjo\xCC\x88rk Gu\xCC\x88ntu\xCC\x88rk "},
      {"Devanagari", "", "\xE0\xA4\xA7\xE0\xA4\xA8\xE0\xA5\x8D\xE0\xA4\xAF\xE0\xA4\xB5\xE0\xA4\xBE\xE0\xA4\xA6 "},
      {"Arabic, joined across units", "", "\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF"},
      {"ZWJ emoji", "", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"},
      {"combining marks on one base", "a", "\xCC\x81"},
  };
  const std::size_t lengths[] = {512, 513, 1024, 1025, 2049, 20000};
  for (const auto& script : scripts) {
    auto line_of = [&](std::size_t n) {
      std::string line = script.head;
      for (std::size_t i = 0; i < n; ++i) line += script.unit;
      return line;
    };
    auto width_of = [&](std::size_t n) {
      Credits run("1\n" + line_of(n) + "\n");
      EXPECT_TRUE(run.loop.Start());
      return double(run.form->P1.TextWidth(line_of(n)));
    };
    const std::size_t whole = (text::Font::kShapedBytes - script.head.size()) / script.unit.size();
    const double step = (width_of(whole) - width_of(2)) / double(whole - 2);
    const double start = width_of(whole) - double(whole) * step;
    for (const std::size_t bytes : lengths) {
      // The longest line of whole units within `bytes`, or the shortest past it.
      std::size_t n = (bytes - script.head.size()) / script.unit.size();
      if (bytes % 2 == 1 && script.head.size() + n * script.unit.size() < bytes) ++n;
      const std::string line = line_of(n);
      Credits run("1\n" + line + "\n");
      ASSERT_TRUE(run.loop.Start());
      const double width = run.form->P1.TextWidth(line);
      const std::string where = std::string(script.name) + ", " + std::to_string(line.size()) + " bytes";
      EXPECT_NEAR(width, start + double(n) * step, 1.0 + double(line.size()) / 512) << where;
      const auto [first, last] = InkColumns(run.Canvas(), 0, run.LineHeight() + 3);
      ASSERT_LE(first, last) << where << ": nothing drawn";
      const double pen = std::floor(kCanvasWidth / 2.0 - width / 2);  // the first copy's
      if (width + 8 < kCanvasWidth) {
        EXPECT_GE(first, pen - 3) << where;
        EXPECT_LE(first, pen + 3 + width / 4) << where;
        EXPECT_GE(last, pen + width * 3 / 4) << where;
        EXPECT_LE(last, pen + width + 6) << where;
      } else if (width > kCanvasWidth + 40) {
        EXPECT_LT(first, 8) << where;
        EXPECT_GE(last, kCanvasWidth - 8) << where;
      }
    }
  }
}

TEST(frmVesk, ScrollsAPixelATickThenWritesTheEndMessageOnce) {
  Credits run("3\nAda\nBen\nCy\n");
  ASSERT_TRUE(run.loop.Start());
  const int height = run.form->PicHeight;
  const int ticks = kWindowHeight + height + 1;

  // Tick t copies the canvas to y = 270 - (t - 1): the first copy lies wholly below.
  run.RunToTick(1);
  EXPECT_EQ(run.form->PicTop, kWindowHeight - 1);
  EXPECT_TRUE(Plain(run.Window(), 0, kWindowHeight, kBackground));

  // Mid-scroll: the names are in the window, the strip right of the canvas is untouched, and
  // the rows the canvas has left behind show the background.
  run.RunToTick(200);
  // The first frame, then one present a tick, except the first tick's, which changed nothing.
  EXPECT_EQ(run.offscreen.Presents(), 1 + 199);
  const int top = kWindowHeight - 199;
  EXPECT_GT(CountPixels(run.Window(), top, top + run.LineHeight() + 3, kYellow), 50);
  EXPECT_TRUE(Plain(run.Window(), 0, kWindowHeight, kBackground, kCanvasWidth));
  run.RunToTick(kWindowHeight + 10);
  EXPECT_TRUE(Plain(run.Window(), kWindowHeight - 10 + height, kWindowHeight, kBackground));

  run.RunToTick(ticks - 1);
  EXPECT_TRUE(run.form->Timer1.Enabled());
  EXPECT_TRUE(Plain(run.Window(), 0, kWindowHeight, kBackground));

  run.RunToTick(ticks);
  EXPECT_FALSE(run.form->Timer1.Enabled());
  const Pixel light = image::PixelFromColour(credits_window::kWindowForeColour);
  int min_x = 9999, max_x = -1, min_y = 9999;
  for (int y = 0; y < kWindowHeight; ++y) {
    for (int x = 0; x < run.Window().Width(); ++x) {
      if (run.Window().At(x, y) == kBackground) continue;
      min_x = std::min(min_x, x), max_x = std::max(max_x, x), min_y = std::min(min_y, y);
    }
  }
  const int width = int(run.form->TextWidth("Finished With Scrolling"));
  EXPECT_GE(min_y, kWindowHeight / 2);                 // its top edge at half the height
  EXPECT_LE(min_y, kWindowHeight / 2 + 4);             // glyphs start just below it
  EXPECT_NEAR((min_x + max_x) / 2.0, 446 / 2.0, 2.0);  // centred on the window, not the canvas
  EXPECT_NEAR(max_x - min_x + 1, width, 3);
  EXPECT_GT(CountPixels(run.Window(), 135, 160, light), 30);

  // No further tick: nothing changes, and an expose shows the message again.
  const auto version = run.Window().Version();
  run.offscreen.Script(ticks * 10ms + 500ms, forms::InputEvent{forms::InputKind::kExpose});
  const int presents = run.offscreen.Presents();
  run.offscreen.RunUntil(run.loop, ticks * 10ms + 1s);
  EXPECT_EQ(run.Window().Version(), version);
  EXPECT_EQ(run.offscreen.Presents(), presents + 1);
  EXPECT_EQ(run.offscreen.FrameAt(3 + min_x, 3 + min_y), run.Window().At(min_x, min_y));
}

TEST(frmVesk, TheOkButtonStaysOnTopOfTheCopiesAndEndsTheScroll) {
  Credits run("10\nA\nB\nC\nD\nE\nF\nG\nH\nI\nJ\n");
  ASSERT_TRUE(run.loop.Start());
  // With the canvas over the whole window, the button's face still shows, cut off at 270.
  run.RunToTick(200);
  EXPECT_EQ(run.offscreen.FrameAt(3 + 10, 3 + 260), 0xFFC0C0C0u);
  EXPECT_EQ(run.offscreen.FrameAt(3 + 10, 3 + 256), 0xFFFFFFFFu);  // its light top edge
  run.offscreen.Script(200ms + 3ms, forms::InputEvent{forms::InputKind::kPress, 13, 265});
  run.offscreen.Script(200ms + 4ms, forms::InputEvent{forms::InputKind::kRelease, 13, 265});
  run.offscreen.RunUntil(run.loop, 2s);
  EXPECT_TRUE(run.loop.Ended());
  EXPECT_EQ(run.loop.ExitStatus(), 0);
  EXPECT_EQ(run.form->PicTop, kWindowHeight - 200);  // no tick after the click
  EXPECT_TRUE(run.form->Timer1.Enabled());           // and no end message
}

struct HeightCase {
  const char* count_line;
  int height_in_lines;  // canvas height = this × h + 200
};

TEST(frmVesk, TheCountLineSizesTheCanvas) {
  const HeightCase cases[] = {{"0", 0}, {"no number", 0}, {"-5", -5}, {"  7 lines", 7}, {"2.5", 2}};
  for (const HeightCase& c : cases) {
    Credits run(std::string(c.count_line) + "\n");
    ASSERT_TRUE(run.loop.Start()) << c.count_line;
    const double expected = std::nearbyint(std::strtod(c.count_line, nullptr) * run.LineHeight() + 200);
    EXPECT_EQ(run.form->PicHeight, int(expected)) << c.count_line;
    EXPECT_TRUE(Plain(run.Canvas(), 0, run.Canvas().Height(), kBackground)) << c.count_line;
  }
}

// The window and --check follow one plan of the canvas: at a lowered limit, each file the
// window refuses --check says it refuses, at the line the window stopped at, and each file
// the window takes --check takes. (A count of 86 million with as many empty lines once had
// the window refuse the file and --check say nothing.)
TEST(frmVesk, TheWindowAndTheCheckAgreeOnTheCanvasLimit) {
  constexpr int kLimit = 1000;
  const auto lines = [](const std::string& count, int n) {
    std::string file = count + "\n";
    for (int i = 0; i < n; ++i) file += (i % 2 ? "\n" : "Name\n");
    return file;
  };
  const struct {
    const char* what;
    std::string file;
    bool refused;
  } cases[] = {
      {"counted lines that fit", lines("10", 10), false},
      {"a count past the limit", lines("100", 1), true},
      {"uncounted lines that grow the canvas past it", lines("0", 60), true},
      {"counted lines that just fit, as lines", lines("30", 30), false},
      {"a count that fits, and more lines than it says, which do not", lines("40", 46), true},
  };
  for (const auto& c : cases) {
    Credits run(c.file, kLimit);
    const bool shown = run.loop.Start();
    std::ostringstream out, errors;
    credits_window::CheckCredits(run.folder.Path() / "about.txt", "f.txt", out, errors, false, kLimit);
    const std::string report = out.str();
    const bool check_refused = report.find("which the window refuses") != std::string::npos;
    EXPECT_EQ(!shown, c.refused) << c.what << ": "
                                 << (run.offscreen.Failures().empty() ? "" : run.offscreen.Failures()[0]);
    EXPECT_EQ(check_refused, c.refused) << c.what << ": " << report;
    if (!c.refused || run.offscreen.Failures().empty()) continue;
    // The height the window named is the one --check names.
    const std::string& failure = run.offscreen.Failures()[0];
    const std::size_t end = failure.find(" pixels high");
    ASSERT_NE(end, std::string::npos) << failure;
    const std::string height = failure.substr(failure.rfind(' ', end - 1) + 1, end - failure.rfind(' ', end - 1) - 1);
    EXPECT_NE(report.find(height + " pixels high"), std::string::npos) << c.what << ": " << failure << " / " << report;
  }
  // At the boundary, whether the count line or the lines themselves set the height: a limit of
  // exactly the height a file needs takes it, one row less refuses it, in both.
  for (const std::string& file : {lines("30", 1), lines("0", 30)}) {
    Credits probe(file);
    ASSERT_TRUE(probe.loop.Start());
    const int needed = probe.form->PicHeight;
    for (const int limit : {needed, needed - 1}) {
      Credits run(file, limit);
      std::ostringstream out, errors;
      credits_window::CheckCredits(run.folder.Path() / "about.txt", "f.txt", out, errors, false, limit);
      const bool fits = limit == needed;
      EXPECT_EQ(run.loop.Start(), fits) << file.substr(0, 3) << " at a limit of " << limit;
      EXPECT_EQ(out.str().find("which the window refuses") == std::string::npos, fits) << out.str();
    }
  }
}

struct BadCountCase {
  const char* count_line;
  const char* cause;
};

TEST(frmVesk, ACountTheCanvasCannotTakeFailsBeforeTheWindowShows) {
  const BadCountCase cases[] = {
      {"-20", "pixels high, and a height cannot be below zero"},
      {"1e9", "pixels high, more than the 2147483647 it can take"},
      {"1e400", "of no finite height"},
      {"-1e400", "of no finite height"},
  };
  for (const BadCountCase& c : cases) {
    Credits run(std::string(c.count_line) + "\nAda\n");
    EXPECT_EQ(run.loop.Run(), 1) << c.count_line;
    EXPECT_FALSE(run.offscreen.Shown()) << c.count_line;
    ASSERT_EQ(run.offscreen.Failures().size(), 1u) << c.count_line;
    const std::string& message = run.offscreen.Failures()[0];
    EXPECT_EQ(message.rfind((run.folder.Path() / "about.txt").string() + ": the count line gives ", 0), 0u) << message;
    EXPECT_NE(message.find(c.cause), std::string::npos) << message;
  }
}

// The limit is checked in double precision: the largest count under it is taken, though its
// height is 2^31 in single precision, and the next is refused.
TEST(frmVesk, TheCanvasTakesEveryHeightUpToItsLimit) {
  int h = 0;
  {
    Credits probe("0\n");
    ASSERT_TRUE(probe.loop.Start());
    h = probe.LineHeight();
  }
  const std::int64_t largest = (std::int64_t(INT32_MAX) - 200) / h;
  Credits under(std::to_string(largest) + "\nAda\n");
  ASSERT_TRUE(under.loop.Start()) << under.offscreen.Failures().front();
  EXPECT_EQ(under.Canvas().Height(), largest * h + 200);
  EXPECT_EQ(under.form->PicHeight, largest * h + 200);  // exact: no single-precision rounding
  Credits over(std::to_string(largest + 1) + "\nAda\n");
  EXPECT_EQ(over.loop.Run(), 1);
  ASSERT_EQ(over.offscreen.Failures().size(), 1u);
  EXPECT_NE(over.offscreen.Failures()[0].find("more than the 2147483647 it can take"), std::string::npos);
}

// Lines beyond the count's room are not lost: the canvas grows to hold every line, with a
// blank row below the last.
TEST(frmVesk, EveryLineFitsWhateverTheCountSays) {
  const struct {
    int count;
    int lines;
  } cases[] = {{100, 100}, {0, 12}, {66, 66}, {3, 3}};
  for (const auto& c : cases) {
    std::string file = std::to_string(c.count) + "\n";
    for (int i = 1; i < c.lines; ++i) file += "Line " + std::to_string(i) + "\n";
    file += "The last line\n";
    Credits run(file);
    ASSERT_TRUE(run.loop.Start());
    const int h = run.LineHeight(), last_y0 = (c.lines - 1) * (h + 3);
    const int room = c.count * h + 200, needed = c.lines * (h + 3) + 1;
    EXPECT_EQ(run.form->PicHeight, std::max(room, needed)) << c.count << " / " << c.lines;
    ExpectShadowedLine(run, "The last line", CentredX(run, "The last line"), last_y0);
    const Image& canvas = run.Canvas();
    EXPECT_TRUE(Plain(canvas, canvas.Height() - 1, canvas.Height(), kBackground));

    // ...and it reaches the window: at this tick the last line's face is at window row 100.
    run.RunToTick(kWindowHeight - 100 + last_y0 + 3 + 1);
    EXPECT_GT(CountPixels(run.Window(), 100, 100 + h, kYellow), 30) << c.count << " / " << c.lines;
  }
}

TEST(frmVesk, TooManyLinesForTheCanvasFailWithTheLimit) {
  std::string file = "0\n";
  for (int i = 0; i < 300; ++i) file += "x\n";
  Credits run(file, 4096);
  EXPECT_EQ(run.loop.Run(), 1);
  EXPECT_FALSE(run.offscreen.Shown());
  ASSERT_EQ(run.offscreen.Failures().size(), 1u);
  EXPECT_NE(run.offscreen.Failures()[0].find("more than the 4096 it can take"), std::string::npos);
}

// A contributor list of a large project: the canvas is millions of rows high, and holds
// pixels only for the bands in reach of the window.
TEST(frmVesk, AHundredThousandLinesScrollInLittleMemory) {
  std::string file = "100000\n";
  for (int i = 1; i <= 100000; ++i) file += "Credits line number " + std::to_string(i) + "\n";
  Credits run(file);
  ASSERT_TRUE(run.loop.Start());
  EXPECT_GE(run.form->PicHeight, 100000 * (run.LineHeight() + 3));  // grown to hold every line
  // What grows with the lines is their record, a few hundred bytes a line.
  EXPECT_LT(run.Canvas().BytesHeld(), 32u << 20);
  run.RunToTick(kWindowHeight + 5000);
  const int top = run.form->PicTop + 1;                   // where the last copy put the canvas's top
  const int line = (-top + 10) / (run.LineHeight() + 3);  // a line in view near the window's top
  const std::string text = "Credits line number " + std::to_string(line + 1);
  ExpectShadowedLine(run, text, CentredX(run, text), line * (run.LineHeight() + 3));
  EXPECT_GT(CountPixels(run.Window(), 0, kWindowHeight, kYellow), 1000);
  EXPECT_LT(run.Canvas().BytesHeld(), 32u << 20);
}

// A canvas of tens of millions of lines is taller than single precision counts: past row 2^24
// a float pen would put the copies of a line on each other, past 2^29 every line on the same
// row. Lines printed there as the form code prints them land exactly where it says.
TEST(frmVesk, LinesFarDownTheTallestCanvasLandOnTheirRows) {
  Credits run("30000000\nAda Marsh\n");
  ASSERT_TRUE(run.loop.Start());
  ASSERT_GT(run.form->PicHeight, (1 << 29) + 1000);
  forms::PictureBox& canvas = run.form->P1;
  const std::string text = "Ben Okafor";
  for (const double y0 : {double(1 << 24) + 5, double(1 << 29) + 3, double(1 << 29) + 3 + run.LineHeight() + 3}) {
    canvas.SetCurrentX(canvas.ScaleWidth() / 2 - canvas.TextWidth(text) / 2);
    canvas.SetCurrentY(y0);
    canvas.SetForeColor(0x000000);
    text::DeferredFloat x = canvas.CurrentX();
    double y = canvas.CurrentY();
    for (int step = 1; step <= 3; ++step) {
      canvas.Print(text);
      x = x + 1;
      y = y + 1;
      canvas.SetCurrentX(x);
      canvas.SetCurrentY(y);
    }
    canvas.SetForeColor(0x00FFFF);
    canvas.Print(text);
    EXPECT_EQ(canvas.CurrentY(), y0 + 3 + run.LineHeight());
    ExpectShadowedLine(run, text, CentredX(run, text), int(y0));
  }
}

// Separators, blank lines and headings repeat in real credits files: what the canvas keeps of
// them grows with their number, as distinct lines do, not with its square.
TEST(frmVesk, RepeatedLinesCostNoMoreThanDistinctOnes) {
  auto file = [](int lines, auto line_of) {
    std::string bytes = std::to_string(lines) + "\n";
    for (int i = 0; i < lines; ++i) bytes += line_of(i) + "\n";
    return bytes;
  };
  Credits distinct(file(2000, [](int i) { return "Line " + std::to_string(i); }));
  ASSERT_TRUE(distinct.loop.Start());
  const std::size_t distinct_bytes = distinct.Canvas().BytesHeld();
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"2,000 separators", file(2000, [](int) { return std::string("-----"); })},
      {"10,000 lines, every other one blank", file(10000, [](int i) { return std::string(i % 2 ? "" : "Thanks"); })},
      {"20,000 separators", file(20000, [](int) { return std::string("-----"); })},
  };
  for (const auto& c : cases) {
    Credits run(c.bytes);
    ASSERT_TRUE(run.loop.Start()) << c.what;
    EXPECT_LT(run.Canvas().BytesHeld(), distinct_bytes + (1u << 20)) << c.what;
  }
  // And they still draw where distinct lines would.
  Credits repeated(file(2000, [](int) { return std::string("Special Thanks"); }));
  ASSERT_TRUE(repeated.loop.Start());
  for (const int line : {0, 1, 7, 1999}) {
    ExpectShadowedLine(repeated, "Special Thanks", CentredX(repeated, "Special Thanks"),
                       line * (repeated.LineHeight() + 3));
  }
}

}  // namespace

namespace {

// Names in scripts whose faces stand taller than Latin ones: the canvas does not grow for them.
TEST(frmVesk, LinesInOtherScriptsTakeTheSameRoomAsLatinOnes) {
  Credits latin("3\nAda Marsh\nBen Okafor\nChloe Lindqvist\n");
  Credits others(
      "3\n\xE5\xB1\xB1\xE7\x94\xB0 \xE5\xA4\xAA\xE9\x83\x8E\n"          // 山田 太郎
      "\xE0\xA4\xB0\xE0\xA4\xBE\xE0\xA4\xB9\xE0\xA5\x81\xE0\xA4\xB2\n"  // राहुल
      "\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF\n");                            // محمد
  ASSERT_TRUE(latin.loop.Start());
  ASSERT_TRUE(others.loop.Start());
  EXPECT_EQ(others.LineHeight(), latin.LineHeight());
  EXPECT_EQ(others.form->PicHeight, latin.form->PicHeight);
  // Each name is drawn, on its own line.
  for (int line = 0; line < 3; ++line) {
    const int top = line * (latin.LineHeight() + 3);
    EXPECT_GT(CountPixels(others.Canvas(), top, top + others.LineHeight() + 3, kYellow), 20) << line;
  }
}

}  // namespace

namespace {

// At 200 % the twips of the layout and the points of the fonts become twice the pixels; the
// procedures are the same, so a tick still moves one pixel and the scroll has more ticks.
TEST(frmVesk, FollowsTheScreensResolution) {
  int line_height_96 = 0;
  {
    Credits run("1\nAda\n");
    ASSERT_TRUE(run.loop.Start());
    line_height_96 = run.LineHeight();
  }
  Credits run("1\nAda Marsh\n", 192.0);
  ASSERT_TRUE(run.loop.Start());
  EXPECT_EQ(run.offscreen.FrameWidth(), 892 + 2 * 6);
  EXPECT_EQ(run.offscreen.FrameHeight(), 540 + 2 * 6);
  EXPECT_EQ(run.form->PicTop, 540);
  EXPECT_EQ(run.form->PicWidth, 866);
  EXPECT_EQ(run.form->P1.Left(), 16);
  EXPECT_EQ(run.form->P1.CurrentFont().PixelSize(), 32);  // 12 points at 192 dpi
  EXPECT_GT(run.LineHeight(), 2 * line_height_96 - 3);
  EXPECT_EQ(run.form->PicHeight, run.LineHeight() + 200);
  const image::Rect button = run.form->Command1.Bounds();
  EXPECT_EQ(button.top, 512);
  EXPECT_EQ(button.width, 66);
  EXPECT_EQ(button.height, 42);
  ExpectShadowedLine(run, "Ada Marsh", int(std::floor(866.0f / 2 - run.form->P1.TextWidth("Ada Marsh") / 2)), 0, 866);

  const int ticks = 540 + run.form->PicHeight + 1;
  run.RunToTick(ticks - 1);
  EXPECT_TRUE(run.form->Timer1.Enabled());
  run.RunToTick(ticks);
  EXPECT_FALSE(run.form->Timer1.Enabled());
}

// A change of resolution while the credits scroll: a tick later the window is what a run
// started at the new resolution shows at the same PicTop, with a line said twice, blank lines, more lines than
// counted and a blank line at the end kept in their places; and the same the other way.
// Past the end, the end message shows again at the new size.
TEST(frmVesk, FollowsAChangeOfResolutionMidScroll) {
  const std::string credits = "5\nAda\nAda\n\nGrace Hopper\nHedy\n\u00c9mile \u00d6zil\nKatherine\nLast line\n\n";
  const struct {
    double from, to;
    int ticks;
  } cases[] = {{96, 192, 200}, {192, 96, 600}, {96, 144, 330}};
  for (const auto& c : cases) {
    Credits moved(credits, c.from);
    ASSERT_TRUE(moved.loop.Start());
    moved.RunToTick(c.ticks);
    // Where the credits stood: below the window's top, its share of the window; above it, the
    // line at the window's top.
    const auto step = [](const frmVesk& form) { return double(form.P1.TextHeight("Test Height")) + 3; };
    const double window_before = moved.form->ScaleHeight(), step_before = step(*moved.form);
    const std::int32_t top_before = moved.form->PicTop;
    forms::InputEvent change{forms::InputKind::kScreenChanged};
    change.dots_per_inch = c.to;
    moved.offscreen.Script(moved.offscreen.Elapsed(), change);
    moved.offscreen.RunUntil(moved.loop, moved.offscreen.Elapsed());
    ASSERT_EQ(moved.form->OnScreen().DotsPerInch(), c.to);
    const std::int32_t top = moved.form->PicTop;
    if (top_before >= 0) {
      EXPECT_NEAR(top / moved.form->ScaleHeight(), top_before / window_before, 1.0 / moved.form->ScaleHeight())
          << c.from << " to " << c.to << ": the same share of the window below its top";
    } else {
      EXPECT_EQ(int(-top / step(*moved.form)), int(-top_before / step_before))
          << c.from << " to " << c.to << ": the same line at the window's top";
    }
    moved.offscreen.RunUntil(moved.loop, moved.offscreen.Elapsed() + 10ms);  // one tick
    ASSERT_EQ(moved.form->PicTop, top - 1) << c.from << " to " << c.to;

    Credits fresh(credits, c.to);
    ASSERT_TRUE(fresh.loop.Start());
    EXPECT_EQ(fresh.form->PicHeight, moved.form->PicHeight);
    const int fresh_ticks = fresh.form->PicTop - (top - 1);
    ASSERT_GT(fresh_ticks, 0);
    fresh.RunToTick(fresh_ticks);
    ASSERT_EQ(fresh.form->PicTop, moved.form->PicTop);
    ASSERT_EQ(fresh.offscreen.FrameWidth(), moved.offscreen.FrameWidth());
    ASSERT_EQ(fresh.offscreen.FrameHeight(), moved.offscreen.FrameHeight());
    EXPECT_TRUE(fresh.offscreen.Frame() == moved.offscreen.Frame())
        << c.from << " to " << c.to << " at tick " << c.ticks;
  }
  // Scrolled to the end, then changed: the message at the new size, and the scroll over.
  Credits ended("1\nAda\n", 96.0);
  ASSERT_TRUE(ended.loop.Start());
  ended.offscreen.RunUntil(ended.loop, 10s);
  ASSERT_FALSE(ended.form->Timer1.Enabled());
  forms::InputEvent change{forms::InputKind::kScreenChanged};
  change.dots_per_inch = 192;
  ended.offscreen.Script(ended.offscreen.Elapsed(), change);
  ended.offscreen.RunUntil(ended.loop, ended.offscreen.Elapsed() + 100ms);
  EXPECT_FALSE(ended.form->Timer1.Enabled());
  EXPECT_EQ(ended.offscreen.FrameWidth(), 892 + 2 * 6);
  int light = 0;
  for (int y = 250; y < 300; ++y) {
    for (int x = 0; x < ended.offscreen.FrameWidth(); ++x) light += (ended.offscreen.FrameAt(x, y) & 0xFF) > 200;
  }
  EXPECT_GT(light, 100) << "no end message at the new size";
}

// A resolution no desktop can mean (a broken Xft.dpi) counts as not set; the ends of the
// range a desktop can scale to still count.
TEST(frmVesk, TakesOnlyResolutionsADesktopCanMean) {
  const struct {
    double dpi;
    int frame_width;
  } cases[] = {{2400, 452}, {481, 452}, {47.9, 452}, {0, 452}, {480, 2230 + 2 * 15}, {48, 223 + 2 * 2}};
  for (const auto& c : cases) {
    Credits run("1\nAda\n", c.dpi);
    ASSERT_TRUE(run.loop.Start()) << c.dpi;
    EXPECT_EQ(run.offscreen.FrameWidth(), c.frame_width) << c.dpi;
  }
}

}  // namespace

namespace {

using forms::InputEvent;
using forms::InputKind;
using forms::KeyName;

InputEvent KeyDown(KeyName key, bool repeat = false) {
  return InputEvent{.kind = InputKind::kKeyDown, .key = key, .repeat = repeat};
}
const KeyName kP = forms::Letter('P');

// The window shows the canvas with its top at window row `top`, and background outside it.
void ExpectCanvasAt(const Credits& run, int top, const char* when) {
  const Image& window = run.Window();
  const Image& canvas = run.Canvas();
  const image::Rect button = run.form->Command1.Bounds();
  int checked = 0;
  for (int y = 0; y < window.Height(); ++y) {
    for (int x = 0; x < kCanvasWidth; ++x) {
      if (button.Contains(x, y)) continue;
      const int canvas_y = y - top;
      const Pixel want = canvas_y >= 0 && canvas_y < canvas.Height() ? canvas.At(x, canvas_y) : kBackground;
      ASSERT_EQ(window.At(x, y), want) << when << " at " << x << "," << y;
      ++checked;
    }
  }
  EXPECT_GT(checked, 100000) << when;
}

int EndMessagePixels(const Credits& run) {
  return CountPixels(run.Window(), kWindowHeight / 2, kWindowHeight / 2 + 20,
                     image::PixelFromColour(credits_window::kWindowForeColour));
}

std::string ManyNames() {
  std::string file = "40\n";
  for (int i = 1; i <= 40; ++i) file += "Name number " + std::to_string(i) + "\n";
  return file;
}

// P pauses: no tick runs, nothing is scheduled, the window keeps what it shows; P again goes
// on from there.
TEST(frmVesk, PauseStopsTheScrollAndPResumesItFromWhereItStands) {
  Credits run(ManyNames());
  ASSERT_TRUE(run.loop.Start());
  run.RunToTick(100);
  run.offscreen.Script(1005ms, KeyDown(kP));
  run.RunToTick(300);
  EXPECT_FALSE(run.form->Timer1.Enabled());
  EXPECT_EQ(run.form->PicTop, kWindowHeight - 100);
  ExpectCanvasAt(run, kWindowHeight - 100 + 1, "paused");  // where the last tick copied it
  run.offscreen.Script(3005ms, KeyDown(kP));
  run.RunToTick(350);
  EXPECT_TRUE(run.form->Timer1.Enabled());
  const int top = run.form->PicTop;
  EXPECT_LT(top, kWindowHeight - 100 - 40);
  ExpectCanvasAt(run, top + 1, "resumed");
}

// Every speed moves whole pixels: slower is ticks further apart, faster more pixels a tick,
// the ticks as far apart as the pace asks, to the nanosecond, and the canvas stands where that
// pace puts it.
TEST(frmVesk, SpeedsMoveWholePixelsAtTheirPace) {
  const struct {
    double speed;
    std::chrono::nanoseconds period;
    int pixels;
  } cases[] = {{0.25, 40ms, 1}, {0.5, 20ms, 1}, {1, 10ms, 1}, {1.5, 13333333ns, 2}, {2, 10ms, 2}, {8, 10ms, 8}};
  for (const auto& c : cases) {
    Credits run(ManyNames());
    run.showing.speed = c.speed;
    ASSERT_TRUE(run.loop.Start());
    EXPECT_EQ(run.form->Timer1.Period(), c.period) << c.speed;
    run.offscreen.RunUntil(run.loop, 1000ms);
    EXPECT_EQ(run.form->PicTop, kWindowHeight - c.pixels * int(1000ms / c.period)) << c.speed;
    ExpectCanvasAt(run, run.form->PicTop + c.pixels, std::to_string(c.speed).c_str());
  }
}

// On a monitor of more frames a second than the tick's hundred, faster is ticks closer
// together, a pixel each, down to a frame apart; then more pixels a tick. At 60 Hz, as
// where the refresh is not known, the ticks stay 10 ms apart.
TEST(frmVesk, FasterIsTicksCloserTogetherDownToTheMonitorsFrame) {
  const struct {
    double hertz, speed;
    std::chrono::nanoseconds period;
    int pixels;
  } cases[] = {{144, 1.44, 6944444ns, 1}, {144, 2, 10ms, 2}, {240, 2, 5ms, 1},
               {240, 4, 5ms, 2},          {60, 2, 10ms, 2},  {0, 3, 10ms, 3}};
  for (const auto& c : cases) {
    Credits run(ManyNames());
    run.offscreen.SetScreen(forms::Screen().WithRefresh(c.hertz));
    run.showing.speed = c.speed;
    ASSERT_TRUE(run.loop.Start());
    EXPECT_EQ(run.form->Timer1.Period(), c.period) << c.hertz << " Hz at " << c.speed;
    run.offscreen.RunUntil(run.loop, 700ms);
    EXPECT_EQ(run.form->PicTop, kWindowHeight - c.pixels * int(700ms / c.period)) << c.hertz << " Hz at " << c.speed;
  }
}

// "+" doubles the speed and "-" halves it, each from the moment it is pressed, on absolute
// deadlines from then; "0" brings the window's own pace back; none goes past the ends.
TEST(frmVesk, PlusMinusAndZeroStepTheSpeedFromThePress) {
  Credits run(ManyNames());
  ASSERT_TRUE(run.loop.Start());
  run.offscreen.Script(55ms, KeyDown(KeyName::kPlus));
  run.offscreen.RunUntil(run.loop, 100ms);
  // Five ticks of one pixel, then ticks at 65, 75, 85 and 95 ms of two.
  EXPECT_EQ(run.form->PicTop, kWindowHeight - 5 - 4 * 2);
  run.offscreen.Script(100ms, KeyDown(KeyName::kZero));
  run.offscreen.Script(100ms, KeyDown(KeyName::kMinus));
  run.offscreen.RunUntil(run.loop, 200ms);
  // Half the window's pace from 100 ms: a pixel at 120, 140, 160, 180 and 200 ms.
  EXPECT_EQ(run.form->PicTop, kWindowHeight - 13 - 5);
  EXPECT_EQ(run.form->Timer1.Interval(), 20);
  for (int i = 0; i < 6; ++i) run.offscreen.Script(200ms, KeyDown(KeyName::kMinus));
  run.offscreen.RunUntil(run.loop, 200ms);
  EXPECT_EQ(run.form->Timer1.Interval(), 40) << "no slower than a quarter";
}

// Looping, the end message shows two seconds, then the credits rise again from below; without
// it they stay at the end.
TEST(frmVesk, ALoopRisesAgainTwoSecondsAfterTheEnd) {
  for (const bool loop : {false, true}) {
    Credits run("2\r\nDirected by\r\nSomeone\r\n");
    run.showing.loop = loop;
    ASSERT_TRUE(run.loop.Start());
    const int ticks = run.form->PicTop + run.form->PicHeight + 1;
    run.RunToTick(ticks);
    ASSERT_FALSE(run.form->Timer1.Enabled());
    std::vector<Pixel> at_end;
    for (int y = 0; y < kWindowHeight; ++y) at_end.insert(at_end.end(), run.Window().Row(y), run.Window().Row(y) + 446);
    run.offscreen.RunUntil(run.loop, ticks * 10ms + 1990ms);
    EXPECT_EQ(run.form->PicTop, -run.form->PicHeight - 1) << "the message holds";
    run.offscreen.RunUntil(run.loop, ticks * 10ms + 2000ms + 30ms);
    if (!loop) {
      EXPECT_FALSE(run.form->Timer1.Enabled());
      continue;
    }
    EXPECT_TRUE(run.form->Timer1.Enabled());
    EXPECT_EQ(run.form->PicTop, kWindowHeight - 3) << "three ticks into the second time round";
    int message_pixels = 0;
    for (int y = 0; y < kWindowHeight; ++y) {
      for (int x = 0; x < 446; ++x) message_pixels += run.Window().At(x, y) != at_end[std::size_t(y) * 446 + x] ? 1 : 0;
    }
    EXPECT_GT(message_pixels, 0) << "the message is gone";
  }
}

// P during a loop's hold on the end message holds it there until P again, which holds it
// afresh; then the credits rise again.
TEST(frmVesk, PPausesALoopsHoldToo) {
  Credits run("2\r\nDirected by\r\nSomeone\r\n");
  run.showing.loop = true;
  ASSERT_TRUE(run.loop.Start());
  const int ticks = run.form->PicTop + run.form->PicHeight + 1;
  run.offscreen.Script(ticks * 10ms + 500ms, KeyDown(kP));
  run.offscreen.RunUntil(run.loop, ticks * 10ms + 5000ms);
  EXPECT_FALSE(run.form->Timer1.Enabled()) << "held past the two seconds";
  EXPECT_FALSE(run.form->Timer2.Enabled());
  run.offscreen.Script(ticks * 10ms + 5000ms, KeyDown(kP));
  run.offscreen.RunUntil(run.loop, ticks * 10ms + 6990ms);
  EXPECT_FALSE(run.form->Timer1.Enabled()) << "two seconds afresh";
  run.offscreen.RunUntil(run.loop, ticks * 10ms + 7010ms);
  EXPECT_TRUE(run.form->Timer1.Enabled()) << "and round again";
}

// Moving a page past the end of a canvas within a page of the largest counts no further than
// the end: the window's place is worked in 64 bits.
TEST(frmVesk, PagesPastTheTallestCanvasStopAtTheEnd) {
  const int lines = (forms::PictureBox::kMaxHeight - 300) / 19;  // DejaVu Sans Bold, 12 pt: 19
  Credits run(std::to_string(lines) + "\nSomeone\n");
  ASSERT_TRUE(run.loop.Start());
  ASSERT_GT(run.form->PicHeight, INT32_MAX - 300);
  run.offscreen.Script(10ms, KeyDown(KeyName::kEnd));
  run.offscreen.Script(20ms, KeyDown(KeyName::kPageDown));
  run.offscreen.Script(30ms, KeyDown(KeyName::kPageDown));
  run.offscreen.RunUntil(run.loop, 40ms);
  EXPECT_EQ(run.form->PicTop, -run.form->PicHeight - 1);
}

// Filling a monitor with a duration, each round of a loop lasts it: the end message shows
// before the round is out, and the credits start below the client area again on the round.
TEST(frmVesk, FilledWithADurationEachRoundLastsIt) {
  Credits run(ManyNames());
  run.offscreen.SetScreen(forms::Screen().Filling(forms::Size{1920, 1080}));
  run.showing.loop = true;
  run.showing.duration = 12;
  ASSERT_TRUE(run.loop.Start());
  const int start = run.form->PicTop;
  for (int round = 1; round <= 2; ++round) {
    run.offscreen.RunUntil(run.loop, round * 12s - 10ms);
    EXPECT_FALSE(run.form->Timer1.Enabled()) << "round " << round << ": the end message shows by its last tick";
    run.offscreen.RunUntil(run.loop, round * 12s);
    EXPECT_TRUE(run.form->Timer1.Enabled()) << "round " << round;
    EXPECT_EQ(run.form->PicTop, start) << "round " << round << ": from below again";
  }
}

// A held P pauses once, however long the desktop repeats it; a held Escape ends the program
// once, with status 0, as its first press does.
TEST(frmVesk, HeldPPausesOnceAndEscapeEndsTheProgram) {
  Credits run(ManyNames());
  ASSERT_TRUE(run.loop.Start());
  run.RunToTick(100);
  run.offscreen.Script(1005ms, KeyDown(kP));
  for (int i = 1; i <= 5; ++i) run.offscreen.Script(1005ms + i * 30ms, KeyDown(kP, true));
  run.RunToTick(200);
  EXPECT_FALSE(run.form->Timer1.Enabled());
  EXPECT_FALSE(run.loop.Ended());
  run.offscreen.Script(2005ms, KeyDown(KeyName::kEscape, true));
  run.RunToTick(210);
  EXPECT_FALSE(run.loop.Ended()) << "a repeat with no press before it";
  run.offscreen.Script(2105ms, KeyDown(KeyName::kEscape));
  run.RunToTick(220);
  EXPECT_TRUE(run.loop.Ended());
  EXPECT_EQ(run.loop.ExitStatus(), 0);
}

// Each key and the wheel, from the same paused place: where the canvas's top then stands.
TEST(frmVesk, KeysAndTheWheelMoveTheCreditsAndPauseThem) {
  const int start = kWindowHeight - 100;
  const struct {
    const char* what;
    InputEvent input;
    int lines;     // how far back (+) or on (-) in text lines, or
    int to = 999;  // where the top goes
  } cases[] = {
      {"Down", KeyDown(KeyName::kDown), -1},
      {"Up", KeyDown(KeyName::kUp), +1},
      {"Up past the start stays just below the window", KeyDown(KeyName::kPageUp), 0, kWindowHeight},
      {"PageDown", KeyDown(KeyName::kPageDown), 0, start - kWindowHeight},
      {"Home", KeyDown(KeyName::kHome), 0, 0},
      {"Down held: each of the desktop's repeats", KeyDown(KeyName::kDown, true), -1},
      {"PageUp held", KeyDown(KeyName::kPageUp, true), 0, kWindowHeight},
      {"a wheel notch towards the user", InputEvent{.kind = InputKind::kWheel, .lines = 3}, -3},
      {"a wheel notch away", InputEvent{.kind = InputKind::kWheel, .lines = -3}, +3},
      {"a notch where the desktop scrolls a page", InputEvent{.kind = InputKind::kWheel, .lines = 1, .pages = true}, 0,
       start - kWindowHeight},
  };
  for (const auto& c : cases) {
    Credits run(ManyNames());
    ASSERT_TRUE(run.loop.Start());
    run.RunToTick(100);
    run.offscreen.Script(1005ms, c.input);
    run.RunToTick(150);
    const int line = run.LineHeight() + 3;
    const int want = c.to != 999 ? c.to : start + c.lines * line;
    EXPECT_EQ(run.form->PicTop, want) << c.what;
    EXPECT_FALSE(run.form->Timer1.Enabled()) << c.what;
    ExpectCanvasAt(run, want, c.what);
  }
}

// End goes to where the scroll ends: the message shows. Back from there the canvas shows
// again, without it; P goes on, and the message shows again at the end.
TEST(frmVesk, EndShowsTheMessageAndMovingBackBringsTheCanvasBack) {
  Credits run(ManyNames());
  ASSERT_TRUE(run.loop.Start());
  run.RunToTick(10);
  run.offscreen.Script(105ms, KeyDown(KeyName::kEnd));
  run.RunToTick(20);
  EXPECT_EQ(run.form->PicTop, -run.form->PicHeight - 1);
  EXPECT_GT(EndMessagePixels(run), 20);
  run.offscreen.Script(205ms, KeyDown(KeyName::kPageUp));
  run.RunToTick(30);
  const int back = -run.form->PicHeight - 1 + kWindowHeight;
  EXPECT_EQ(run.form->PicTop, back);
  ExpectCanvasAt(run, back, "back from the end");
  EXPECT_EQ(EndMessagePixels(run), 0);
  run.offscreen.Script(305ms, KeyDown(kP));
  run.RunToTick(31 + kWindowHeight + 5);
  EXPECT_FALSE(run.form->Timer1.Enabled());
  EXPECT_GT(EndMessagePixels(run), 20);
  // "OK" still ends the program.
  run.offscreen.Script((36 + kWindowHeight) * 10ms + 5ms, InputEvent{InputKind::kPress, 10, 265});
  run.offscreen.Script((36 + kWindowHeight) * 10ms + 6ms, InputEvent{InputKind::kRelease, 10, 265});
  run.RunToTick(40 + kWindowHeight);
  EXPECT_TRUE(run.loop.Ended());
}

}  // namespace

namespace {

// A desktop that asks for less motion: the credits open paused with their first line at the
// window's top, nothing ticks, and P starts the scroll.
TEST(frmVesk, LessMotionOpensPausedAtTheFirstLineAndPStartsTheScroll) {
  Credits run(ManyNames());
  run.offscreen.SetScreen(forms::Screen().WithLessMotion(true));
  ASSERT_TRUE(run.loop.Start());
  EXPECT_FALSE(run.form->Timer1.Enabled());
  EXPECT_EQ(run.form->PicTop, 0);
  run.RunToTick(200);
  EXPECT_EQ(run.form->PicTop, 0);
  ExpectCanvasAt(run, 0, "opened paused");
  ExpectShadowedLine(run, "Name number 1", CentredX(run, "Name number 1"), 0);
  run.offscreen.Script(2005ms, KeyDown(kP));
  run.RunToTick(250);
  EXPECT_TRUE(run.form->Timer1.Enabled());
  EXPECT_LT(run.form->PicTop, -40);
}

}  // namespace

namespace {

using forms::InputEvent;
using forms::InputKind;
using forms::Size;

// Columns of the frame's rows [from, to) that are not the background, as [first, last].
std::pair<int, int> ColumnsDrawn(const backends::OffscreenPlatform& offscreen, int from, int to) {
  int first = offscreen.FrameWidth(), last = -1;
  for (int y = from; y < to; ++y) {
    for (int x = 0; x < offscreen.FrameWidth(); ++x) {
      if (offscreen.FrameAt(x, y) == kBackground) continue;
      first = std::min(first, x);
      last = std::max(last, x);
    }
  }
  return {first, last};
}

// Filling a monitor, the client area is drawn at the resolution at which it fits (its height
// on a wide monitor, its width on a narrow one), centred, and the scroll keeps the 96-dpi
// window's pace enlarged as much: whole pixels a tick, that many more, through the client
// area from its foot.
TEST(frmVesk, FillingAMonitorDrawsTheClientAreaToFitItCentred) {
  const struct {
    Size monitor;
    double dots_per_inch;
    int left, top;  // the client area's
    int pixels;
    std::chrono::nanoseconds period;
  } cases[] = {
      {{1920, 1080}, 384, 68, 0, 4, 10ms},                     // 4 x: four pixels every 10 ms
      {{2560, 1440}, 512, 90, 0, 6, 11250us},                  // 5.33 x: six pixels every 11.25 ms
      {{1024, 768}, 96 * 1024 / 446.0, 0, 74, 3, 13066406ns},  // 4:3, the width's: 2.3 x
  };
  for (const auto& c : cases) {
    Credits run(ManyNames());
    run.offscreen.SetScreen(forms::Screen().Filling(c.monitor));
    ASSERT_TRUE(run.loop.Start());
    const std::string monitor = std::to_string(c.monitor.width) + "x" + std::to_string(c.monitor.height);
    EXPECT_EQ(run.offscreen.FrameWidth(), c.monitor.width) << monitor;
    EXPECT_EQ(run.offscreen.FrameHeight(), c.monitor.height) << monitor;
    EXPECT_NEAR(run.form->OnScreen().DotsPerInch(), c.dots_per_inch, 1e-9) << monitor;
    EXPECT_EQ(run.form->PicLeft, c.left) << monitor;
    EXPECT_EQ(run.form->P1.CurrentFont().PixelSize(), int(std::lround(12 * c.dots_per_inch / 72))) << monitor;
    EXPECT_EQ(run.form->Timer1.Period(), c.period) << monitor;
    EXPECT_EQ(run.form->PicTop, c.monitor.height - c.top) << "from just below the client area";
    run.offscreen.RunUntil(run.loop, 2000ms);
    const int moved = c.monitor.height - c.top - run.form->PicTop;
    EXPECT_EQ(moved % c.pixels, 0) << monitor;
    EXPECT_EQ(moved, c.pixels * int(2000ms / c.period)) << monitor;
    // The lines, in the client area's columns only.
    const auto [first, last] = ColumnsDrawn(run.offscreen, 0, c.monitor.height);
    EXPECT_GE(first, c.left + 1) << monitor;
    EXPECT_LE(last, c.left + run.form->PicWidth) << monitor;
    EXPECT_GT(last - first, run.form->PicWidth / 3) << monitor;
  }
}

// Filling a monitor, the pointer and "OK" are hidden until the pointer moves, and hide again
// once it has rested two seconds; Return still clicks the hidden "OK".
TEST(frmVesk, FillingAMonitorThePointerAndOkShowOnlyWhileItMoves) {
  Credits run(ManyNames());
  run.offscreen.SetScreen(forms::Screen().Filling(Size{1920, 1080}));
  ASSERT_TRUE(run.loop.Start());
  const image::Rect button = run.form->Command1.Bounds();
  ASSERT_GE(button.left, 68) << "at the client area's corner";
  auto button_shows = [&] {
    int differ = 0;
    for (int y = button.top; y < std::min(button.Bottom(), 1080); ++y) {
      for (int x = button.left; x < button.Right(); ++x) differ += run.offscreen.FrameAt(x, y) != kBackground;
    }
    return differ > button.width * 4;
  };
  EXPECT_TRUE(run.offscreen.PointerHidden());
  EXPECT_FALSE(button_shows());
  run.offscreen.Script(500ms, InputEvent{.kind = InputKind::kMotion, .x = 900, .y = 500});
  run.offscreen.RunUntil(run.loop, 600ms);
  EXPECT_FALSE(run.offscreen.PointerHidden());
  EXPECT_TRUE(button_shows());
  run.offscreen.RunUntil(run.loop, 2400ms);
  EXPECT_FALSE(run.offscreen.PointerHidden()) << "still within its rest";
  run.offscreen.RunUntil(run.loop, 2600ms);
  EXPECT_TRUE(run.offscreen.PointerHidden());
  EXPECT_FALSE(button_shows());
  run.offscreen.Script(2700ms, InputEvent{.kind = InputKind::kPress, .x = button.left + 5, .y = button.top + 5});
  run.offscreen.Script(2710ms, InputEvent{.kind = InputKind::kRelease, .x = button.left + 5, .y = button.top + 5});
  run.offscreen.RunUntil(run.loop, 2800ms);
  EXPECT_FALSE(run.loop.Ended()) << "a hidden button takes no click";
  run.offscreen.Script(2900ms, KeyDown(KeyName::kReturn));
  run.offscreen.RunUntil(run.loop, 3000ms);
  EXPECT_TRUE(run.loop.Ended());
}

// F11 fills the monitor, the credits at the same share of the screen, and F11 again brings
// the window back; where the platform has no monitor to fill, nothing changes.
TEST(frmVesk, F11FillsTheMonitorAndLeavesItAtTheSamePlace) {
  Credits run(ManyNames());
  run.offscreen.SetMonitor(Size{1920, 1080});
  ASSERT_TRUE(run.loop.Start());
  run.offscreen.Script(505ms, KeyDown(KeyName::kF11));
  run.offscreen.RunUntil(run.loop, 506ms);
  EXPECT_EQ(run.offscreen.FrameWidth(), 1920);
  EXPECT_EQ(run.offscreen.FrameHeight(), 1080);
  EXPECT_EQ(run.form->PicTop, (kWindowHeight - 50) * 4);
  EXPECT_EQ(run.form->PicLeft, 68);
  EXPECT_TRUE(run.offscreen.PointerHidden());
  run.offscreen.RunUntil(run.loop, 605ms);
  EXPECT_EQ(run.form->PicTop, (kWindowHeight - 50) * 4 - 10 * 4) << "at the monitor's pace";
  run.offscreen.Script(605ms, KeyDown(KeyName::kF11));
  run.offscreen.RunUntil(run.loop, 606ms);
  EXPECT_EQ(run.offscreen.FrameWidth(), 452);
  EXPECT_EQ(run.form->PicTop, kWindowHeight - 60);
  EXPECT_FALSE(run.offscreen.PointerHidden());

  Credits windowed(ManyNames());
  ASSERT_TRUE(windowed.loop.Start());
  windowed.offscreen.Script(100ms, KeyDown(KeyName::kF11));
  windowed.offscreen.RunUntil(windowed.loop, 200ms);
  EXPECT_EQ(windowed.offscreen.FrameWidth(), 452);
  EXPECT_FALSE(windowed.form->WantsFullScreen());
}

// A table file: a heading centred and taller than a name; a role's face left of the canvas's
// centre and its names' right of it, a right-to-left row the other way about; and a fault
// refused with its row.
TEST(frmVesk, ATableDrawsHeadingsAndRolesBesideTheirNames) {
  testing_support::ScratchFolder folder;
  folder.WriteCredits("0\n");
  const auto run = [&](const std::string& bytes, frmVesk*& form, backends::OffscreenPlatform& offscreen) {
    const auto file = folder.Write("credits.csv", bytes);
    return std::make_unique<forms::EventLoop>(offscreen, [&, file](const forms::Screen& screen) {
      auto made = std::make_unique<frmVesk>(folder.Path(), screen, file);
      form = made.get();
      return made;
    });
  };
  backends::OffscreenPlatform offscreen;
  frmVesk* form = nullptr;
  auto loop =
      run("Head,Role,Name\nCast,,\n,Keeper,Ada Marsh\n,\xD7\xA9\xD7\x97\xD7\xA7\xD7\x9F,"
          "\xD7\xA0\xD7\x95\xD7\xA2\xD7\x94 \xD7\x9B\xD7\x94\xD7\x9F\n",
          form, offscreen);
  ASSERT_TRUE(loop->Start()) << offscreen.Failures().front();
  const Image& canvas = form->P1.Picture();
  const auto printed = form->P1.Texts();
  const std::vector<forms::PrintedText> texts(printed->texts.begin(), printed->texts.end());
  ASSERT_EQ(texts.size(), 5u);  // the heading, then a role and its name a row
  EXPECT_GT(texts[0].bottom - texts[0].top, texts[2].bottom - texts[2].top + 5) << "the heading is larger";
  const int centre = canvas.Width() / 2;
  // The yellow of rows [top, bottom) left and right of the centre: its extents.
  const auto yellow_sides = [&](const forms::PrintedText& row) {
    int left_from = centre, right_to = centre;
    bool at_centre = false;
    for (int y = int(row.top); y < int(row.bottom); ++y) {
      for (int x = 0; x < canvas.Width(); ++x) {
        if (canvas.At(x, y) != kYellow) continue;
        if (x < centre) left_from = std::min(left_from, x);
        if (x >= centre) right_to = std::max(right_to, x);
        at_centre = at_centre || (x >= centre - 2 && x <= centre + 2);
      }
    }
    EXPECT_FALSE(at_centre) << "the columns keep apart at the centre";
    return std::pair{centre - left_from, right_to - centre};
  };
  const auto [keeper, ada] = yellow_sides(texts[1]);
  EXPECT_GT(keeper, 20);
  EXPECT_GT(ada, keeper) << "the role left, its (wider) name right";
  const auto [left, right] = yellow_sides(texts[3]);
  EXPECT_GT(right, 10);
  EXPECT_GT(left, right) << "right to left: the role right, its (wider) name left";

  backends::OffscreenPlatform refusing;
  auto bad = run("Role,Name\n,Ada\nKeeper,\n", form, refusing);
  EXPECT_EQ(bad->Run(), 1);
  ASSERT_EQ(refusing.Failures().size(), 1u);
  EXPECT_EQ(refusing.Failures()[0], (folder.Path() / "credits.csv").string() + ":3: the role \"Keeper\" has no name");
}

// In a table, Down brings the next item to the window's top however many lines it takes (a
// role and its three names are one), and Up the one before.
TEST(frmVesk, UpAndDownInATableMoveAnItem) {
  testing_support::ScratchFolder folder;
  const auto file = folder.Write("credits.csv", "Role,Name\nVillagers,\"Ada\nBen\nChloe\"\nKeeper,Dmitri\n");
  backends::OffscreenPlatform offscreen;
  frmVesk* form = nullptr;
  forms::EventLoop loop(offscreen, [&](const forms::Screen& screen) {
    auto made = std::make_unique<frmVesk>(folder.Path(), screen, file);
    form = made.get();
    return made;
  });
  ASSERT_TRUE(loop.Start());
  const int step = int(form->P1.TextHeight("Test Height")) + 3;
  offscreen.Script(10ms, KeyDown(KeyName::kHome));
  offscreen.Script(20ms, KeyDown(KeyName::kDown));
  offscreen.RunUntil(loop, 25ms);
  EXPECT_EQ(form->PicTop, -3 * step) << "past the villagers' three lines, to the keeper";
  offscreen.Script(30ms, KeyDown(KeyName::kUp));
  offscreen.RunUntil(loop, 35ms);
  EXPECT_EQ(form->PicTop, 0) << "back to the villagers";
}

// A file named to preview is followed as it is saved: read again, the credits go on from the
// same place, paused or not; a save that cannot be shown keeps them, with the reason at the
// window's top, until a good save clears it. The bundled about.txt is not followed.
TEST(frmVesk, APreviewFollowsItsFileAsItIsSaved) {
  testing_support::ScratchFolder folder;
  folder.WriteCredits("1\nBundled\n");
  const auto file = folder.Write("crew.csv", "Role,Name\nKeeper,Ada Marsh\n");
  backends::OffscreenPlatform offscreen;
  offscreen.SetWatchesFiles(true);
  forms::EventLoop loop(
      offscreen, [&](const forms::Screen& screen) { return std::make_unique<frmVesk>(folder.Path(), screen, file); });
  ASSERT_TRUE(loop.Start());
  // The form shown: one read from a save that cannot be shown is made, and let go.
  const auto form_now = [&] { return static_cast<frmVesk*>(loop.Shown()); };
  EXPECT_EQ(offscreen.Watched(), file);
  const auto names = [&] {
    std::string all;
    const auto printed = form_now()->P1.Texts();
    for (const forms::PrintedText& text : printed->texts) all += std::string(text.text) + "|";
    return all;
  };
  // The top rows of the window: where the reason shows.
  const auto top_ink = [&] {
    int ink = 0;
    for (int y = 0; y < 14; ++y) {
      for (int x = 0; x < 446; ++x) {
        const Pixel pixel = form_now()->Picture().At(x, y);
        ink += pixel != kBackground && pixel != kYellow && pixel != kBlack;
      }
    }
    return ink;
  };
  offscreen.Script(500ms, KeyDown(kP));
  offscreen.RunUntil(loop, 600ms);
  const std::int32_t place = form_now()->PicTop;
  folder.Write("crew.csv", "Role,Name\nKeeper,Ada Marsh\nBrother,Ben Okafor\n");
  offscreen.Script(700ms, forms::InputEvent{forms::InputKind::kFileSaved});
  offscreen.RunUntil(loop, 800ms);
  EXPECT_EQ(names(), "Keeper|Ada Marsh|Brother|Ben Okafor|");
  EXPECT_EQ(form_now()->PicTop, place) << "the same place";
  EXPECT_FALSE(form_now()->Timer1.Enabled()) << "still paused";

  folder.Write("crew.csv", "Role,Name\nKeeper,\n");
  offscreen.Script(900ms, forms::InputEvent{forms::InputKind::kFileSaved});
  offscreen.RunUntil(loop, 1000ms);
  EXPECT_EQ(names(), "Keeper|Ada Marsh|Brother|Ben Okafor|") << "the last good credits stay";
  EXPECT_GT(top_ink(), 30) << "the reason at the top";
  EXPECT_TRUE(offscreen.Failures().empty()) << "no failure report: the window goes on";

  folder.Write("crew.csv", "Role,Name\nKeeper,Chloe Lindqvist\n");
  offscreen.Script(1100ms, forms::InputEvent{forms::InputKind::kFileSaved});
  offscreen.Script(1150ms, KeyDown(kP));
  offscreen.RunUntil(loop, 1300ms);
  EXPECT_EQ(names(), "Keeper|Chloe Lindqvist|");
  EXPECT_TRUE(form_now()->Timer1.Enabled());
  EXPECT_EQ(top_ink(), 0) << "a good save clears the reason";

  backends::OffscreenPlatform bundled;
  bundled.SetWatchesFiles(true);
  forms::EventLoop plain(bundled,
                         [&](const forms::Screen& screen) { return std::make_unique<frmVesk>(folder.Path(), screen); });
  ASSERT_TRUE(plain.Start());
  EXPECT_TRUE(bundled.Watched().empty());
}

// Whatever the window was doing goes on in the window built anew, F11 there and back: at the
// end, each run stands where the same run without F11 stands, at the same pace, paused or
// holding alike.
TEST(frmVesk, AWindowBuiltAnewGoesOnAsTheOneBefore) {
  using Keys = std::vector<std::pair<std::chrono::milliseconds, KeyName>>;
  const std::string kShort = "2\r\nDirected by\r\nSomeone\r\n";
  // The short file's end message shows at `end`, and holds two seconds from there.
  Credits probe(kShort);
  ASSERT_TRUE(probe.loop.Start());
  const auto end = std::chrono::milliseconds((probe.form->PicTop + probe.form->PicHeight + 1) * 10);
  const struct {
    const char* what;
    std::string file;
    bool loop;
    Keys keys;
    std::chrono::milliseconds f11, until;
  } kCases[] = {
      {"faster", ManyNames(), false, {{100ms, KeyName::kPlus}, {150ms, KeyName::kPlus}}, 300ms, 700ms},
      {"slower", ManyNames(), false, {{100ms, KeyName::kMinus}}, 300ms, 700ms},
      {"paused", ManyNames(), false, {{200ms, kP}}, 300ms, 700ms},
      {"paused then on", ManyNames(), false, {{200ms, kP}, {500ms, kP}}, 300ms, 700ms},
      {"a loop's hold", kShort, true, {}, end + 500ms, end + 2070ms},
      {"a loop's hold paused", kShort, true, {{end + 200ms, kP}}, end + 500ms, end + 4000ms},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    auto run = [&](bool f11) {
      auto credits = std::make_unique<Credits>(c.file);
      credits->showing.loop = c.loop;
      credits->offscreen.SetMonitor(Size{1920, 1080});
      EXPECT_TRUE(credits->loop.Start());
      for (const auto& [at, key] : c.keys) credits->offscreen.Script(at, KeyDown(key));
      if (f11) {
        credits->offscreen.Script(c.f11, KeyDown(KeyName::kF11));
        credits->offscreen.Script(c.f11 + 100ms, KeyDown(KeyName::kF11));
      }
      credits->offscreen.RunUntil(credits->loop, c.until);
      return credits;
    };
    const auto plain = run(false), built_anew = run(true);
    EXPECT_EQ(built_anew->offscreen.FrameWidth(), plain->offscreen.FrameWidth()) << "back in its own size";
    EXPECT_EQ(built_anew->form->PicTop, plain->form->PicTop);
    EXPECT_EQ(built_anew->form->Timer1.Enabled(), plain->form->Timer1.Enabled());
    EXPECT_EQ(built_anew->form->Timer1.Period(), plain->form->Timer1.Period());
    EXPECT_EQ(built_anew->form->Timer2.Enabled(), plain->form->Timer2.Enabled());
    EXPECT_EQ(built_anew->form->PixelsATick(), plain->form->PixelsATick());
  }
}

}  // namespace

namespace {

// See-through, the window draws nothing but the lines, their shadows and "OK": the
// background's pixels are clear, the face's and the shadow's opaque, their edges premultiplied
// by their cover; no frame.
TEST(frmVesk, SeeThroughTheBackgroundIsClearAndTheLinesOpaque) {
  Credits run("3\nAda Marsh\nBen Okafor\nChloe Lindqvist\n");
  run.offscreen.SetScreen(forms::Screen().WithSeeThrough(true));
  ASSERT_TRUE(run.loop.Start());
  EXPECT_EQ(run.offscreen.FrameWidth(), 446) << "no frame";
  run.RunToTick(200);
  int clear = 0, face = 0, shadow = 0, edge = 0;
  const image::Rect ok = run.form->Command1.Bounds();
  for (int y = 0; y < 270; ++y) {
    for (int x = 0; x < 446; ++x) {
      if (ok.Contains(x, y)) continue;
      const Pixel p = run.offscreen.FrameAt(x, y);
      const unsigned alpha = p >> 24;
      clear += p == 0;
      face += p == kYellow;
      shadow += p == kBlack;
      // Premultiplied: no channel above the alpha.
      if (alpha != 0 && alpha != 255) {
        ++edge;
        ASSERT_LE(std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}), alpha) << x << "," << y;
      }
    }
  }
  EXPECT_GT(clear, 446 * 270 / 2);
  EXPECT_GT(face, 100);
  EXPECT_GT(shadow, 50);
  EXPECT_GT(edge, 100);
  EXPECT_EQ(run.offscreen.FrameAt(ok.left + 5, ok.top + 5) >> 24, 0xFFu) << "OK stays opaque";
}

}  // namespace
