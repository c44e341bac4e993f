// Where a surface's pixels really are, when that is not (only) the client's memory: an image
// retained elsewhere, which carries out block copies into itself, such as a display server
// holding the window's image (the X11, GDI and Wayland presenters). The client's image then
// keeps in its own memory only what the client drew itself, its pixels pulled from the
// retained image before each drawing.
//
// Without one (the off-screen platform, every pixel test) an image is plain memory.
#pragma once

namespace image {

class Image;

class RetainedImage {
 public:
  virtual ~RetainedImage() = default;
  // Copies rows of `source` into the retained image at (x, y); the rectangle is clipped to
  // both images already. The client's copy of the image is not updated.
  virtual void Copy(int x, int y, int width, int height, const Image& source, int source_x, int source_y) = 0;
  // The client is about to draw into this rectangle of the image: its pixels there are made
  // current, and what is drawn goes back to the retained image at the next present.
  virtual void PullPixelsForDrawing(int x, int y, int width, int height) = 0;
};

}  // namespace image
