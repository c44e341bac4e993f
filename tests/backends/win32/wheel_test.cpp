#include "backends/win32/wheel.h"

#include <gtest/gtest.h>

namespace backends::win32 {
namespace {

struct Turn {
  int delta;
  unsigned lines_a_notch;
  int lines;  // the move made, 0 for none
  bool pages = false;
};

// Parts of a notch add up to one; a page scroll moves pages; a setting of billions of lines
// moves as far as an int goes, the same way, never the other way round.
TEST(WheelTurns, PartsOfANotchAddUpAndLargeSettingsStayInRange) {
  const struct {
    const char* what;
    std::vector<Turn> turns;
  } cases[] = {
      {"a notch towards the user, 3 lines", {{-120, 3, 3}}},
      {"a notch away", {{120, 3, -3}}},
      {"four quarter notches of a touchpad", {{-30, 3, 0}, {-30, 3, 0}, {-30, 3, 0}, {-30, 3, 3}}},
      {"two halves, then a half back", {{-60, 3, 0}, {-60, 3, 3}, {60, 3, 0}}},
      {"a notch and a half, then a half", {{-180, 3, 3}, {-60, 3, 3}}},
      {"one screen at a time", {{-120, WheelTurns::kPageScroll, 1, true}, {240, WheelTurns::kPageScroll, -2, true}}},
      {"INT_MAX lines, as a new Wine process reads them",
       {{-120, INT_MAX, INT_MAX}, {-240, INT_MAX, INT_MAX}, {240, INT_MAX, -INT_MAX}}},
  };
  for (const auto& c : cases) {
    backends::win32::WheelTurns wheel;
    for (const Turn& turn : c.turns) {
      const std::optional<forms::InputEvent> moved = wheel.Turned(turn.delta, turn.lines_a_notch);
      if (turn.lines == 0) {
        EXPECT_FALSE(moved.has_value()) << c.what;
        continue;
      }
      ASSERT_TRUE(moved.has_value()) << c.what;
      EXPECT_EQ(moved->lines, turn.lines) << c.what;
      EXPECT_EQ(moved->pages, turn.pages) << c.what;
    }
  }
}

}  // namespace
}  // namespace backends::win32
