// The XPM reader: the icon's plain form reads pixel for pixel, and every other input is a
// Failure, never an exception of the standard library or a read past the lines given.
#include "image/xpm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/failure.h"
#include "credits_window/icon.h"

namespace {

using Lines = std::vector<const char*>;

TEST(ImageFromXpm, ReadsColoursAndTransparency) {
  // The header gives width, height, number of colours and characters per key; the colour lines
  // follow, then one line per row.
  const Lines xpm = {"3 2 2 1", ". c None", "# c #12abEF", "#.#", ".#."};
  const image::Image image = image::ImageFromXpm(xpm);
  ASSERT_EQ(image.Width(), 3);
  ASSERT_EQ(image.Height(), 2);
  EXPECT_EQ(image.At(0, 0), 0xFF12ABEFu);
  // None reads as 0 in every channel, alpha included, not as opaque black.
  EXPECT_EQ(image.At(1, 0), 0x00000000u);
  EXPECT_EQ(image.At(1, 1), 0xFF12ABEFu);
  // Two characters a key.
  const Lines wide = {"2 1 2 2", "aa c #000000", "bb c #FFFFFF", "aabb"};
  // Pixel 1 starts at character 2 of the row, so "aabb" gives it the key bb.
  EXPECT_EQ(image::ImageFromXpm(wide).At(1, 0), 0xFFFFFFFFu);
  // The program's own icon.
  const image::Image icon = image::ImageFromXpm(credits_window::kIconXpm);
  EXPECT_EQ(icon.Width(), 32);
  EXPECT_EQ(icon.Height(), 32);
}

// Each case bends one rule of an otherwise tiny image. A height of 3 calls for five lines (header,
// colour, three rows) where three are given, so the counts must be checked against the lines
// before they are followed.
TEST(ImageFromXpm, EveryOtherInputIsAFailure) {
  const struct {
    const char* name;
    Lines xpm;
  } cases[] = {
      {"no lines", {}},
      {"a header of three sizes", {"1 1 1", ". c None", "."}},
      {"a header with more", {"1 1 1 1 x", ". c None", "."}},
      {"a zero size", {"0 1 1 1", ". c None"}},
      {"a lying height", {"1 3 1 1", ". c None", "."}},
      {"a lying colour count", {"1 1 4 1", ". c None", "."}},
      {"a short colour line", {"1 1 1 1", ".", "."}},
      {"a colour line of another kind", {"1 1 1 1", ". m #000000", "."}},
      {"a named colour", {"1 1 1 1", ". c red", "."}},
      {"a colour of bad digits", {"1 1 1 1", ". c #zzzzzz", "."}},
      {"a short colour value", {"1 1 1 1", ". c #fff", "."}},
      {"a key defined twice", {"1 1 2 1", ". c None", ". c #000000", "."}},
      {"a short row", {"2 1 1 1", ". c None", "."}},
      {"a long row", {"1 1 1 1", ". c None", ".."}},
      {"an undefined key", {"1 1 1 1", ". c None", "#"}},
      {"a missing line", {"1 1 1 1", ". c None", nullptr}},
      {"a huge size", {"100000 1 1 1", ". c None", "."}},
  };
  for (const auto& c : cases) {
    try {
      image::ImageFromXpm(c.xpm);
      // Reached only when the reader returned an image instead of throwing; the loop goes on to
      // the remaining cases.
      ADD_FAILURE() << c.name << ": read";
    } catch (const base::Failure& failure) {
      // rfind from position 0 can match only at the start, so this checks the message's prefix and
      // leaves the detail after it free.
      EXPECT_EQ(std::string(failure.what()).rfind("the icon image is not a valid XPM image: ", 0), 0u) << c.name;
    } catch (const std::exception& other) {
      // A standard library exception, such as one from an unchecked number or index, is reported
      // under its case's name instead of ending the test.
      ADD_FAILURE() << c.name << ": " << other.what();
    }
  }
}

}  // namespace
