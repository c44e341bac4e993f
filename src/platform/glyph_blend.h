// Blending glyph coverage onto rows of pixels in one colour: shared by surfaces and by the
// window's own controls.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/font.h"
#include "platform/image.h"

namespace platform {

inline Pixel BlendPixel(Pixel under, Pixel colour, unsigned alpha) {
  Pixel blended = 0xFF000000;
  for (int shift = 0; shift < 24; shift += 8) {
    const unsigned src = (colour >> shift) & 0xFF;
    const unsigned dst = (under >> shift) & 0xFF;
    blended |= ((src * alpha + dst * (255 - alpha) + 127) / 255) << shift;
  }
  return blended;
}

// Draws `mask` with its pen at (pen_x, pen_y) onto a width x height area whose rows
// row_at(y) gives; pixels no glyph covers are left alone.
template <typename RowAt>
void BlendMask(const GlyphMask& mask, int pen_x, int pen_y, Pixel colour, int width, int height, RowAt row_at) {
  const int left = pen_x + mask.left;
  const int x_from = std::max(0, -left);
  const int x_to = std::min(mask.width, width - left);
  const int y_from = std::max(0, -pen_y);
  const int y_to = std::min(mask.height, height - pen_y);
  for (int my = y_from; my < y_to; ++my) {
    Pixel* row = row_at(pen_y + my) + left;
    const std::uint8_t* coverage = mask.alpha.data() + std::size_t(my) * mask.width;
    for (int mx = x_from; mx < x_to; ++mx) {
      const unsigned a = coverage[mx];
      if (a == 255) {
        row[mx] = colour;
      } else if (a != 0) {
        row[mx] = BlendPixel(row[mx], colour, a);
      }
    }
  }
}

}  // namespace platform
