// A persistent image (a picture box with AutoRedraw on) keeps a record and makes pixels only
// for rows that are read; every pixel read back must be what plain drawing leaves there.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "fixtures.h"
#include "forms/controls.h"
#include "forms/form.h"
#include "image/block_copy.h"
#include "support.h"

namespace {

using forms::PictureBox;
using image::Pixel;

forms::FormLayout Layout() {
  forms::FormLayout layout;
  layout.client_width = 200;
  layout.client_height = 100;
  layout.back_colour = 0x00603828;
  layout.font = {"Sans", false, 8.25f};
  return layout;
}

// The same drawing on a box of plain pixels and on a recorded one.
struct Pair {
  forms::Form form{Layout(), "/nonexistent"};
  PictureBox plain{form, image::Rect{0, 0, 150, 40}, {"Verdana", true, 12}};
  PictureBox recorded{form, image::Rect{0, 0, 150, 40}, {"Verdana", true, 12}};

  Pair() {
    form.SetScaleMode(forms::kScalePixels);  // a box's height is in its form's unit
    recorded.SetAutoRedraw(true);
    for (PictureBox* box : {&plain, &recorded}) box->SetScaleMode(forms::kScalePixels);
  }
  template <typename Step>
  void Both(Step step) {
    step(plain);
    step(recorded);
  }
  // Reads the recorded box bottom to top, so that bands are made, dropped and made again.
  void ExpectSame(const char* when) {
    ASSERT_EQ(plain.Picture().Height(), recorded.Picture().Height()) << when;
    for (int y = plain.Picture().Height() - 1; y >= 0; --y) {
      for (int x = 0; x < plain.Picture().Width(); ++x) {
        ASSERT_EQ(recorded.Picture().At(x, y), plain.Picture().At(x, y)) << when << " at " << x << "," << y;
      }
    }
  }
};

void PrintAt(PictureBox& box, float x, float y, image::Colour colour, const std::string& text) {
  box.SetCurrentX(x);
  box.SetCurrentY(y);
  box.SetForeColor(colour);
  box.Print(text);
}

TEST(DrawingRecord, EveryPixelReadIsThePixelDrawingLeaves) {
  Pair pair;
  pair.Both([](PictureBox& box) {
    box.SetBackColor(0x00203040);
    box.SetHeight(2000);
    for (int line = 0; line < 60; ++line) {  // overlapping copies across band edges
      const std::string text = "Line " + std::to_string(line) + " \xE5\xB1\xB1\xE7\x94\xB0 \xD8\xB9\xD9\x84\xD9\x8A";
      for (int step = 0; step < 4; ++step) {
        PrintAt(box, float(20 + step), float(line * 33 + step), step < 3 ? 0x000000 : 0x00FFFF, text);
      }
    }
    PrintAt(box, -30, 1990, 0x00FF00, "cut at the bottom and on the left");
    PrintAt(box, 10, 2500, 0x00FF00, "below the box: drawn into nothing");
  });
  pair.ExpectSame("drawn");

  // Shrinking forgets what it cuts off; growing again brings back background only.
  pair.Both([](PictureBox& box) {
    box.SetHeight(1000);
    box.SetHeight(1500);
    PrintAt(box, 5, 995, 0xFFFFFF, "across the old bottom");
  });
  pair.ExpectSame("cut and grown");

  // A block copy reads the recorded box; a new background forgets everything.
  image::Image window(150, 300, 0xFF000000), expected(150, 300, 0xFF000000);
  image::CopyBlock(window, 0, -700, 150, 1500, pair.recorded.Picture(), 0, 0);
  image::CopyBlock(expected, 0, -700, 150, 1500, pair.plain.Picture(), 0, 0);
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 150; ++x) ASSERT_EQ(window.At(x, y), expected.At(x, y)) << x << "," << y;
  }
  pair.Both([](PictureBox& box) { box.SetBackColor(0x00102030); });
  pair.ExpectSame("cleared");
}

TEST(DrawingRecord, HoldsPixelsOnlyForTheBandsInReach) {
  Pair pair;
  pair.recorded.SetHeight(1000000);
  for (int line = 0; line < 20000; ++line) PrintAt(pair.recorded, 10, float(line * 50), 0x00FFFF, "A line");
  const std::size_t after_drawing = pair.recorded.Picture().BytesHeld();
  image::Image window(150, 270, 0xFF000000);
  for (int top = 0; top < 100000; top += 7) {
    image::CopyBlock(window, 0, -top, 150, 1000000, pair.recorded.Picture(), 0, 0);
  }
  // 20,000 operations and a handful of bands: far below the 600 MB of plain pixels.
  EXPECT_LT(pair.recorded.Picture().BytesHeld(), after_drawing + (1u << 20));
  EXPECT_LT(pair.recorded.Picture().BytesHeld(), 4u << 20);
}

// Rows copied into a recorded box are pixels no operation draws: they are kept, and read back
// as they were written, text drawn over them later included.
TEST(DrawingRecord, WrittenBandsKeepTheirPixels) {
  image::Image stamp(150, 64, 0xFF203040);
  for (int y = 10; y < 20; ++y) {
    for (int x = 5; x < 40; ++x) stamp.Set(x, y, 0xFF000000 | Pixel(y << 16 | x));
  }
  Pair pair;
  pair.Both([&](PictureBox& box) {
    box.SetHeight(20000);
    for (int top = 0; top < 20000; top += 64) {
      image::CopyBlock(box.WritablePicture(), 0, top, 150, 64, stamp, 0, 0);
    }
    PrintAt(box, 10, 12000, 0x00FFFF, "Over the copies");
  });
  pair.ExpectSame("copied into every row, then drawn over");
}

}  // namespace

