// Where a new window opens on the area it is given.
#include "forms/placement.h"

#include <gtest/gtest.h>

namespace {

TEST(PlaceWindow, CentresAndKeepsTheButtonCornerOnASmallArea) {
  const struct {
    const char* what;
    image::Rect area;
    int left, top;
  } cases[] = {
      {"centred", {0, 0, 1024, 768}, 286, 246},
      {"centred on a second monitor", {1024, 0, 1920, 1080}, 1024 + 734, 402},
      {"a work area below a panel", {0, 32, 1024, 736}, 286, 32 + 230},
      // 320 x 200: the window is wider and taller than the screen; its bottom-left corner,
      // where "OK" is, stays on it.
      {"a screen smaller both ways", {0, 0, 320, 200}, 0, 200 - 276},
      {"narrower only", {0, 0, 320, 768}, 0, 246},
      {"lower only", {0, 0, 1024, 200}, 286, 200 - 276},
      {"exactly the window's size", {10, 20, 452, 276}, 10, 20},
  };
  for (const auto& c : cases) {
    const image::Rect place = forms::PlaceWindow(c.area, 452, 276);
    EXPECT_EQ(place.left, c.left) << c.what;
    EXPECT_EQ(place.top, c.top) << c.what;
    EXPECT_EQ(place.width, 452) << c.what;
    EXPECT_EQ(place.height, 276) << c.what;
  }
}

}  // namespace
