#include "platform/sdl_driver.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/compose.h"
#include "platform/event_loop.h"
#include "platform/failure.h"
#include "platform/form.h"
#include "platform/xpm.h"

namespace platform {

namespace {

[[noreturn]] void FailSdl(const std::string& what) { throw Failure(what + ": " + SDL_GetError()); }

bool IsRealDisplay(const char* driver) {
  return driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0 &&
         std::strcmp(driver, "evdev") != 0;
}

void SetIcon(SDL_Window* window, const char* const* xpm) {
  if (xpm == nullptr) return;
  const Image icon = ImageFromXpm(xpm);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, icon.Width(), icon.Height(), 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) FailSdl("cannot make the window's icon");
  for (int y = 0; y < icon.Height(); ++y) {
    std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + std::size_t(y) * surface->pitch, icon.Row(y),
                std::size_t(icon.Width()) * sizeof(Pixel));
  }
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

}  // namespace

SdlDriver::~SdlDriver() {
  if (homed_ != nullptr) homed_->MoveBack();
  if (staging_ != nullptr) SDL_FreeSurface(staging_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (video_) SDL_Quit();
}

void SdlDriver::Prepare() {
  // Without a display named anywhere, SDL would try every driver it has (and say so on
  // standard error) before settling on one that shows nothing.
  const bool display_named = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr ||
                             std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (!display_named) throw Failure("cannot open a window: no display");
  // Video only: a joystick or sensor subsystem would turn the wait for events into polling.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A click that also brings the window the focus still presses the button: by default SDL
  // drops a click that comes within 10 ms of the focus, which loses a quick first click.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) throw Failure(std::string("cannot open a window: ") + SDL_GetError());
  video_ = true;
  if (!IsRealDisplay(SDL_GetCurrentVideoDriver())) {
    const char* named = std::getenv("DISPLAY");
    throw Failure(std::string("cannot open a window: no display") +
                  (named != nullptr ? std::string(" (cannot reach DISPLAY ") + named + ")" : std::string()));
  }
}

void SdlDriver::Show(Form& form) {
  const FormLayout& layout = form.Layout();
  const int width = form.Picture().Width() + 2 * layout.frame;
  const int height = form.Picture().Height() + 2 * layout.frame;
  window_ = SDL_CreateWindow(layout.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_BORDERLESS);
  if (window_ == nullptr) FailSdl("cannot open a window");
  SetIcon(window_, layout.icon_xpm);
  // Taken now, not in the first tick: the first call sets up the surface's shared memory.
  if (SDL_GetWindowSurface(window_) == nullptr) FailSdl("cannot draw in the window");
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    display_fd_ = ConnectionNumber(info.info.x11.display);
    // SIGINT and SIGTERM, which SDL turns into a quit event, are let in only while waiting
    // on the display: arriving anywhere else they would leave the wait asleep, with no
    // deadline to wake it once the scroll is over.
    sigset_t quit_signals;
    sigemptyset(&quit_signals);
    sigaddset(&quit_signals, SIGINT);
    sigaddset(&quit_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &quit_signals, &wait_signals_);
    sigdelset(&wait_signals_, SIGINT);
    sigdelset(&wait_signals_, SIGTERM);
  }
}

InputEvent SdlDriver::Wait(std::optional<Clock::time_point> deadline) {
  for (;;) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      if (const std::optional<InputEvent> input = Translate(event)) return *input;
    }
    if (deadline && Clock::now() >= *deadline) return {};
    // Woken by the deadline with nothing from the display: no need to look for events again
    // now, since the next wait looks first.
    if (!WaitForDisplay(deadline) && deadline) return {};
  }
}

