#include "credits_window/layout.h"

#include "credits_window/icon.h"

namespace credits_window {

platform::FormLayout WindowLayout() {
  platform::FormLayout layout;
  layout.client_width = Pixels(kClientWidthTwips);
  layout.client_height = Pixels(kClientHeightTwips);
  layout.frame = Pixels(kFrameTwips);
  layout.back_colour = kWindowBackColour;
  layout.fore_colour = kWindowForeColour;
  layout.font = kWindowFont;
  layout.caption = "";
  layout.icon_xpm = kIconXpm;
  return layout;
}

}  // namespace credits_window
