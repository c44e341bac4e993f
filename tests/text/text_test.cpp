// Text beyond Latin, on pixels: every line is compared with another rendering of the same
// characters, never with a picture of one font build. Needs the Noto fonts (the test command
// installs them).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "forms/surface.h"
#include "image/glyph_blend.h"
#include "support.h"
#include "text/font.h"

namespace {

using text::Font;
using text::GlyphMask;

std::shared_ptr<const Font> Canvas() { return Font::Open({"Verdana", true, 12}, 96); }
GlyphMask Mask(const std::string& text) { return Canvas()->Render(text, 0, 4000); }

bool Same(const GlyphMask& a, const GlyphMask& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height && a.alpha == b.alpha;
}

// Whether `part` appears, pixel for pixel and on the same baseline, inside `whole`.
bool Contains(const GlyphMask& whole, const GlyphMask& part) {
  const int dy = part.top - whole.top;
  if (dy < 0 || dy + part.height > whole.height) return false;
  for (int dx = 0; dx + part.width <= whole.width; ++dx) {
    bool all = true;
    for (int y = 0; y < part.height && all; ++y) {
      all = std::equal(part.alpha.begin() + y * part.width, part.alpha.begin() + (y + 1) * part.width,
                       whole.alpha.begin() + (y + dy) * whole.width + dx);
    }
    if (all) return true;
  }
  return false;
}

// The same characters in reverse order of code points.
std::u32string Reversed(std::u32string text) {
  std::reverse(text.begin(), text.end());
  return text;
}

std::string Utf8(const std::u32string& text) {
  std::string out;
  for (const char32_t cp : text) base::AppendUtf8(out, cp);
  return out;
}

TEST(Text, EveryScriptOfARealCreditsListHasItsGlyphs) {
  const std::u32string lines[] = {U"山田 太郎 やまだ カタカナ",
                                  U"王小明 张伟",
                                  U"김민준 이서연",
                                  U"राहुल शर्मा",
                                  U"สมชาย ใจดี",
                                  U"ខ្មែរ",
                                  U"Արամ Գևորգյան",
                                  U"ნინო",
                                  U"Ελένη Παπαδοπούλου",
                                  U"Nguyễn Thị Minh Khai",
                                  U"தமிழ்",
                                  U"😀🎉🚀"};
  for (const std::u32string& line : lines) {
    // Wine's DirectWrite falls back to no face for Khmer, and cannot read colour emoji.
    if (testing_support::UnderWine() && (line == U"ខ្មែរ" || line == U"😀🎉🚀")) continue;
    const std::string text = Utf8(line);
    EXPECT_EQ(Canvas()->MissingGlyphs(text), 0) << text;
    EXPECT_FALSE(Same(Mask(text), Mask(Utf8(Reversed(line))))) << text;
    EXPECT_GT(Mask(text).width, 10) << text;
  }
  const std::string none = "\xF4\x8F\xBF\xBD";  // U+10FFFD: no face has it
  const int one = Canvas()->MissingGlyphs(none);
  EXPECT_GT(one, 0);
  // A long line, laid out in pieces, counts each of its missing glyphs once.
  const std::string names = Utf8(U"Ada Marsh, Ben Okafor, 漢字 ");
  std::string line;
  for (int i = 0; i < 200; ++i) line += names + (i % 50 == 0 ? none : "");
  ASSERT_GT(line.size(), text::Font::kShapedBytes);
  EXPECT_EQ(Canvas()->MissingGlyphs(line), 4 * one);
}

TEST(Text, ArabicLettersJoin) {
  const std::string joined = Utf8(U"محمد");
  const std::string apart = Utf8(U"م\u200Cح\u200Cم\u200Cد");  // zero-width non-joiners
  EXPECT_FALSE(Same(Mask(joined), Mask(apart)));
  EXPECT_EQ(Canvas()->MissingGlyphs(joined), 0);
}

TEST(Text, HebrewRunsRightToLeft) {
  // Drawn right to left, a word looks like its letters reversed and forced left to right.
  if (testing_support::UnderWine()) GTEST_SKIP() << "Wine's DirectWrite ignores the left-to-right override";
  EXPECT_TRUE(Same(Mask(Utf8(U"שלום")), Mask(Utf8(U"\u202Dםולש\u202C"))));
  EXPECT_FALSE(Same(Mask(Utf8(U"שלום")), Mask(Utf8(U"\u202Dשלום\u202C"))));
}

// Where `part` lies inside `whole`, pixel for pixel, from whole's left; -1 where it does not.
int FindIn(const GlyphMask& whole, const GlyphMask& part) {
  const int dy = part.top - whole.top;
  if (dy < 0 || dy + part.height > whole.height) return -1;
  for (int dx = 0; dx + part.width <= whole.width; ++dx) {
    bool all = true;
    for (int y = 0; y < part.height && all; ++y) {
      for (int x = 0; x < part.width && all; ++x) {
        all = whole.alpha[std::size_t(y + dy) * whole.width + dx + x] == part.alpha[std::size_t(y) * part.width + x];
      }
    }
    if (all) return dx;
  }
  return -1;
}

// The first word of a Hebrew or Arabic line is its rightmost, and the second stands left of it.
TEST(Text, ARightToLeftLineReadsFromItsRightEdge) {
  const std::u32string lines[][2] = {{U"שרה", U"לוי"}, {U"أحمد", U"علي"}};
  for (const auto& words : lines) {
    const GlyphMask line = Mask(Utf8(words[0] + U" " + words[1]));
    const int first = FindIn(line, Mask(Utf8(words[0])));
    const int second = FindIn(line, Mask(Utf8(words[1])));
    EXPECT_GT(first, line.width / 3) << Utf8(words[0]);
    EXPECT_GE(second, 0) << Utf8(words[1]);
    EXPECT_LT(second, first) << Utf8(words[0]);
  }
}

TEST(Text, ALatinHandleInAnArabicLineKeepsItsOrderAndItsBrackets) {
  const GlyphMask line = Mask(Utf8(U"أحمد علي (ahmed)"));
  EXPECT_TRUE(Contains(line, Mask("(ahmed)")));
  EXPECT_FALSE(Contains(line, Mask(")ahmed(")));
  EXPECT_FALSE(Contains(line, Mask("(demha)")));
}

TEST(Text, DirectionMarksAreHonouredAndNeverDrawn) {
  EXPECT_TRUE(Same(Mask(Utf8(U"Ada\u200E")), Mask("Ada")));
  EXPECT_TRUE(Same(Mask(Utf8(U"\u2066Ada\u2069")), Mask("Ada")));
  EXPECT_EQ(Canvas()->Width(Utf8(U"\u200FAda")), Canvas()->Width("Ada"));
}

TEST(Text, ATabGoesToTheNextStopOfEightBlanks) {
  const auto font = Canvas();
  const int stop = 8 * font->Width(" ");
  EXPECT_EQ(font->Width("\tB"), stop + font->Width("B"));
  EXPECT_EQ(font->Width("A\tB"), stop + font->Width("B"));
  EXPECT_EQ(font->Width(std::string(9, ' ') + "\tB"), 2 * stop + font->Width("B"));
  const GlyphMask b = Mask("B"), tabbed = Mask("\tB");
  EXPECT_EQ(tabbed.left, stop + b.left);
  EXPECT_EQ(tabbed.alpha, b.alpha);
}

// In a line too long to lay out whole a tab still goes to the stop after all before it.
TEST(Text, ATabInALongLineGoesToTheStopAfterAllBeforeIt) {
  const auto font = Canvas();
  const std::int64_t stop = 8 * font->Width(" ");
  const std::string head(700, 'x');
  ASSERT_GT(head.size(), Font::kShapedBytes);
  const std::int64_t expected = (font->Width(head) / stop + 1) * stop + font->Width("B");
  EXPECT_NEAR(double(font->Width(head + "\tB")), double(expected), 2.0);
}

// Widths and places along a line go past 2^31 pixels: a line 2.3 billion pixels wide measures
// so, and its last letter is drawn where the pen puts its right end.
TEST(Text, WidthsAndPlacesGoPastThirtyTwoBits) {
  const auto huge = Font::Open({"Verdana", true, 1000}, 96);
  const std::int64_t w = huge->Width("WW") / 2;
  const std::int64_t count = (std::int64_t(1) << 31) / w + 1000;
  const std::string line(std::size_t(count), 'W');
  const std::int64_t width = huge->Width(line);
  EXPECT_GT(width, std::int64_t(INT32_MAX));
  EXPECT_NEAR(double(width), double(count * w), double(count) / 512 + 2);
  // The ink of the last letter ends where it ends in a short line with the same right end.
  const GlyphMask end = huge->Render(line, 400 - width, 433);
  const GlyphMask pair = huge->Render("WW", 400 - huge->Width("WW"), 433);
  ASSERT_GT(end.width, 0);
  EXPECT_NEAR(double(400 - width + end.left + end.width), double(400 - huge->Width("WW") + pair.left + pair.width), 2);
}

TEST(Text, OtherControlCharactersDrawNothingAndTakeNoRoom) {
  const std::string controls[] = {std::string("Ab\x7F"
                                              "cd"),
                                  std::string("Ab\x01\x1B"
                                              "cd"),
                                  std::string("Ab\0cd", 5),
                                  std::string("Ab\xC2\x85"
                                              "cd"),
                                  std::string("Ab\r\x0B"
                                              "cd"),
                                  std::string("Ab\xE2\x80\xA8"  // U+2028, a line separator
                                              "cd"),
                                  std::string("Ab\xE2\x80\xA9"  // U+2029, a paragraph separator
                                              "cd")};
  for (const std::string& text : controls) {
    EXPECT_TRUE(Same(Mask(text), Mask("Abcd"))) << text.size();
    EXPECT_EQ(Canvas()->Width(text), Canvas()->Width("Abcd"));
    EXPECT_EQ(Canvas()->MissingGlyphs(text), 0);
  }
}

TEST(Text, ATallerFallbackFaceChangesNeitherTheLineHeightNorTheBaseline) {
  const auto font = Canvas();
  EXPECT_EQ(font->Height(Utf8(U"漢字 देवनागरी ภาษาไทย")), font->Height("Test Height"));
  // "A" sits where it sits alone, whatever else the line holds.
  EXPECT_TRUE(Contains(Mask(Utf8(U"A 漢字")), Mask("A")));
}

// A colour emoji: in its colours on the face, a black silhouette as a shadow copy.
TEST(Text, AColourEmojiKeepsItsColoursOnTheFaceAndItsCopiesAreItsSilhouette) {
  if (testing_support::UnderWine()) GTEST_SKIP() << "Wine cannot read the colour emoji font's bitmap tables";
  const image::Colour back = 0x00603828;
  const image::Pixel back_pixel = image::PixelFromColour(back);
  auto print = [&](image::Colour colour) {
    forms::Surface surface(80, 40, back, {"Verdana", true, 12}, forms::Screen());
    surface.SetScaleMode(forms::kScalePixels);
    surface.SetForeColor(colour);
    surface.Print(Utf8(U"🍎"));
    std::vector<image::Pixel> pixels;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 80; ++x) pixels.push_back(surface.Picture().At(x, y));
    }
    return pixels;
  };
  const auto face = print(0x00FFFF), shadow = print(0x000000);
  int coloured = 0, shadowed = 0;
  for (std::size_t i = 0; i < face.size(); ++i) {
    const image::Pixel p = face[i];
    if (p != back_pixel && p != 0xFFFFFF00) ++coloured;  // neither background nor the yellow face colour
    const image::Pixel s = shadow[i];
    if (s == 0xFF000000) ++shadowed;
    // A silhouette is the background blended with black: no channel rises above it.
    EXPECT_LE(s & 0xFF, back_pixel & 0xFF);
    EXPECT_LE((s >> 8) & 0xFF, (back_pixel >> 8) & 0xFF);
    EXPECT_LE((s >> 16) & 0xFF, (back_pixel >> 16) & 0xFF);
  }
  EXPECT_GT(coloured, 50);
  EXPECT_GT(shadowed, 50);
}

