// A rectangle of pixels: its left and top edges and its size. What changed in an image, where
// a control stands, what a copy touches: one type, with its edges and its size both to hand.
#pragma once

#include <algorithm>

namespace image {

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  static Rect FromEdges(int left, int top, int right, int bottom) { return {left, top, right - left, bottom - top}; }
  int Right() const { return left + width; }   // exclusive
  int Bottom() const { return top + height; }  // exclusive
  bool Empty() const { return width <= 0 || height <= 0; }
  bool Contains(int x, int y) const { return x >= left && x < Right() && y >= top && y < Bottom(); }
  // The smallest rectangle holding both; an empty one adds nothing.
  Rect Union(const Rect& other) const {
    if (Empty()) return other;
    if (other.Empty()) return *this;
    return FromEdges(std::min(left, other.left), std::min(top, other.top), std::max(Right(), other.Right()),
                     std::max(Bottom(), other.Bottom()));
  }
  // The part inside [0, area_width) x [0, area_height).
  Rect ClippedTo(int area_width, int area_height) const {
    return FromEdges(std::max(left, 0), std::max(top, 0), std::min(Right(), area_width),
                     std::min(Bottom(), area_height));
  }
};

}  // namespace image
