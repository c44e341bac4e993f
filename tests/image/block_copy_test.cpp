/*
 * Holds CopyBlock to a per-pixel statement of clipping: a destination pixel changes only where
 * both the rectangle and the source cover it, and the returned rectangle must say the same.
 * Sources carry their own coordinates as pixel values, so a read from the wrong place shows up.
 * The last test checks what Image::Resize keeps and blanks.
 */
#include "image/block_copy.h"

#include <gtest/gtest.h>

#include "image/image.h"

namespace {

using image::Image;
using image::Pixel;

constexpr Pixel kDest = 0xFF000001;

// A source whose every pixel says where it came from.
Image NumberedSource(int width, int height) {
  Image image(width, height, 0);
  for (int y = 0; y < height; ++y) {
    // The column sits in the low 12 bits and the row above them: (3, 2) is 0xFF002003. Sides up to
    // 4096 keep the values distinct.
    for (int x = 0; x < width; ++x) image.Set(x, y, 0xFF000000 | Pixel(y << 12 | x));
  }
  return image;
}

struct ClipCase {
  const char* name;
  int x, y, width, height;  // destination rectangle
  // The source pixel that lands on (x, y). With -2, -1 the first pixel written is (2, 1).
  int src_x, src_y;
};

TEST(CopyBlock, CopiesExactlyTheVisiblePartOfTheRectangle) {
  const ClipCase cases[] = {
      {"inside", 2, 3, 4, 5, 0, 0},
      {"partly above", 1, -4, 6, 8, 0, 0},
      {"partly below", 1, 7, 6, 8, 0, 0},
      {"partly left", -3, 2, 6, 4, 0, 0},
      {"partly right", 8, 2, 6, 4, 0, 0},
      {"wholly above", 0, -20, 6, 8, 0, 0},
      {"wholly below", 0, 10, 6, 8, 0, 0},
      {"wholly left", -6, 0, 6, 8, 0, 0},
      {"covers all", -5, -5, 30, 30, 0, 0},
      {"source smaller than the rectangle", 0, 0, 12, 10, 0, 0},
      {"source offset", 0, 0, 4, 4, 3, 2},
      {"negative source offset", 0, 0, 4, 4, -2, -1},
      {"zero width", 0, 0, 0, 4, 0, 0},
      {"negative height", 0, 0, 4, -4, 0, 0},
      {"extreme", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 0},
  };
  const Image source = NumberedSource(7, 6);
  for (const ClipCase& c : cases) {
    Image dest(10, 10, kDest);
    const image::Rect written = image::CopyBlock(dest, c.x, c.y, c.width, c.height, source, c.src_x, c.src_y);
    int changed = 0;
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) {
        // In 64 bits, since x - INT32_MIN overflows an int in the "extreme" case.
        const std::int64_t sx = std::int64_t(x) - c.x + c.src_x, sy = std::int64_t(y) - c.y + c.src_y;
        const bool in_rect = std::int64_t(x) >= c.x && std::int64_t(x) < std::int64_t(c.x) + c.width &&
                             std::int64_t(y) >= c.y && std::int64_t(y) < std::int64_t(c.y) + c.height;
        const bool in_source = sx >= 0 && sy >= 0 && sx < source.Width() && sy < source.Height();
        const Pixel expected = in_rect && in_source ? source.At(int(sx), int(sy)) : kDest;
        ASSERT_EQ(dest.At(x, y), expected) << c.name << " at " << x << "," << y;
        changed += in_rect && in_source;
        EXPECT_EQ(written.Contains(x, y), in_rect && in_source) << c.name << " at " << x << "," << y;
      }
    }
    // For "covers all" the 7 x 6 source placed at -5, -5 reaches only 2 x 1 pixels; where nothing
    // is visible the area must be 0.
    EXPECT_EQ(changed, written.width * written.height) << c.name << ": what it says it wrote";
  }
}

TEST(CopyBlock, OverlappingCopyWithinOneImage) {
  Image image = NumberedSource(6, 6);
  const Image before = NumberedSource(6, 6);
  // Rows 2 and 3 are both written and read, as the source of rows 4 and 5, so copying top down
  // would repeat rows already overwritten.
  image::CopyBlock(image, 1, 2, 5, 4, image, 0, 0);  // down and right
  for (int y = 2; y < 6; ++y) {
    for (int x = 1; x < 6; ++x) ASSERT_EQ(image.At(x, y), before.At(x - 1, y - 2)) << x << "," << y;
  }
}

TEST(Image, GrowingKeepsRowsAndFillsNewOnesWithTheBackground) {
  Image image(3, 2, 0xFF111111);
  image.Set(2, 1, 0xFF222222);
  image.Resize(3, 600);  // across several row blocks
  EXPECT_EQ(image.At(2, 1), 0xFF222222u);
  EXPECT_EQ(image.At(0, 599), 0xFF111111u);
  image.Resize(3, 1);
  image.Resize(3, 2);
  EXPECT_EQ(image.At(2, 1), 0xFF111111u);  // a row cut off comes back blank
}

}  // namespace
