#include "image/block_copy.h"

#include <algorithm>
#include <cstring>

#include "image/image.h"
#include "image/retained_image.h"

namespace image {

namespace {

// One axis of the clip: shrinks [dest, dest + length) and its source start so that both lie
// inside their images. Worked in 64 bits: the 32-bit arguments may be anything.
bool ClipAxis(std::int64_t& dest, std::int64_t& src, std::int64_t& length, std::int64_t dest_size,
              std::int64_t src_size) {
  const std::int64_t shift = std::max({std::int64_t{0}, -dest, -src});
  dest += shift;
  src += shift;
  length -= shift;
  length = std::min({length, dest_size - dest, src_size - src});
  return length > 0;
}

}  // namespace

Rect CopyBlock(Image& dest, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
               const Image& source, std::int32_t source_x, std::int32_t source_y) {
  std::int64_t dx = x, sx = source_x, w = width;
  std::int64_t dy = y, sy = source_y, h = height;
  if (!ClipAxis(dx, sx, w, dest.Width(), source.Width())) return {};
  if (!ClipAxis(dy, sy, h, dest.Height(), source.Height())) return {};
  const Rect written{int(dx), int(dy), int(w), int(h)};
  if (RetainedImage* device = dest.GetRetainedImage(); device != nullptr && &dest != &source) {
    device->Copy(int(dx), int(dy), int(w), int(h), source, int(sx), int(sy));
    dest.MarkChanged(int(dx), int(dy), int(w), int(h));
    return written;
  }
  const std::size_t row_bytes = std::size_t(w) * sizeof(Pixel);
  // A copy within one image may overlap itself: memmove takes care of a row, and a copy
  // downwards runs bottom-up so that no source row is overwritten before it is read.
  const bool bottom_up = &dest == &source && dy > sy;
  // The source is only read: a recorded image makes the rows it is asked for, and keeps room
  // for all of them.
  source.WillReadRows(int(sy), int(sy + h));
  for (std::int64_t i = 0; i < h; ++i) {
    const std::int64_t row = bottom_up ? h - 1 - i : i;
    std::memmove(dest.Row(int(dy + row)) + dx, source.Row(int(sy + row)) + sx, row_bytes);
  }
  dest.MarkChanged(int(dx), int(dy), int(w), int(h));
  return written;
}

}  // namespace image
