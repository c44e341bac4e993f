// The window's picture drawn by SDL, where no display of our own keeps it: the whole window
// composed on each present (the changed part of it), then shown.
//
// - RendererPresenter: into a texture of the window's size in pixels, which an SDL renderer
//   draws whole; no vsync, so that a present never waits for the display. On a scaled
//   Wayland output the window is that many pixels, shown as they are.
// - SurfacePresenter: into SDL's window surface (shared memory on X11, with
//   SDL_HINT_FRAMEBUFFER_ACCELERATION "0"), only the changed rows and columns sent; a surface
//   of another format is composed in ours and converted by SDL.
//
// SDL frees and remakes the window surface after any change of size, so nothing here keeps a
// pointer into it past the next SDL call.
#pragma once

#include <memory>
#include <vector>

#include "forms/presenter.h"
#include "image/image.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_Renderer;
struct SDL_Texture;

namespace backends {

class RendererPresenter : public forms::Presenter {
 public:
  // None where SDL has no renderer for the window.
  static std::unique_ptr<RendererPresenter> Make(SDL_Window* window);
  ~RendererPresenter() override;
  RendererPresenter(const RendererPresenter&) = delete;
  RendererPresenter& operator=(const RendererPresenter&) = delete;

  void Present(forms::Form& form, const image::Rect* changed) override;

 private:
  explicit RendererPresenter(SDL_Renderer* renderer) : renderer_(renderer) {}
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;   // the window's image, at its size in pixels
  std::vector<image::Pixel> frame_;  // the same, composed here
  int width_ = 0;
  int height_ = 0;
  bool see_through_ = false;
};

class SurfacePresenter : public forms::Presenter {
 public:
  // Throws Failure where SDL cannot give the window a surface.
  explicit SurfacePresenter(SDL_Window* window);
  ~SurfacePresenter() override;
  SurfacePresenter(const SurfacePresenter&) = delete;
  SurfacePresenter& operator=(const SurfacePresenter&) = delete;

  void Present(forms::Form& form, const image::Rect* changed) override;

 private:
  SDL_Surface* Staging(const SDL_Surface& like);
  SDL_Window* window_;
  SDL_Surface* staging_ = nullptr;  // only where the window is not XRGB8888
  int width_ = 0;                   // the surface's size at the last present
  int height_ = 0;
};

}  // namespace backends
