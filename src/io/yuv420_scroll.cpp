#include "io/yuv420_scroll.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace io {

namespace {

// BT.709 in 16-bit fixed point, the limited range's scale (219 or 224 of 255) folded in.
constexpr int Fixed(double coefficient) { return int(coefficient * 65536.0 + (coefficient < 0 ? -0.5 : 0.5)); }
constexpr double kLumaScale = 219.0 / 255.0, kChromaScale = 224.0 / 255.0;
constexpr int kYR = Fixed(0.2126 * kLumaScale), kYG = Fixed(0.7152 * kLumaScale), kYB = Fixed(0.0722 * kLumaScale);
constexpr int kCbR = Fixed(-0.2126 / 1.8556 * kChromaScale), kCbG = Fixed(-0.7152 / 1.8556 * kChromaScale),
              kCbB = Fixed(0.5 * kChromaScale);
constexpr int kCrR = Fixed(0.5 * kChromaScale), kCrG = Fixed(-0.7152 / 1.5748 * kChromaScale),
              kCrB = Fixed(-0.0722 / 1.5748 * kChromaScale);

std::uint8_t LimitedLuma(int r, int g, int b) {
  return std::uint8_t(16 + ((kYR * r + kYG * g + kYB * b + 32768) >> 16));
}

// From the sum of four pixels' components.
std::uint8_t LimitedChroma(int kr, int kg, int kb, int r4, int g4, int b4) {
  return std::uint8_t(128 + ((kr * r4 + kg * g4 + kb * b4 + 4 * 32768) >> 18));
}

}  // namespace

Ycc Bt709Limited(int r, int g, int b) {
  return Ycc{LimitedLuma(r, g, b), LimitedChroma(kCbR, kCbG, kCbB, 4 * r, 4 * g, 4 * b),
             LimitedChroma(kCrR, kCrG, kCrB, 4 * r, 4 * g, 4 * b)};
}

Yuv420Scroll::Yuv420Scroll(int width, int height) : width_(width), height_(height) {
  luma_.resize(std::size_t(width) * height * 3);
  cb_.resize(std::size_t(width / 2) * (height / 2) * 3);
  cr_.resize(cb_.size());
}

