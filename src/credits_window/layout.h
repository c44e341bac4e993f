// The credits window's layout, as designed in twips, and its colours.
#pragma once

#include "platform/controls.h"
#include "platform/form.h"

namespace credits_window {

inline constexpr int kTwipsPerPixel = 15;  // at 96 dots per inch
constexpr int Pixels(int twips) { return twips / kTwipsPerPixel; }

// Window: a fixed client area inside a thin frame, no title bar.
inline constexpr int kClientWidthTwips = 6690;   // 446 px
inline constexpr int kClientHeightTwips = 4050;  // 270 px
inline constexpr int kFrameTwips = 45;           // 3 px

// Canvas P1; its height is replaced at start.
inline constexpr platform::Rect kCanvasRect{Pixels(120), Pixels(120), Pixels(6495), Pixels(3615)};
inline constexpr float kCanvasLayoutPoints = 14.25f;

// Button Command1 reaches 7 px below the client area, so it shows cut off at the bottom.
inline constexpr platform::Rect kButtonRect{Pixels(0), Pixels(3840), Pixels(495), Pixels(315)};

// 0x00BBGGRR. A dark slate background on which both the black shadow and the yellow face
// stand out, and a light text colour for the end message.
inline constexpr platform::Colour kWindowBackColour = 0x00603828;
inline constexpr platform::Colour kWindowForeColour = 0x00F0F0F0;

inline const platform::FontRequest kWindowFont{"Sans", false, 8.25f};
inline const platform::FontRequest kCanvasFont{"Verdana", true, kCanvasLayoutPoints};

platform::FormLayout WindowLayout();

}  // namespace credits_window
