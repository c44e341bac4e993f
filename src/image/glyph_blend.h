// Blending glyph coverage onto rows of pixels in one colour: shared by surfaces and by the
// window's own controls.
#pragma once

#include <algorithm>
#include <cstdint>

#include "image/image.h"
#include "text/font.h"

namespace image {

// colour × alpha + under × (255 − alpha), divided by 255 and rounded, for each channel, the
// pixel's alpha too: over an opaque image it stays opaque, and over a clear one (a window
// the desktop shows through) the result is the colour premultiplied by its coverage, which
// is what a compositor takes. Red and blue are worked side by side in one word, alpha and
// green in another: a channel's sum stays below 65536, so the lanes never carry into each
// other, and (t + (t >> 8)) >> 8 with t = x + 128 is x / 255 rounded, exactly, over that range.
inline Pixel BlendPixel(Pixel under, Pixel colour, unsigned alpha) {
  const std::uint32_t inverse = 255 - alpha;
  std::uint32_t rb = (colour & 0x00FF00FF) * alpha + (under & 0x00FF00FF) * inverse + 0x00800080;
  std::uint32_t ag = ((colour >> 8) & 0x00FF00FF) * alpha + ((under >> 8) & 0x00FF00FF) * inverse + 0x00800080;
  rb = ((rb + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
  ag = ((ag + ((ag >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
  return rb | ag << 8;
}

// A premultiplied colour pixel over `under`, alpha and all.
inline Pixel OverPixel(Pixel under, std::uint32_t premultiplied) {
  const std::uint32_t inverse = 255 - (premultiplied >> 24);
  std::uint32_t rb = (under & 0x00FF00FF) * inverse + 0x00800080;
  std::uint32_t ag = ((under >> 8) & 0x00FF00FF) * inverse + 0x00800080;
  rb = ((rb + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
  ag = ((ag + ((ag >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
  return premultiplied + (rb | ag << 8);
}

// Draws `mask` with its pen at (pen_x, pen_y) onto a width x height area whose rows
// row_at(y) gives; pixels no glyph covers are left alone. Colour glyphs keep their own
// colours, except in black: black text is how a shadow is drawn, and a shadow is a
// silhouette.
template <typename RowAt>
void BlendMask(const text::GlyphMask& mask, std::int64_t pen_x, int pen_y, Pixel colour, int width, int height,
               RowAt row_at) {
  // Far along a long line both are huge; where they meet is near the area, or nothing is drawn.
  const std::int64_t far_left = pen_x + mask.left;
  if (far_left >= width || far_left + mask.width <= 0) return;
  const int left = int(far_left);
  const int top = pen_y + mask.top;
  const int x_from = std::max(0, -left);
  const int x_to = std::min(mask.width, width - left);
  const int y_from = std::max(0, -top);
  const int y_to = std::min(mask.height, height - top);
  const bool own_colours = !mask.colour.empty() && (colour & 0x00FFFFFF) != 0;
  for (int my = y_from; my < y_to; ++my) {
    Pixel* row = row_at(top + my) + left;
    const std::uint8_t* coverage = mask.alpha.data() + std::size_t(my) * mask.width;
    const std::uint32_t* colours = own_colours ? mask.colour.data() + std::size_t(my) * mask.width : nullptr;
    for (int mx = x_from; mx < x_to; ++mx) {
      const unsigned a = coverage[mx];
      if (colours != nullptr && colours[mx] != 0) {
        row[mx] = OverPixel(row[mx], colours[mx]);
      } else if (a == 255) {
        row[mx] = colour;
      } else if (a != 0) {
        row[mx] = BlendPixel(row[mx], colour, a);
      }
    }
  }
}

}  // namespace image
