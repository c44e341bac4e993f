// The hash by which an end-to-end test tells a window's pixels on screen (`xprobe hash`) for
// those of the same run off screen (`credits_offscreen --hashes`): FNV-1a over each pixel's
// red, green and blue bytes, row by row. Both sides must hash alike, so both use this.
#pragma once

#include <cstdint>

namespace testing_support {

class RgbHash {
 public:
  void Add(unsigned red, unsigned green, unsigned blue) {
    for (const unsigned byte : {red, green, blue}) value_ = (value_ ^ (byte & 0xFF)) * 1099511628211ull;
  }
  std::uint64_t Value() const { return value_; }

 private:
  std::uint64_t value_ = 14695981039346656037ull;
};

}  // namespace testing_support
