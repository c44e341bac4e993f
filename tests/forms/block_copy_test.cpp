#include "forms/block_copy.h"

#include <gtest/gtest.h>

#include <vector>

#include "forms/surface.h"

namespace {

forms::Surface MakeSurface(image::Colour colour) {
  return forms::Surface(10, 10, colour, text::FontRequest{"Sans", false, 8.25f}, forms::Screen());
}

// Only SRCCOPY: any other raster operation, or a missing handle, is refused and copies nothing.
TEST(BitBlt, RefusesOtherRasterOperations) {
  forms::Surface dest = MakeSurface(0x000001), source = MakeSurface(0x000002);
  const image::Pixel before = dest.Picture().At(1, 1);
  EXPECT_EQ(forms::BitBlt(dest.hDC(), 0, 0, 4, 4, source.hDC(), 0, 0, 0x00EE0086 /* SRCPAINT */), 0);
  EXPECT_EQ(dest.Picture().At(1, 1), before);
  EXPECT_EQ(forms::BitBlt(nullptr, 0, 0, 4, 4, source.hDC(), 0, 0, forms::SRCCOPY), 0);
  EXPECT_EQ(dest.LastCopiedIn().source, nullptr);
}

// Where a copy from another surface landed, clipped, and from where in its source: above the
// top, the rows that show start that far down the source. Cleared with the surface.
TEST(BitBlt, SaysWhereTheLastCopyFromAnotherSurfaceLanded) {
  forms::Surface dest = MakeSurface(0x000001), source = MakeSurface(0x000002);
  EXPECT_EQ(forms::BitBlt(dest.hDC(), 2, -3, 6, 8, source.hDC(), 1, 0, forms::SRCCOPY), 1);
  const forms::Surface::CopiedIn& copy = dest.LastCopiedIn();
  EXPECT_EQ(copy.source, &source);
  EXPECT_EQ((std::vector<int>{copy.to.left, copy.to.top, copy.to.width, copy.to.height}),
            (std::vector<int>{2, 0, 6, 5}));
  EXPECT_EQ(copy.source_left, 1);
  EXPECT_EQ(copy.source_top, 3);
  forms::BitBlt(dest.hDC(), 0, 0, 4, 4, dest.hDC(), 1, 1, forms::SRCCOPY);  // within itself: no news
  EXPECT_EQ(dest.LastCopiedIn().source, &source);
  dest.Cls();
  EXPECT_EQ(dest.LastCopiedIn().source, nullptr);
}

}  // namespace
