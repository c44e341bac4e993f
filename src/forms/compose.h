// Putting a form's window together for the screen: the thin frame, the client area's image,
// any visible picture boxes, and the push buttons drawn over them.
//
// Buttons are controls of their own above the form's drawing: whatever is copied or printed
// onto the form never paints over them, because they are drawn over the form's image each
// time it is composed, never into it. A target of another size than the window's design
// (a window manager forced a size on it) gets the client area at its usual place, cut to fit.
#pragma once

#include <cstddef>

#include "forms/controls.h"
#include "image/image.h"

namespace forms {

class Form;

// A window-sized run of pixel rows, `pitch` pixels apart.
struct FrameTarget {
  image::Pixel* pixels = nullptr;
  int width = 0;
  int height = 0;
  std::ptrdiff_t pitch = 0;
  image::Pixel* Row(int y) const { return pixels + y * pitch; }
};

// Composes the whole window, or with `changed` only what a change of that part of the client
// area touches: those pixels and the buttons over them. Returns the window rectangle that
// now differs from before, in window pixels.
image::Rect ComposeWindow(const Form& form, const FrameTarget& target, const image::Rect* changed = nullptr);

}  // namespace forms