// Sleeps until the display has something to say or the deadline has come. On X11 that is a
// ppoll on the display's connection, precise to the microsecond and one wake-up a tick;
// elsewhere SDL's own wait, in whole milliseconds rounded up. Returns whether the display
// may have something to say.
bool SdlDriver::WaitForDisplay(std::optional<Clock::time_point> deadline) {
  if (display_fd_ >= 0) {
    pollfd connection{display_fd_, POLLIN, 0};
    timespec timeout{};
    if (deadline) {
      const auto left = std::max(*deadline - Clock::now(), Clock::duration::zero());
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
      timeout = timespec{time_t(ns / 1000000000), long(ns % 1000000000)};
    }
    // A signal (SIGTERM, SIGINT) interrupts the wait; SDL has turned it into a quit event.
    const int ready = ppoll(&connection, 1, deadline ? &timeout : nullptr, &wait_signals_);
    if ((connection.revents & (POLLHUP | POLLERR)) != 0) throw Failure("the display has gone away");
    return ready != 0;  // a signal (-1) may have queued a quit event
  }
  if (deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    return left > 0 && SDL_WaitEventTimeout(nullptr, int(left)) != 0;
  }
  if (SDL_WaitEvent(nullptr) == 0) FailSdl("the display stopped answering");
  return true;
}

std::optional<InputEvent> SdlDriver::Translate(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      return InputEvent{InputKind::kQuit};
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT) return InputEvent{InputKind::kPress, event.button.x, event.button.y};
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT)
        return InputEvent{InputKind::kRelease, event.button.x, event.button.y};
      break;
    case SDL_MOUSEMOTION:
      return InputEvent{InputKind::kMotion, event.motion.x, event.motion.y};
    case SDL_KEYDOWN: {
      const SDL_Keycode key = event.key.keysym.sym;
      if (event.key.repeat == 0 && (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE)) {
        return InputEvent{InputKind::kActivate};
      }
      break;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_RESTORED ||
          event.window.event == SDL_WINDOWEVENT_SHOWN) {
        return InputEvent{InputKind::kExpose};
      }
      break;
    default:
      break;
  }
  return std::nullopt;
}

void SdlDriver::Present(Form& form, const Image::Area* changed) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) FailSdl("cannot draw in the window");
  const bool direct =
      surface->format->format == SDL_PIXELFORMAT_RGB888 || surface->format->format == SDL_PIXELFORMAT_ARGB8888;
  Rect touched;
  if (direct) {
    const FrameTarget target{static_cast<Pixel*>(surface->pixels), surface->w, surface->h, surface->pitch / 4};
    const int frame = form.Layout().frame;
    Pixel* client = target.Row(frame) + frame;
    if (!form.Picture().LivesAt(client)) {
      // First present, or SDL made the surface anew: move the form's image in, draw it all.
      if (homed_ != nullptr) homed_->MoveBack();
      homed_ = form.hDC();
      homed_->MoveInto(client, target.pitch);
      changed = nullptr;
    }
    touched = ComposeWindow(form, target, changed);
  } else {
    // Any other window format: compose in ours, and let SDL convert.
    if (staging_ == nullptr)
      staging_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
    if (staging_ == nullptr) FailSdl("cannot draw in the window");
    touched = ComposeWindow(
        form, FrameTarget{static_cast<Pixel*>(staging_->pixels), staging_->w, staging_->h, staging_->pitch / 4},
        changed);
    if (SDL_BlitSurface(staging_, nullptr, surface, nullptr) != 0) FailSdl("cannot draw in the window");
  }
  // Only the rows and columns that changed go to the display.
  const SDL_Rect rect{touched.left, touched.top, touched.width, touched.height};
  if (rect.w > 0 && rect.h > 0 && SDL_UpdateWindowSurfaceRects(window_, &rect, 1) != 0)
    FailSdl("cannot show the window");
}

void SdlDriver::Release(Form& form) {
  if (homed_ == form.hDC()) {
    homed_->MoveBack();
    homed_ = nullptr;
  }
}

void SdlDriver::ShowFailure(const std::string& message) {
  // Without a display this returns at once with an error of its own, which is ignored: the
  // message is on standard error already.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, program_invocation_short_name, message.c_str(), window_);
}

int RunInWindow(const EventLoop::FormFactory& make_form) {
  SdlDriver driver;
  EventLoop loop(driver, make_form);
  return loop.Run();
}

}  // namespace platform
