/*
 * Keeps a picture's rows in separately allocated blocks, so changing only the height preserves the
 * rows that remain.
 */
#include "platform/image.h"

#include <algorithm>
#include <cassert>

namespace platform {

// Swaps red and blue and sets alpha opaque: 0x000000FF becomes 0xFFFF0000.
Pixel PixelFromColour(Colour colour) {
  const Pixel red = colour & 0xFF;
  const Pixel green = (colour >> 8) & 0xFF;
  const Pixel blue = (colour >> 16) & 0xFF;
  return 0xFF000000 | red << 16 | green << 8 | blue;
}

Image::Image(int width, int height, Pixel background) : background_(background) {
  Resize(width, height);
}

void Image::Resize(int width, int height) {
  assert(width >= 0 && height >= 0 && "image sizes are never negative");
  // Old blocks have the wrong row length; zeroing height_ makes every row count as new below.
  if (width != width_) {
    blocks_.clear();
    width_ = width;
    height_ = 0;
  }
  const std::size_t blocks_needed = (std::size_t(height) + kBlockRows - 1) / kBlockRows;
  blocks_.resize(blocks_needed);
  for (auto& block : blocks_) {
    if (!block) block = std::make_unique<Pixel[]>(std::size_t(kBlockRows) * std::max(width_, 1));
  }
  const int old_height = height_;
  height_ = height;
  // Rows regained after shrinking are repainted too, even inside a kept block.
  if (height_ > old_height) FillRows(old_height, height_);
  Touch();
}

void Image::Fill(Pixel pixel) {
  // FillRows paints with background_, which must be restored for rows a later Resize adds.
  const Pixel saved = background_;
  background_ = pixel;
  FillRows(0, height_);
  background_ = saved;
  Touch();
}

void Image::FillRows(int from, int to) {
  for (int y = from; y < to; ++y) std::fill_n(Row(y), width_, background_);
}

}  // namespace platform
