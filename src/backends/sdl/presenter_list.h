// The ways of putting SDL's window in front of the user, in the order they are tried: the
// first that can serve the window presents it. The platform names none of them; a new way is a
// folder of its own and one line in presenter_list.cpp.
#pragma once

#include <memory>
#include <span>

#include "forms/presenter.h"

struct SDL_Window;
struct _XDisplay;
struct wl_display;
struct wl_surface;

namespace forms {
class Form;
}  // namespace forms

namespace backends {

// What a way is given to judge whether it can serve the window, and to serve it: the window,
// the form it shows, and the display's connection under SDL's.
class PresenterSite {
 public:
  explicit PresenterSite(SDL_Window* window);
  ~PresenterSite();
  PresenterSite(const PresenterSite&) = delete;
  PresenterSite& operator=(const PresenterSite&) = delete;

  SDL_Window* Window() const { return window_; }
  _XDisplay* X11() const { return x11_; }  // the X11 connection, where that is the display
  unsigned long X11Window() const { return x11_window_; }
  wl_display* Wayland() const { return wayland_; }  // the Wayland connection, where that is it
  wl_surface* WaylandSurface() const { return wayland_surface_; }

  forms::Form* form = nullptr;  // the form to show, set before each choice
  int scale = 1;                // the form's pixels to the compositor's units

  // SDL's renderer for the window, made on the first ask and kept for the window's life (one
  // way draws the window's own surface with it while another presents the rest); null where
  // SDL has none for the window.
  std::shared_ptr<forms::Presenter> Renderer();

 private:
  SDL_Window* window_;
  _XDisplay* x11_ = nullptr;
  unsigned long x11_window_ = 0;
  wl_display* wayland_ = nullptr;
  wl_surface* wayland_surface_ = nullptr;
  std::shared_ptr<forms::Presenter> renderer_;
  bool renderer_tried_ = false;
};

// A way of presenting: a presenter for the site's form, or none where it cannot serve it.
using MakePresenter = std::shared_ptr<forms::Presenter> (*)(PresenterSite& site);

std::span<const MakePresenter> PresenterWays();

}  // namespace backends