Yuv420Scroll::Planes Yuv420Scroll::Convert(std::span<const std::uint32_t* const> pixels) {
  const int move = previous_.empty() ? -1 : MoveFrom(pixels);
  // This frame's rows, kept for the next: those found moved are there already, one origin
  // on; the rest are copied in once every row is compared, each over the last frame's row
  // it was compared with.
  previous_.resize(std::size_t(width_) * height_);
  const int origin = move < 0 ? 0 : (origin_ + move) % height_;
  const auto keep = [&](int row) {
    std::memcpy(previous_.data() + std::size_t((origin + row) % height_) * width_, pixels[row],
                std::size_t(width_) * sizeof(std::uint32_t));
  };
  const std::size_t row_bytes = std::size_t(width_) * sizeof(std::uint32_t);
  // Kept from frame to frame: nothing is allocated on a frame's way.
  std::vector<char>& moved = moved_;
  moved.assign(std::size_t(height_), 0);
  for (int y = 0; y < height_ && move >= 0; ++y) {
    const int from = y + move;
    moved[y] = from < height_ && std::memcmp(pixels[y], Previous(from), row_bytes) == 0;
  }
  for (int y = 0; y < height_; ++y) {
    if (!moved[y]) keep(y);
  }
  const int pairs = height_ / 2;
  const auto pair_moved = [&](int j) { return move % 2 == 0 && moved[2 * j] && moved[2 * j + 1]; };
  // Where each plane's window goes: moved down in place where everything above the new
  // rows moved and the store has room; else a third of the store clear of the last window.
  const auto place = [](int last, int step, int rows, bool in_place) {
    if (in_place && last + step + rows <= 3 * rows) return last + step;
    return last >= rows ? 0 : 2 * rows;
  };
  bool luma_in_place = move >= 0, chroma_in_place = move >= 0 && move % 2 == 0;
  for (int y = 0; y + move < height_ && move >= 0; ++y) luma_in_place = luma_in_place && moved[y];
  for (int j = 0; 2 * j + move < height_ && chroma_in_place; ++j) chroma_in_place = pair_moved(j);
  const int luma_top = place(luma_top_, std::max(move, 0), height_, luma_in_place);
  const int chroma_top = place(chroma_top_, std::max(move, 0) / 2, pairs, chroma_in_place);
  const std::size_t half = std::size_t(width_ / 2);
  for (int j = 0; j < pairs; ++j) {
    std::uint8_t* luma[2] = {Luma(luma_top + 2 * j), Luma(luma_top + 2 * j + 1)};
    std::uint8_t* cb = cb_.data() + std::size_t(chroma_top + j) * half;
    std::uint8_t* cr = cr_.data() + std::size_t(chroma_top + j) * half;
    for (int dy = 0; dy < 2; ++dy) {
      if (moved[2 * j + dy] && luma_top != luma_top_ + move) {
        std::memcpy(luma[dy], Luma(luma_top_ + 2 * j + dy + move), std::size_t(width_));
      }
    }
    if (pair_moved(j)) {
      if (chroma_top != chroma_top_ + move / 2) {
        std::memcpy(cb, cb_.data() + std::size_t(chroma_top_ + j + move / 2) * half, half);
        std::memcpy(cr, cr_.data() + std::size_t(chroma_top_ + j + move / 2) * half, half);
      }
      continue;
    }
    const std::uint32_t* rows[2] = {pixels[2 * j], pixels[2 * j + 1]};
    for (int x = 0; x < width_; x += 2) {
      int r = 0, g = 0, b = 0;
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          const std::uint32_t p = rows[dy][x + dx];
          const int pr = int(p >> 16 & 0xFF), pg = int(p >> 8 & 0xFF), pb = int(p & 0xFF);
          if (!moved[2 * j + dy]) luma[dy][x + dx] = LimitedLuma(pr, pg, pb);
          r += pr;
          g += pg;
          b += pb;
        }
      }
      // Chroma from the four pixels' sum (their mean colour, four times over).
      cb[x / 2] = LimitedChroma(kCbR, kCbG, kCbB, r, g, b);
      cr[x / 2] = LimitedChroma(kCrR, kCrG, kCrB, r, g, b);
    }
  }
  origin_ = origin;
  luma_top_ = luma_top;
  chroma_top_ = chroma_top;
  return Planes{Luma(luma_top), cb_.data() + std::size_t(chroma_top) * half,
                cr_.data() + std::size_t(chroma_top) * half};
}

int Yuv420Scroll::MoveFrom(std::span<const std::uint32_t* const> pixels) {
  const std::size_t row_bytes = std::size_t(width_) * sizeof(std::uint32_t);
  constexpr int kSamples = 24, kLongestMove = 256;
  // How many of the sampled rows the move finds, and of how many there were.
  auto tried = [&](int move) {
    int found = 0, sampled = 0;
    for (int i = 1; i <= kSamples; ++i) {
      const int y = i * (height_ - move - 1) / (kSamples + 1);
      const std::uint32_t* row = pixels[y];
      if (std::memcmp(row, pixels[y + 1], row_bytes) == 0) continue;
      ++sampled;
      found += std::memcmp(row, Previous(y + move), row_bytes) == 0 ? 1 : 0;
    }
    return std::pair(found, sampled);
  };
  int best = 0, best_found = 0;
  for (int move = last_move_, next = 0; move <= std::min(kLongestMove, height_ - 1); move = next++) {
    if (move == last_move_ && next > 0) continue;  // tried first already
    const auto [found, sampled] = tried(move);
    if (found > best_found) {
      best = move;
      best_found = found;
    }
    if (sampled > 0 && found == sampled) break;
  }
  last_move_ = best;
  return best;
}

}  // namespace io
