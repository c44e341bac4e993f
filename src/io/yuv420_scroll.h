// RGB frames to YUV 4:2:0 (BT.709, limited range), as a .y4m holds them and an H.264 or VP9
// encoder takes them, made anew only where a scroll changed them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace io {

// RGB to BT.709 limited-range Y'CbCr, as the .y4m holds it (8 bits).
struct Ycc {
  std::uint8_t y, cb, cr;
};
Ycc Bt709Limited(int r, int g, int b);

// A scroll's frame is mostly the frame before it, moved up: each row pair found so in the
// last frame keeps its YUV already made (its luma at any move, its chroma where the move is
// even, which keeps 4:2:0's rows aligned), and only the rest is converted. BT.709, limited
// range, each chroma sample the mean of its four pixels (centred, as JPEG sites it).
//
// Each plane is a store three frames tall, and a frame is a window onto it: a scroll's frame
// is the last one's window moved down by the move, with its new rows converted below, and
// nothing of it copied. Only a frame changed elsewhere than at its foot, or a window at the
// store's end, takes a part of the store the last frame does not cover, with what moved
// copied over.
class Yuv420Scroll {
 public:
  // Width and height are even.
  Yuv420Scroll(int width, int height);

  // A frame's planes, each row after row with no padding. They stay as they are through the
  // next Convert: a frame's rows are written over no sooner than two frames on.
  struct Planes {
    const std::uint8_t* y;
    const std::uint8_t* cb;
    const std::uint8_t* cr;
  };

  // The frame whose rows, top down, are `pixels` (0x00RRGGBB).
  Planes Convert(std::span<const std::uint32_t* const> pixels);

 private:
  // How far up this frame's rows stand from the last frame's: the move at which most of a
  // few rows spread down the frame, each unlike its neighbour below (a row of plain
  // background matches at any move), are found again; 0 where none is. The last frame's move
  // is tried first, and a move at which every such row is found ends the search: a scroll
  // (or a held end message) costs one try a frame.
  int MoveFrom(std::span<const std::uint32_t* const> pixels);
  // Row y of the last frame.
  const std::uint32_t* Previous(int y) const {
    return previous_.data() + std::size_t((origin_ + y) % height_) * width_;
  }
  std::uint8_t* Luma(int row) { return luma_.data() + std::size_t(row) * width_; }

  int width_;
  int height_;
  std::vector<std::uint8_t> luma_, cb_, cr_;  // three frames' height each
  int luma_top_ = 0, chroma_top_ = 0;         // the last frame's window onto them
  std::vector<char> moved_;                   // this frame's rows found as the last frame's, moved
  std::vector<std::uint32_t> previous_;       // the last frame's pixels, its row y at origin_ + y, wrapped
  int origin_ = 0;
  int last_move_ = 0;
};

}  // namespace io
