#include "credits_window/layout.h"

#include "credits_window/icon.h"
#include "forms/screen.h"

namespace credits_window {

using platform::Screen;

platform::Rect InPixels(const TwipsRect& rect) {
  return {Screen::Pixels(rect.left), Screen::Pixels(rect.top), Screen::Pixels(rect.width), Screen::Pixels(rect.height)};
}

platform::FormLayout WindowLayout() {
  platform::FormLayout layout;
  layout.client_width = Screen::Pixels(kClientWidthTwips);
  layout.client_height = Screen::Pixels(kClientHeightTwips);
  layout.frame = Screen::Pixels(kFrameTwips);
  layout.back_colour = kWindowBackColour;
  layout.fore_colour = kWindowForeColour;
  layout.font = kWindowFont;
  layout.caption = "";
  layout.icon_xpm = kIconXpm;
  return layout;
}

}  // namespace credits_window
