/*
 * Converts the window's twips design into pixels for a given screen, and fills in the form's
 * frame, colours and fonts. Where the screen fills a monitor or a frame, ScreenForForm must come
 * first: ClientArea and WindowLayout take their lengths from the screen's resolution, and only the
 * fitted one makes the client area fit.
 */
#include "credits_window/layout.h"

#include <algorithm>

#include "credits_window/icon.h"
#include "forms/screen.h"

namespace credits_window {

using forms::Screen;

image::Rect InPixels(const TwipsRect& rect, const forms::Screen& screen) {
  return {screen.Pixels(rect.left), screen.Pixels(rect.top), screen.Pixels(rect.width), screen.Pixels(rect.height)};
}

double FillScale(forms::Size filled) {
  // The client area's size at 96 dpi: 15 twips to the pixel.
  return std::min(filled.width * 15.0 / kClientWidthTwips, filled.height * 15.0 / kClientHeightTwips);
}

forms::Screen ScreenForForm(const forms::Screen& desktop) {
  if (!desktop.Filled()) return desktop;
  return desktop.WithChosenDotsPerInch(Screen::kDefaultDotsPerInch * FillScale(*desktop.Filled()));
}

image::Rect ClientArea(const forms::Screen& screen) {
  const int width = screen.Pixels(kClientWidthTwips), height = screen.Pixels(kClientHeightTwips);
  if (!screen.Filled()) return {0, 0, width, height};
  return {(screen.Filled()->width - width) / 2, (screen.Filled()->height - height) / 2, width, height};
}

forms::FormLayout WindowLayout(const forms::Screen& screen) {
  forms::FormLayout layout;
  layout.client_width = screen.Filled() ? screen.Filled()->width : screen.Pixels(kClientWidthTwips);
  layout.client_height = screen.Filled() ? screen.Filled()->height : screen.Pixels(kClientHeightTwips);
  // A see-through window draws only the lines, their shadows, the message and "OK".
  layout.frame = screen.Filled() || screen.SeeThrough() ? 0 : screen.Pixels(kFrameTwips);
  layout.back_colour = kWindowBackColour;
  layout.fore_colour = kWindowForeColour;
  layout.font = kWindowFont;
  layout.caption = "";
  layout.name = "Credits";
  layout.icon_xpm = kIconXpm;
  return layout;
}

std::vector<text::FontRequest> FontsUsed() {
  text::FontRequest canvas = kCanvasFont;
  canvas.points = kCanvasPoints;
  return {kWindowFont, kCanvasFont, canvas};
}

}  // namespace credits_window
