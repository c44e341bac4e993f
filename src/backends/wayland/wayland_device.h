// The compositor's copy of the window on Wayland, as the X server's is on X11: the canvas's
// rows in reach live in wl_shm buffers on subsurfaces over the client area, cropped to it by
// wp_viewporter, and a tick changes only what the compositor shows of them (the viewport's
// source rectangle, a row on), then commits. No pixel is written by the program for a tick.
//
// What is in reach is one slice of the window's picture: the rows the window shows now and
// kSpareRows more below, as the canvas rises into them. A slice serves kSpareRows ticks; the
// next is made in the other of two buffers (the compositor may still read the one it shows),
// from the canvas's rows, which its drawing record makes. The native button and the frame
// stay on the window's own surface, which SDL draws only when their look changes or the
// client draws (the end message): the subsurfaces leave out the button's rectangle.
//
// Works on SDL's wl_display and wl_surface with an event queue of its own, so that SDL's
// dispatch and ours never take each other's events.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "forms/form.h"
#include "image/device.h"
#include "image/image.h"
#include "image/rect.h"

struct wl_display;
struct wl_surface;

namespace platform {

class WaylandDevice : public Device {
 public:
  static constexpr int kSpareRows = 64;

  // None where the compositor lacks wl_subcompositor or wp_viewporter (or where
  // CREDITS_WAYLAND_VIEWPORTER=0 hides the viewporter, as a test does), said once on standard
  // error; or for a form whose client area it cannot leave its buttons out of. `scale` is the
  // output's: the form's pixels to the compositor's units.
  static std::unique_ptr<WaylandDevice> Make(wl_display* display, wl_surface* window, Form& form, int scale);
  ~WaylandDevice() override;
  WaylandDevice(const WaylandDevice&) = delete;
  WaylandDevice& operator=(const WaylandDevice&) = delete;

  void Copy(int x, int y, int width, int height, const Image& source, int source_x, int source_y) override;
  void PrepareDrawing(int x, int y, int width, int height) override;

  // Sends what the ticks changed to the compositor, with the next flush of the connection.
  // Returns whether the window's own surface must be drawn too: the client drew in the client
  // area since the last time.
  bool Present();

  // Paced by the compositor's repaints: a commit asks for a frame callback, which comes as
  // the compositor begins the repaint that takes it in. What is committed before then shows
  // no sooner than that repaint's frame, so the driver lets ticks wait for it and sends
  // them together: the program wakes once a frame, not once a tick, and shows the same frames.
  bool FramePending() const;
  // Takes in what the compositor sent the device (frame callbacks, buffers let go), having
  // read the connection first where it is `readable`. Returns whether a frame callback came.
  bool TakeEvents(bool readable);

  struct Wayland;  // the protocol's objects

 private:
  WaylandDevice(std::unique_ptr<Wayland> wayland, Form& form, int scale);
  bool MakePieces();
  void MakeSlice(int slot, std::int64_t offset_y);
  void Hide();
  void PictureRow(std::int64_t offset_y, const Rect& reached, int row, int from, int to, Pixel* out) const;

  std::unique_ptr<Wayland> wl_;
  Form& form_;
  int scale_;
  int width_;  // the client area's, pixels
  int height_;
  std::vector<Rect> pieces_;  // the client area but the buttons, one subsurface each

  // What the window shows: the canvas with its top-left corner at (offset_x_, offset_y_) of
  // the client area, over the rectangle the copy reached, and background elsewhere.
  const Image* canvas_ = nullptr;
  std::int64_t offset_x_ = 0;
  std::int64_t offset_y_ = 0;
  Rect reached_;
  bool showing_ = false;  // the subsurfaces show the canvas
  bool dirty_ = false;    // a commit is due
  bool client_drew_ = false;
  int shown_slot_ = -1;
  int shown_d_ = 0;                        // the rows of its slice above the window's top, as last shown
  std::int64_t slice_offset_[2] = {0, 0};  // the canvas's offset each slice was made for
  bool slice_made_[2] = {false, false};
};

}  // namespace platform
