// Reading an XPM image from its C source form, as the icon is kept.
#pragma once

#include "image/image.h"

namespace platform {

// Supports the plain form an icon editor writes: "w h colours chars", then one "key c value"
// line per colour (#RRGGBB or None), then the rows. Throws Failure on anything else.
Image ImageFromXpm(const char* const* xpm);

}  // namespace platform
