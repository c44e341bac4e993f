// A tall image's rows in bands, made only as they come within reach of what reads them: the
// drawing record makes a band of pixels; a device, through its band cache (image/band_cache.h),
// a band as a pixmap on the X server or a GDI bitmap. All keep the bands one read touches and
// one either side, and make the band below the last one read ahead of need, since a rising
// canvas shows it next.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace image {

inline constexpr int kBandRows = 64;

// The bands rows [top, bottom) touch, first to last; bottom > top.
struct BandSpan {
  int first = 0;
  int last = 0;

  static BandSpan Of(int top, int bottom) { return {top / kBandRows, (bottom - 1) / kBandRows}; }
  // How many bands to keep for reads like this one: its own, and one either side.
  std::size_t Room() const { return std::size_t(last - first + 1) + 2; }
  // The band to make now for the next reads, or -1 past the image's bottom.
  int Ahead(std::int64_t image_height) const {
    return std::int64_t(last + 1) * kBandRows < image_height ? last + 1 : -1;
  }
};

}  // namespace image
