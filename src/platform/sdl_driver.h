// The real window: SDL2 video on X11 (or Wayland), shown through the window surface.
//
// Implements: a borderless window of the form's size plus its frame, centred on screen, with
// the form's icon; input as InputEvents; presents by composing into the window surface.
// Lacks: any window manager decoration, by design; resizing.
//
// Where the window surface is XRGB8888 the form's own image moves into it (Image::MoveInto),
// so what the form copies or prints lands in the surface directly, and presenting only
// draws the buttons over it and sends the changed rectangle. Release moves it back.
//
// Facts this relies on: SDL_HINT_FRAMEBUFFER_ACCELERATION "0" keeps the window surface on
// plain shared memory instead of a software OpenGL renderer (a twentieth of the CPU); with no
// display SDL would quietly pick its "offscreen" video driver, so that is refused here.
#pragma once

#include <signal.h>

#include "platform/driver.h"
#include "platform/event_loop.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace platform {

class SdlDriver : public Driver {
 public:
  SdlDriver() = default;
  ~SdlDriver() override;
  SdlDriver(const SdlDriver&) = delete;
  SdlDriver& operator=(const SdlDriver&) = delete;

  Clock::time_point Now() override { return Clock::now(); }
  void Prepare() override;
  void Show(Form& form) override;
  InputEvent Wait(std::optional<Clock::time_point> deadline) override;
  void Present(Form& form, const Image::Area* changed) override;
  void Release(Form& form) override;
  void ShowFailure(const std::string& message) override;

 private:
  static std::optional<InputEvent> Translate(const SDL_Event& event);
  bool WaitForDisplay(std::optional<Clock::time_point> deadline);

  bool video_ = false;
  int display_fd_ = -1;      // the X11 connection, where that is the display
  sigset_t wait_signals_{};  // the signal mask while waiting on it
  SDL_Window* window_ = nullptr;
  SDL_Surface* staging_ = nullptr;  // only where the window is not XRGB8888
  Image* homed_ = nullptr;          // the form's image, while it lives in the window surface
};

// Runs a form in a real window. Returns the exit status.
int RunInWindow(const EventLoop::FormFactory& make_form);

}  // namespace platform
