// The window's picture on Wayland in wl_shm buffers the program owns, on subsurfaces over the
// client area that wp_viewporter crops to their pieces. The compositor reads a buffer where
// the surface is damaged, when it repaints; so a tick, as a terminal scrolls, is a new
// wl_buffer one row further into the same memory, attached and damaged whole, and committed.
// No pixel is written by the program for a tick.
//
// The memory holds two slices of the window's picture: the rows the window shows now and
// kSpareRows more below, as the canvas rises into them. A slice serves kSpareRows ticks; the
// next is made in the other from the canvas's rows, which its drawing record makes. Memory the
// compositor holds is never written: where it still holds the other slice's buffers, the next
// is made in new memory, and the old freed once it lets go. The native button and the frame stay on the
// window's own surface, which another presenter (SDL's) draws only when their look changes,
// the client draws (the end message), or the pieces come into view: the subsurfaces leave
// out the button's rectangle.
//
// Frames paced by the display: a commit asks for a frame callback, which comes as the
// compositor begins the repaint that takes it in. What is committed before then shows no
// sooner than that repaint's frame, so ticks wait for it and go together: the program wakes
// once a frame, not once a tick, and shows the same frames.
//
// Works on SDL's wl_display and wl_surface with an event queue of its own, so that SDL's
// dispatch and ours never take each other's events.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "forms/form.h"
#include "forms/presenter.h"
#include "image/image.h"
#include "image/rect.h"
#include "image/retained_image.h"

struct wl_display;
struct wl_surface;

namespace backends {

class WaylandDevice : public image::RetainedImage, public forms::Presenter {
 public:
  static constexpr int kSpareRows = 64;

  // None where the compositor lacks wl_subcompositor or wp_viewporter (or where
  // CREDITS_WAYLAND_VIEWPORTER=0 hides the viewporter, as a test does), said once on standard
  // error; or for a form whose client area it cannot leave its buttons out of. `scale` is the
  // output's: the form's pixels to the compositor's units. `window_surface` draws the
  // window's own surface, and outlives the device. Made the form's retained image.
  static std::unique_ptr<WaylandDevice> Make(wl_display* display, wl_surface* window, forms::Form& form, int scale,
                                             forms::Presenter& window_surface);
  ~WaylandDevice() override;
  WaylandDevice(const WaylandDevice&) = delete;
  WaylandDevice& operator=(const WaylandDevice&) = delete;

  void Copy(int x, int y, int width, int height, const image::Image& source, int source_x, int source_y) override;
  void PullPixelsForDrawing(int x, int y, int width, int height) override;

  // Sends what the ticks changed to the compositor, with the next flush of the connection;
  // the window's own surface where it must be drawn too.
  void Present(forms::Form& form, const image::Rect* changed) override;
  bool FrameAwaited() const override;
  // SDL's connection, on which the device has an event queue of its own.
  int Connection() const override;
  // Takes in what the compositor sent the device (frame callbacks, buffers let go), having
  // read the connection first where it is `readable`. Returns whether a frame callback came.
  bool TakeEvents(bool readable) override;

  struct Wayland;  // the protocol's objects

 private:
  WaylandDevice(std::unique_ptr<Wayland> wayland, forms::Form& form, int scale, forms::Presenter& window_surface);
  // Returns whether the window's own surface must be drawn and committed too: the client drew
  // in the client area since the last time, or the pieces have just come into view (a
  // compositor may repaint a subsurface given its first buffer only with its parent).
  bool Commit();
  bool MakePieces();
  std::size_t SliceBytes() const;
  void MakeSlice(int slot, std::int64_t offset_y);
  void Hide();
  void PictureRow(std::int64_t offset_y, const image::Rect& reached, int row, int from, int to,
                  image::Pixel* out) const;

  std::unique_ptr<Wayland> wl_;
  forms::Form& form_;
  forms::Presenter& window_surface_;
  bool presented_pressed_ = false;  // the buttons' look the window's surface shows
  int scale_;
  int width_;  // the client area's, pixels
  int height_;
  std::vector<image::Rect> pieces_;  // the client area but the buttons, one subsurface each

  // What the window shows: the canvas with its top-left corner at (offset_x_, offset_y_) of
  // the client area, over the rectangle the copy reached, and background elsewhere.
  const image::Image* canvas_ = nullptr;
  std::int64_t offset_x_ = 0;
  std::int64_t offset_y_ = 0;
  image::Rect reached_;
  bool showing_ = false;  // the subsurfaces show the canvas
  bool dirty_ = false;    // a commit is due
  bool client_drew_ = false;
  int shown_slot_ = -1;
  int shown_d_ = 0;                        // the rows of its slice above the window's top, as last shown
  std::int64_t slice_offset_[2] = {0, 0};  // the canvas's offset each slice was made for
  bool slice_made_[2] = {false, false};
};

}  // namespace backends
