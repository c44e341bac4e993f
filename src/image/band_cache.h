// The bands of the canvas that a presenter holds in its own form (a pixmap on the X server,
// a GDI bitmap): which are in reach, which is made ahead, which are let go. A presenter says
// only how a band is made, as a handle that frees what it holds when it goes; this keeps,
// for each copy, its own bands and one either side, drops those of a source that has changed
// since, and lets go the one read longest ago beyond that. Whatever is still held goes with
// the cache.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "image/bands.h"
#include "image/image.h"

namespace image {

// `Held` frees its band when destroyed (a shared_ptr to one, where a copy made from a band
// may outlive its place here).
template <typename Held>
class BandCache {
 public:
  // `make` makes band `index` of a source image.
  explicit BandCache(std::function<Held(const Image&, int)> make) : make_(std::move(make)) {}
  BandCache(const BandCache&) = delete;
  BandCache& operator=(const BandCache&) = delete;

  // Band `index` of `source`, made if it is not held. The reference lasts until the next call.
  const Held& For(const Image& source, int index) {
    ++uses_;
    for (Band& band : bands_) {
      if (band.source == &source && band.index == index && band.version == source.Version()) {
        band.last_use = uses_;
        return band.held;
      }
    }
    std::erase_if(bands_, [&](const Band& band) { return band.source == &source && band.version != source.Version(); });
    while (bands_.size() >= room_) {
      bands_.erase(std::min_element(bands_.begin(), bands_.end(),
                                    [](const Band& a, const Band& b) { return a.last_use < b.last_use; }));
    }
    bands_.push_back(Band{&source, source.Version(), index, make_(source, index), uses_});
    return bands_.back().held;
  }

  // A copy of rows [top, bottom) of `source` is about to be made: room for all its bands, and
  // the band below them made now, since a rising canvas shows it next.
  void Reserve(const BandSpan& span) { room_ = std::max(room_, span.Room()); }
  void MakeAhead(const Image& source, const BandSpan& span) {
    if (const int ahead = span.Ahead(source.Height()); ahead >= 0) For(source, ahead);
  }

  std::size_t Count() const { return bands_.size(); }
  // Lets go of every band, as the cache's end would (while what frees them still can).
  void Clear() { bands_.clear(); }

 private:
  struct Band {
    const Image* source;
    std::uint64_t version;
    int index;
    Held held;
    std::uint64_t last_use;
  };
  std::function<Held(const Image&, int)> make_;
  std::vector<Band> bands_;
  std::size_t room_ = 4;  // bands kept: those of one copy, and one either side
  std::uint64_t uses_ = 0;
};

}  // namespace image
