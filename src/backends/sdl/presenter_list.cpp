#include "backends/sdl/presenter_list.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "backends/sdl/sdl_presenters.h"
#include "forms/form.h"
#if CREDITS_X11
#include "backends/x11/x11_device.h"
#endif
#if CREDITS_WAYLAND
#include "backends/wayland/wayland_device.h"
#endif

namespace backends {

PresenterSite::PresenterSite(SDL_Window* window) : window_(window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return;
#if CREDITS_X11
  if (info.subsystem == SDL_SYSWM_X11) {
    x11_ = info.info.x11.display;
    x11_window_ = info.info.x11.window;
  }
#endif
#if CREDITS_WAYLAND
  if (info.subsystem == SDL_SYSWM_WAYLAND) {
    wayland_ = info.info.wl.display;
    wayland_surface_ = info.info.wl.surface;
  }
#endif
}

PresenterSite::~PresenterSite() = default;

std::shared_ptr<forms::Presenter> PresenterSite::Renderer() {
  // No vsync asked: the ticks set the pace, and a present must never wait for the display.
  if (!std::exchange(renderer_tried_, true)) renderer_ = RendererPresenter::Make(window_);
  return renderer_;
}

namespace {

#if CREDITS_X11
// The X server's copy of the window's image, on X11 where the window's visual suits it.
std::shared_ptr<forms::Presenter> ServerCopy(PresenterSite& site) {
  if (site.X11() == nullptr) return nullptr;
  return X11Device::Make(site.X11(), site.X11Window(), *site.form);
}
#endif

#if CREDITS_WAYLAND
// Buffers the program owns on the compositor's subsurfaces, SDL's renderer drawing the
// window's own surface. Not filling a monitor: there "OK" shows and hides, which the buffers'
// pieces around it cannot follow, so the window of its own size alone has them.
std::shared_ptr<forms::Presenter> WaylandBuffers(PresenterSite& site) {
  if (site.Wayland() == nullptr || site.form->OnScreen().Filled()) return nullptr;
  std::shared_ptr<forms::Presenter> window_surface = site.Renderer();
  if (window_surface == nullptr) return nullptr;
  std::unique_ptr<WaylandDevice> device =
      WaylandDevice::Make(site.Wayland(), site.WaylandSurface(), *site.form, site.scale, *window_surface);
  if (device == nullptr) return nullptr;
  // The device draws on the renderer: it holds it for as long as it lives.
  return std::shared_ptr<forms::Presenter>(device.release(), [window_surface](forms::Presenter* gone) { delete gone; });
}
#endif

// SDL's renderer; not on X11, where SDL's window surface is shared memory and far cheaper.
std::shared_ptr<forms::Presenter> Renderer(PresenterSite& site) {
  if (site.X11() != nullptr) return nullptr;
  return site.Renderer();
}

// SDL's window surface, which every display has.
std::shared_ptr<forms::Presenter> Surface(PresenterSite& site) {
  return std::make_shared<SurfacePresenter>(site.Window());
}

constexpr MakePresenter kWays[] = {
#if CREDITS_X11
    ServerCopy,
#endif
#if CREDITS_WAYLAND
    WaylandBuffers,
#endif
    Renderer,
    Surface,
};

}  // namespace

std::span<const MakePresenter> PresenterWays() { return kWays; }

}  // namespace backends
