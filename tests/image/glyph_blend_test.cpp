#include "image/glyph_blend.h"

#include <gtest/gtest.h>

namespace {

// The packed blend must give exactly the rounded per-channel mix, for every value.
TEST(BlendPixel, EqualsTheRoundedMixOfEveryChannel) {
  for (unsigned alpha = 0; alpha <= 255; ++alpha) {
    for (unsigned src = 0; src <= 255; ++src) {
      for (unsigned dst = 0; dst <= 255; ++dst) {
        const unsigned expected = (src * alpha + dst * (255 - alpha) + 127) / 255;
        // Each channel in turn carries the values; the others hold values that would show a carry.
        const image::Pixel colour = src << 24 | src << 16 | (255 - src) << 8 | src;
        const image::Pixel under = dst << 24 | dst << 16 | (255 - dst) << 8 | dst;
        const image::Pixel mixed = image::BlendPixel(under, colour, alpha);
        const unsigned green = ((255 - src) * alpha + (255 - dst) * (255 - alpha) + 127) / 255;
        ASSERT_EQ(mixed, expected << 24 | expected << 16 | green << 8 | expected)
            << "alpha " << alpha << " src " << src << " dst " << dst;
      }
    }
  }
}

}  // namespace
