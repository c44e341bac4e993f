#include "credits_window/layout.h"

#include "credits_window/icon.h"
#include "forms/screen.h"

namespace credits_window {

using platform::Screen;

platform::Rect InPixels(const TwipsRect& rect, const platform::Screen& screen) {
  return {screen.Pixels(rect.left), screen.Pixels(rect.top), screen.Pixels(rect.width), screen.Pixels(rect.height)};
}

platform::FormLayout WindowLayout(const platform::Screen& screen) {
  platform::FormLayout layout;
  layout.client_width = screen.Pixels(kClientWidthTwips);
  layout.client_height = screen.Pixels(kClientHeightTwips);
  layout.frame = screen.Pixels(kFrameTwips);
  layout.back_colour = kWindowBackColour;
  layout.fore_colour = kWindowForeColour;
  layout.font = kWindowFont;
  layout.caption = "";
  layout.name = "Credits";
  layout.icon_xpm = kIconXpm;
  return layout;
}

std::vector<platform::FontRequest> FontsUsed() {
  platform::FontRequest canvas = kCanvasFont;
  canvas.points = kCanvasPoints;
  return {kWindowFont, kCanvasFont, canvas};
}

}  // namespace credits_window
