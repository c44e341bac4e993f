// The band cache the X11 and GDI devices keep their bands in: a band is made once while it is
// current, made anew once its source has changed (the stale one freed first), and the band
// read longest ago goes when there is no room; what is held is handed back whole at the end.
#include "image/band_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::BandCache;
using platform::BandSpan;
using platform::Image;

struct Log {
  std::vector<std::string> made;
  std::vector<std::string> freed;
};

std::string Name(const Image& source, int index, std::uint64_t version) {
  return std::to_string(reinterpret_cast<std::uintptr_t>(&source) % 1000) + ":" + std::to_string(index) + "@" +
         std::to_string(version);
}

struct Cache {
  Log log;
  BandCache<std::string> bands{[this](const Image& source, int index) {
                                 log.made.push_back(Name(source, index, source.Version()));
                                 return log.made.back();
                               },
                               [this](std::string& held) { log.freed.push_back(held); }};
};

TEST(BandCache, MakesABandOnceWhileItsSourceIsUnchanged) {
  Image canvas(10, 640, 0);
  Cache cache;
  const std::string first = cache.bands.For(canvas, 2);
  EXPECT_EQ(cache.bands.For(canvas, 2), first);
  EXPECT_EQ(cache.log.made.size(), 1u);
  EXPECT_TRUE(cache.log.freed.empty());
}

// A source drawn on since: its bands are stale, freed, and made anew from what it holds now;
// another source's bands stay.
TEST(BandCache, ASourceThatChangedHasItsBandsMadeAnew) {
  Image canvas(10, 640, 0), other(10, 640, 0);
  Cache cache;
  const std::string old_band = cache.bands.For(canvas, 0);
  const std::string kept = cache.bands.For(other, 0);
  canvas.MarkChanged(0, 0, 1, 1);
  const std::string new_band = cache.bands.For(canvas, 0);
  EXPECT_NE(new_band, old_band);
  EXPECT_EQ(cache.log.freed, std::vector<std::string>{old_band});
  EXPECT_EQ(cache.bands.For(other, 0), kept);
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
  EXPECT_EQ(cache.bands.TakeAll().size(), 7u);
  EXPECT_EQ(cache.bands.Count(), 0u);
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