namespace {

// Credits lines as the credits window draws them: centred, three black copies stepping down
// and right under a yellow face, a line height and 3 pixels apart, the box grown for each.
// With X a float, each line is measured as it is drawn; with a DeferredFloat, the pen waits on the
// width, and a recording box measures the line only when it draws a band of it.
template <typename X = float>
void DrawCredits(PictureBox& box, const std::vector<std::string>& lines) {
  box.SetBackColor(0x00603828);
  box.SetHeight(float(lines.size()) * box.TextHeight("Test Height") + 200);
  for (const std::string& text : lines) {
    const float needed = box.CurrentY() + 3 + box.TextHeight(text) + 1;
    if (needed > box.ScaleHeight()) box.SetHeight(needed);
    // The width as a float at once: eager drawing computes in plain floats throughout.
    const auto width = [&]() -> X {
      if constexpr (std::is_same_v<X, float>) return float(box.TextWidth(text));
      return box.TextWidth(text);
    };
    X x = box.ScaleWidth() / 2 - width() / 2;
    float y = box.CurrentY();
    box.SetForeColor(0x000000);
    for (int step = 0; step < 3; ++step) {
      box.SetCurrentX(x);
      box.SetCurrentY(y++);
      box.Print(text);
      x = x + 1;
    }
    box.SetCurrentX(x);
    box.SetCurrentY(y);
    box.SetForeColor(0x00FFFF);
    box.Print(text);
  }
}

TEST(DrawingRecord, ACanvasOfCreditsReadsOutAsTheEagerDrawing) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
  };
  std::vector<std::string> many;
  for (int i = 1; i <= 120; ++i) many.push_back("Credits line number " + std::to_string(i));  // grows the box
  const Case cases[] = {
      {"empty", {}},
      {"sample", {"The Credits", "", "Written and drawn by", "The Small Team", "  Ada Marsh  "}},
      {"a million characters", {std::string(1000000, 'W'), "After"}},
      {"grows", many},
      {"international",
       {"\xE5\xB1\xB1\xE7\x94\xB0 \xE5\xA4\xAA\xE9\x83\x8E", "\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF (m.ali)",
        "\xE0\xA4\xB0\xE0\xA4\xBE\xE0\xA4\xB9\xE0\xA5\x81\xE0\xA4\xB2", "Nguy\xE1\xBB\x85n", "\xF0\x9F\x8E\x89"}},
  };
  for (const Case& c : cases) {
    Pair pair;
    pair.Both([&](PictureBox& box) { DrawCredits(box, c.lines); });
    pair.ExpectSame(c.name);
  }
}

// The lines' widths measured only as their bands are drawn, read out bottom to top: the same
// pixels as measuring each as it is drawn. Lines of up to 512 bytes wait, lines far wider than
// the box among them; longer ones are measured as they are printed, also past 2^24 pixels,
// where adding 1 to a single-precision x no longer moves it.
TEST(DrawingRecord, LinesMeasuredWhenDrawnReadOutAsTheEagerDrawing) {
  std::vector<std::string> international;
  std::istringstream fixture(fixtures::kInternational);
  for (std::string line; std::getline(fixture, line);) international.push_back(line);
  std::vector<std::string> wide = {std::string(500, 'M'), "between", std::string(40, 'W') + " \t tab",
                                   std::string(3000, 'M'), "  Ada Marsh  "};
  std::string huge;
  // Under Wine, whose DirectWrite takes seconds a megabyte, only far wider than the box.
  const std::size_t huge_bytes = testing_support::UnderWine() ? 300'000 : 5'000'000;
  for (int i = 0; huge.size() < huge_bytes; ++i) huge += "Name " + std::to_string(i) + ", ";
  const std::vector<std::string> cases[] = {international, wide, {huge, "after"}};
  for (const auto& lines : cases) {
    Pair pair;
    DrawCredits<float>(pair.plain, lines);
    DrawCredits<text::DeferredFloat>(pair.recorded, lines);
    pair.ExpectSame(lines.front().substr(0, 20).c_str());
  }
}

}  // namespace

namespace {

// A text printed again by the same width goes on with the record's last run only while
// nothing between the two prints changed what the first one draws: not a band drawn in
// between, nor the box cut shorter and grown back (the first print stays cut, the second is
// whole).
TEST(DrawingRecord, ATextPrintedAgainByItsWidthAfterAChangeReadsOutAsTheEagerDrawing) {
  const std::string text = "Printed again \xE5\xB1\xB1\xE7\x94\xB0";
  Pair pair;
  auto print = [&](PictureBox& box, float y, image::Colour colour, bool by_width) {
    box.SetCurrentY(y);
    box.SetForeColor(colour);
    if (by_width) {
      box.SetCurrentX(box.ScaleWidth() / 2 - box.TextWidth(text) / 2);
    } else {
      box.SetCurrentX(box.ScaleWidth() / 2 - float(box.TextWidth(text)) / 2);
    }
    box.Print(text);
  };
  auto both = [&](float y, image::Colour colour) {
    print(pair.plain, y, colour, false);
    print(pair.recorded, y, colour, true);
  };
  pair.Both([](PictureBox& box) { box.SetBackColor(0x00603828); });
  both(4, 0x000000);
  both(5, 0x000000);
  pair.ExpectSame("printed twice");
  both(6, 0x00FFFF);  // into the bands just drawn
  pair.ExpectSame("again after a read");
  pair.Both([](PictureBox& box) { box.SetBackColor(0x00603828); });
  both(14, 0x000000);
  pair.Both([](PictureBox& box) { box.SetHeight(20); });
  pair.Both([](PictureBox& box) { box.SetHeight(40); });
  both(15, 0x00FFFF);
  pair.ExpectSame("again after the box was cut and grown back");
}

}  // namespace
