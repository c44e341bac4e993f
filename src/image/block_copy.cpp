#include "image/block_copy.h"

#include <algorithm>
#include <cstring>

#include "image/retained_image.h"
#include "image/image.h"

namespace platform {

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

std::int32_t BitBlt(HDC hDestDC, std::int32_t x, std::int32_t y, std::int32_t nWidth, std::int32_t nHeight, HDC hSrcDC,
                    std::int32_t xSrc, std::int32_t ySrc, std::uint32_t dwRop) {
  if (hDestDC == nullptr || hSrcDC == nullptr || dwRop != SRCCOPY) return 0;
  std::int64_t dx = x, sx = xSrc, width = nWidth;
  std::int64_t dy = y, sy = ySrc, height = nHeight;
  if (!ClipAxis(dx, sx, width, hDestDC->Width(), hSrcDC->Width())) return 1;
  if (!ClipAxis(dy, sy, height, hDestDC->Height(), hSrcDC->Height())) return 1;
  if (hDestDC != hSrcDC) {
    hDestDC->NoteCopiedIn({hSrcDC, Rect{int(dx), int(dy), int(width), int(height)}, int(sx), int(sy)});
  }
  if (RetainedImage* device = hDestDC->GetRetainedImage(); device != nullptr && hDestDC != hSrcDC) {
    device->Copy(int(dx), int(dy), int(width), int(height), *hSrcDC, int(sx), int(sy));
    hDestDC->MarkChanged(int(dx), int(dy), int(width), int(height));
    return 1;
  }
  const std::size_t row_bytes = std::size_t(width) * sizeof(Pixel);
  // A copy within one image may overlap itself: memmove takes care of a row, and a copy
  // downwards runs bottom-up so that no source row is overwritten before it is read.
  const bool bottom_up = hDestDC == hSrcDC && dy > sy;
  // The source is only read: a recorded image makes the rows it is asked for, and keeps room
  // for all of them.
  const Image& source = *hSrcDC;
  source.WillReadRows(int(sy), int(sy + height));
  for (std::int64_t i = 0; i < height; ++i) {
    const std::int64_t row = bottom_up ? height - 1 - i : i;
    std::memmove(hDestDC->Row(int(dy + row)) + dx, source.Row(int(sy + row)) + sx, row_bytes);
  }
  hDestDC->MarkChanged(int(dx), int(dy), int(width), int(height));
  return 1;
}

}  // namespace platform
