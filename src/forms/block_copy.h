// The block copy between two device handles, as the form code calls it each scroll tick.
//
// Implements SRCCOPY only: the source rectangle replaces the destination's pixels, clipped to
// both surfaces (image/block_copy.h). Other raster operations are refused with a result of 0,
// as a failed call would.
#pragma once

#include <cstdint>

namespace forms {

class Surface;

// A device handle: what a surface hands out so that a block copy can reach it.
using HDC = Surface*;

// Where windows.h came first, GDI's own macro of the same value stands for it.
#ifndef SRCCOPY
inline constexpr std::uint32_t SRCCOPY = 0x00CC0020;
#endif

// Returns non-zero when the call was understood (whether or not any pixel was visible).
std::int32_t BitBlt(HDC hDestDC, std::int32_t x, std::int32_t y, std::int32_t nWidth, std::int32_t nHeight, HDC hSrcDC,
                    std::int32_t xSrc, std::int32_t ySrc, std::uint32_t dwRop);

}  // namespace forms