// As the program starts, a window's captions are laid out on one thread while its canvas
// loads on another, which measures and cuts any line too long to lay out whole: two threads
// on the font libraries at once, each getting what it would alone.
TEST(Text, TwoThreadsLayTextOutAtOnce) {
  std::string long_line;
  while (long_line.size() < 3000) long_line += "\xE5\xB1\xB1\xE7\x94\xB0 Ada \xD8\xB9\xD9\x84\xD9\x8A ";
  const text::FontRequest fonts[] = {{"Sans", false, 10.5f}, {"Verdana", true, 13.5f}};
  const std::string texts[] = {"OK", long_line};
  const auto run = [&](int which) {
    const auto font = Font::Open(fonts[which], 96);
    std::vector<GlyphMask> masks;
    for (int i = 0; i < 20; ++i) {
      const std::string text = texts[which] + std::to_string(i);
      masks.push_back(font->Render(text, 0, 2000));
      masks.back().left += font->Width(text);
    }
    return masks;
  };
  auto beside = std::async(std::launch::async, run, 0);
  const std::vector<GlyphMask> second = run(1);
  const std::vector<GlyphMask> first = beside.get();
  for (int which = 0; which < 2; ++which) {
    const std::vector<GlyphMask>& got = which == 0 ? first : second;
    const std::vector<GlyphMask> alone = run(which);
    ASSERT_EQ(got.size(), alone.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(Same(got[i], alone[i])) << fonts[which].family << " " << i;
  }
}

}  // namespace
