// Reading an XPM image from its C source form, as the icon is kept.
#pragma once

#include <span>

#include "image/image.h"

namespace image {

// Supports the plain form an icon editor writes: "w h colours chars", then one "key c value"
// line per colour (#RRGGBB or None), then the rows, each of exactly w keys. Throws Failure
// on anything else: a header that is not four sizes, a short or long line, a colour that is
// neither (a named one, too), a key defined twice or never, fewer lines than the sizes say.
Image ImageFromXpm(std::span<const char* const> xpm);

}  // namespace image
