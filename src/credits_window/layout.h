// The credits window's layout, as designed in twips, and its colours. Twips become pixels at
// the screen's resolution when the window is built (15 twips a pixel at 96 dots per inch).
#pragma once

#include <vector>

#include "forms/form.h"

namespace credits_window {

struct TwipsRect {
  int left, top, width, height;
};

// Window: a fixed client area inside a thin frame, no title bar.
inline constexpr int kClientWidthTwips = 6690;   // 446 px at 96 dpi
inline constexpr int kClientHeightTwips = 4050;  // 270 px
inline constexpr int kFrameTwips = 45;           // 3 px

// Canvas P1, 8, 8, 433 × 241 px; its height is replaced at start.
inline constexpr TwipsRect kCanvasTwips{120, 120, 6495, 3615};
inline constexpr float kCanvasLayoutPoints = 14.25f;

// Button Command1, 0, 256, 33 × 21 px: it reaches 7 px below the client area, so it shows cut
// off at the bottom.
inline constexpr TwipsRect kButtonTwips{0, 3840, 495, 315};

// 0x00BBGGRR. A dark slate background on which both the black shadow and the yellow face
// stand out, and a light text colour for the end message.
inline constexpr image::Colour kWindowBackColour = 0x00603828;
inline constexpr image::Colour kWindowForeColour = 0x00F0F0F0;

inline const text::FontRequest kWindowFont{"Sans", false, 8.25f};
inline const text::FontRequest kCanvasFont{"Verdana", true, kCanvasLayoutPoints};
inline constexpr float kCanvasPoints = 12.0f;  // what Form_Load sets

// How the credits are drawn and scrolled, which the window and `--check` both follow: three
// shadow copies a line, a step down each; a flat spare below the counted lines; a tick.
inline constexpr int kShadowSteps = 3;
inline constexpr double kCanvasSpare = 200.0;
inline constexpr int kTickMilliseconds = 10;

// The fonts the window asks for: the button's, the canvas's in the layout and at the size
// Form_Load gives it.
std::vector<text::FontRequest> FontsUsed();

image::Rect InPixels(const TwipsRect& rect, const forms::Screen& screen);

// Filling a monitor or a video's frame: the client area is drawn at the resolution that fits
// it in (fonts rasterised at that size, not an image scaled up), centred, the background
// beyond. Its height fills a landscape monitor; on a narrower shape (4:3, portrait) the
// width rules, so that no line is cut at the sides.
double FillScale(forms::Size filled);
// The screen a form is built for: the desktop's, but where it fills a monitor or a frame, at
// 96 x FillScale dpi, whatever the desktop's own.
forms::Screen ScreenForForm(const forms::Screen& desktop);
// The client area's place in the form: all of a window, centred where it fills a monitor.
image::Rect ClientArea(const forms::Screen& screen);
// A window: the client area in its thin frame. Filling a monitor: all of it, and no frame.
forms::FormLayout WindowLayout(const forms::Screen& screen);

}  // namespace credits_window
