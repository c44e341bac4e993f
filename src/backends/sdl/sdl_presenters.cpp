#include "backends/sdl/sdl_presenters.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "backends/sdl/sdl_failure.h"
#include "forms/compose.h"
#include "forms/form.h"

namespace backends {

std::unique_ptr<RendererPresenter> RendererPresenter::Make(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr) return nullptr;
  return std::unique_ptr<RendererPresenter>(new RendererPresenter(renderer));
}

RendererPresenter::~RendererPresenter() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
}

void RendererPresenter::Present(forms::Form& form, const image::Rect* changed) {
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) FailSdl("cannot show the window");
  const bool see_through = form.OnScreen().SeeThrough();
  if (texture_ == nullptr || width != width_ || height != height_ || see_through != see_through_) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    // See-through, the pixels' alpha goes to the window as it is (premultiplied, as the
    // compositor takes it), not blended over what the renderer held.
    texture_ = SDL_CreateTexture(renderer_, see_through ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888,
                                 SDL_TEXTUREACCESS_STREAMING, std::max(width, 1), std::max(height, 1));
    if (texture_ == nullptr || SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE) != 0) {
      FailSdl("cannot draw in the window");
    }
    see_through_ = see_through;
    frame_.assign(std::size_t(std::max(width, 1)) * std::max(height, 1), 0);
    width_ = width;
    height_ = height;
    changed = nullptr;  // a new texture: all of it
  }
  const image::Rect touched =
      forms::ComposeWindow(form, forms::FrameTarget{frame_.data(), width, height, width}, changed);
  if (touched.width > 0 && touched.height > 0) {
    const SDL_Rect rect{touched.left, touched.top, touched.width, touched.height};
    const image::Pixel* from = frame_.data() + std::size_t(touched.top) * width + touched.left;
    if (SDL_UpdateTexture(texture_, &rect, from, int(width * sizeof(image::Pixel))) != 0)
      FailSdl("cannot draw in the window");
  }
  // The whole texture every time: what a renderer shows after a present is not kept.
  if (SDL_RenderCopy(renderer_, texture_, nullptr, nullptr) != 0) FailSdl("cannot show the window");
  SDL_RenderPresent(renderer_);
}

// Taken now, not in the first tick: the first call sets up the surface's shared memory.
SurfacePresenter::SurfacePresenter(SDL_Window* window) : window_(window) {
  if (SDL_GetWindowSurface(window_) == nullptr) FailSdl("cannot draw in the window");
}

SurfacePresenter::~SurfacePresenter() {
  if (staging_ != nullptr) SDL_FreeSurface(staging_);
}

void SurfacePresenter::Present(forms::Form& form, const image::Rect* changed) {
  // Asked for afresh each time: after a change of size SDL has freed the old one.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) FailSdl("cannot draw in the window");
  if (surface->w != width_ || surface->h != height_) changed = nullptr;  // a new surface: all of it
  width_ = surface->w;
  height_ = surface->h;
  const bool direct =
      surface->format->format == SDL_PIXELFORMAT_RGB888 || surface->format->format == SDL_PIXELFORMAT_ARGB8888;
  SDL_Surface* target = direct ? surface : Staging(*surface);
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) FailSdl("cannot draw in the window");
  const image::Rect touched = forms::ComposeWindow(
      form, forms::FrameTarget{static_cast<image::Pixel*>(target->pixels), target->w, target->h, target->pitch / 4},
      changed);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  // Any other window format: composed in ours, and SDL converts.
  if (!direct && SDL_BlitSurface(staging_, nullptr, surface, nullptr) != 0) FailSdl("cannot draw in the window");
  // Only the rows and columns that changed go to the display.
  const SDL_Rect rect{touched.left, touched.top, touched.width, touched.height};
  if (rect.w > 0 && rect.h > 0 && SDL_UpdateWindowSurfaceRects(window_, &rect, 1) != 0)
    FailSdl("cannot show the window");
}

SDL_Surface* SurfacePresenter::Staging(const SDL_Surface& like) {
  if (staging_ != nullptr && (staging_->w != like.w || staging_->h != like.h)) {
    SDL_FreeSurface(staging_);
    staging_ = nullptr;
  }
  if (staging_ == nullptr) staging_ = SDL_CreateRGBSurfaceWithFormat(0, like.w, like.h, 32, SDL_PIXELFORMAT_RGB888);
  if (staging_ == nullptr) FailSdl("cannot draw in the window");
  return staging_;
}

}  // namespace backends
