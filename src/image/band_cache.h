// The bands of the canvas that a device holds in its own form (a pixmap on the X server, a
// GDI bitmap): which are in reach, which is made ahead, which are let go. A device says only
// how a band is made and freed; this keeps, for each copy, its own bands and one either side,
// drops those of a source that has changed since, and lets go the one read longest ago
// beyond that.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "image/bands.h"
#include "image/image.h"

namespace platform {

template <typename Held>
class BandCache {
 public:
  // `make` makes band `index` of a source image; `free` lets one go.
  BandCache(std::function<Held(const Image&, int)> make, std::function<void(Held&)> free)
      : make_(std::move(make)), free_(std::move(free)) {}
  ~BandCache() = default;  // the device frees what it holds (TakeAll) while it still can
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
    std::erase_if(bands_, [&](Band& band) {
      const bool stale = band.source == &source && band.version != source.Version();
      if (stale) free_(band.held);
      return stale;
    });
    while (bands_.size() >= room_) {
      auto oldest = std::min_element(bands_.begin(), bands_.end(),
                                     [](const Band& a, const Band& b) { return a.last_use < b.last_use; });
      free_(oldest->held);
      bands_.erase(oldest);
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
  // Everything held, handed back for the device to free as it ends.
  std::vector<Held> TakeAll() {
    std::vector<Held> all;
    for (Band& band : bands_) all.push_back(std::move(band.held));
    bands_.clear();
    return all;
  }

 private:
  struct Band {
    const Image* source;
    std::uint64_t version;
    int index;
    Held held;
    std::uint64_t last_use;
  };
  std::function<Held(const Image&, int)> make_;
  std::function<void(Held&)> free_;
  std::vector<Band> bands_;
  std::size_t room_ = 4;  // bands kept: those of one copy, and one either side
  std::uint64_t uses_ = 0;
};

}  // namespace platform
