// The band cache the X11 and GDI presenters keep their bands in: a band is made once while it
// is current, made anew once its source has changed (the stale one freed first), and the band
// read longest ago goes when there is no room; what is still held goes with the cache.
#include "image/band_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using image::BandCache;
using image::BandSpan;
using image::Image;

struct Log {
  std::vector<std::string> made;
  std::vector<std::string> freed;
};

std::string Name(const Image& source, int index, std::uint64_t version) {
  return std::to_string(reinterpret_cast<std::uintptr_t>(&source) % 1000) + ":" + std::to_string(index) + "@" +
         std::to_string(version);
}

// A band's handle, which says when it is freed, as a pixmap's or a bitmap's frees it.
class Logged {
 public:
  Logged(Log& log, std::string name) : log_(&log), name_(std::move(name)) {}
  Logged(Logged&& other) noexcept : log_(std::exchange(other.log_, nullptr)), name_(std::move(other.name_)) {}
  Logged& operator=(Logged&& other) noexcept {
    Free();
    log_ = std::exchange(other.log_, nullptr);
    name_ = std::move(other.name_);
    return *this;
  }
  ~Logged() { Free(); }
  const std::string& Name() const { return name_; }

 private:
  void Free() {
    if (log_ != nullptr) log_->freed.push_back(name_);
    log_ = nullptr;
  }
  Log* log_;
  std::string name_;
};

struct Cache {
  Log log;
  BandCache<Logged> bands{[this](const Image& source, int index) {
    log.made.push_back(Name(source, index, source.Version()));
    return Logged(log, log.made.back());
  }};
};

TEST(BandCache, MakesABandOnceWhileItsSourceIsUnchanged) {
  Image canvas(10, 640, 0);
  Cache cache;
  const std::string first = cache.bands.For(canvas, 2).Name();
  EXPECT_EQ(cache.bands.For(canvas, 2).Name(), first);
  EXPECT_EQ(cache.log.made.size(), 1u);
  EXPECT_TRUE(cache.log.freed.empty());
}

// A source drawn on since: its bands are stale, freed, and made anew from what it holds now;
// another source's bands stay.
TEST(BandCache, ASourceThatChangedHasItsBandsMadeAnew) {
  Image canvas(10, 640, 0), other(10, 640, 0);
  Cache cache;
  const std::string old_band = cache.bands.For(canvas, 0).Name();
  const std::string kept = cache.bands.For(other, 0).Name();
  canvas.MarkChanged(0, 0, 1, 1);
  const std::string new_band = cache.bands.For(canvas, 0).Name();
  EXPECT_NE(new_band, old_band);
  EXPECT_EQ(cache.log.freed, std::vector<std::string>{old_band});
  EXPECT_EQ(cache.bands.For(other, 0).Name(), kept);
  EXPECT_EQ(cache.log.made.size(), 3u);
}

// Room for four bands (a copy's and one either side) until a copy needs more; past that the
// band read longest ago goes.
TEST(BandCache, WithoutRoomTheBandReadLongestAgoGoes) {
  Image canvas(10, 64 * 10, 0);
  Cache cache;
  for (int index : {0, 1, 2, 3}) cache.bands.For(canvas, index);
  cache.bands.For(canvas, 0);  // read again: band 1 is now the oldest
  cache.bands.For(canvas, 4);
  EXPECT_EQ(cache.log.freed, std::vector<std::string>{cache.log.made[1]});
  EXPECT_EQ(cache.bands.Count(), 4u);
  cache.bands.Reserve(BandSpan::Of(0, 64 * 5));  // five bands read at once, and one either side
  for (int index : {5, 6, 7}) cache.bands.For(canvas, index);
  EXPECT_EQ(cache.bands.Count(), 7u);
}

// Each band made is freed once, the last of them as the cache goes.
TEST(BandCache, FreesWhatItHoldsAsItGoes) {
  Log log;
  {
    BandCache<Logged> bands{[&](const Image& source, int index) {
      log.made.push_back(Name(source, index, source.Version()));
      return Logged(log, log.made.back());
    }};
    Image canvas(10, 64 * 10, 0);
    for (int index : {0, 1, 2, 3, 4, 5}) bands.For(canvas, index);
    ASSERT_EQ(log.freed.size(), 2u);
  }
  std::vector<std::string> made = log.made, freed = log.freed;
  std::sort(made.begin(), made.end());
  std::sort(freed.begin(), freed.end());
  EXPECT_EQ(freed, made);
}

// The band below a copy is made ahead of need; none past the image's bottom.
TEST(BandCache, MakesTheBandBelowACopyAhead) {
  Image canvas(10, 64 * 3, 0);
  Cache cache;
  cache.bands.MakeAhead(canvas, BandSpan::Of(0, 64));
  ASSERT_EQ(cache.log.made.size(), 1u);
  EXPECT_EQ(cache.log.made[0], Name(canvas, 1, canvas.Version()));
  cache.bands.MakeAhead(canvas, BandSpan::Of(64 * 2, 64 * 3));
  EXPECT_EQ(cache.log.made.size(), 1u);
}

}  // namespace
