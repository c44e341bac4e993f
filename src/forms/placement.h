// Where a new window goes on the area it opens on (a monitor, or the part of one that panels
// leave free): centred. A window larger than the area keeps its bottom-left corner on it,
// since that is where "OK" is: on a small screen the window can always be ended.
#pragma once

#include "image/rect.h"

namespace forms {

inline image::Rect PlaceWindow(const image::Rect& area, int width, int height) {
  const int left = width <= area.width ? area.left + (area.width - width) / 2 : area.left;
  const int top = height <= area.height ? area.top + (area.height - height) / 2 : area.Bottom() - height;
  return image::Rect{left, top, width, height};
}

}  // namespace forms
