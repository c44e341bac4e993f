// The block copy between two images, which the form code's BitBlt carries out.
//
// The source rectangle replaces the destination's pixels. The copy is clipped to both images,
// so its cost follows the visible area, not the rectangle asked for. Where the destination
// has a retained image (image/retained_image.h), the copy is carried out there.
#pragma once

#include <cstdint>

#include "image/rect.h"

namespace image {

class Image;

// Returns the part of `dest` written, empty where nothing of the source showed.
Rect CopyBlock(Image& dest, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
               const Image& source, std::int32_t source_x, std::int32_t source_y);

}  // namespace image
