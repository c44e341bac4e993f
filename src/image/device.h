// Where a surface's pixels really are, when that is not (only) the client's memory: a device
// that carries out block copies into the surface's image itself, such as a display server
// holding the window's image. The image then keeps in its own memory only what the client
// drew itself, brought up to date from the device before each drawing.
//
// Without a device (the off-screen platform, every pixel test) an image is plain memory.
#pragma once

namespace platform {

class Image;

class Device {
 public:
  virtual ~Device() = default;
  // Copies rows of `source` into the device's image at (x, y); the rectangle is clipped to
  // both images already. The client's copy of the image is not updated.
  virtual void Copy(int x, int y, int width, int height, const Image& source, int source_x, int source_y) = 0;
  // The client is about to draw into this rectangle of the image: its pixels there are made
  // current, and what is drawn goes back to the device at the next present.
  virtual void PullPixelsForDrawing(int x, int y, int width, int height) = 0;
};

}  // namespace platform
