// The real window: SDL2 video on X11 or Wayland.
//
// Implements: a borderless window of the form's size plus its frame, at the desktop's dots
// per inch (Xft.dpi on X11, 96 x the output's scale on Wayland), centred on the monitor that
// holds the pointer, with the form's icon; input as InputEvents (Return and Space for the
// focused button, Escape to close); presenting through the X server's copy of the window's
// image (X11Device), through wl_shm buffers the program owns on Wayland (WaylandDevice), or
// by composing the changed part of the window into SDL's window surface (X11 without a visual
// for that), or into a texture of the window's pixel size drawn by an SDL renderer (a
// compositor without what the device needs, and the rest); on X11, ticks run up to 100 ms ahead, each held on
// the server until due; SIGINT and SIGTERM, a lost display and the failure box, each ending
// the program through the run time.
// Follows a change of the desktop's resolution (Xft.dpi, XSETTINGS' Xft/DPI) and, on
// Wayland, a move to an output of another scale: the window is built anew at the new size.
// Lacks: any window manager decoration, by design; a size of its own choosing (a size forced
// on it shows the client area cut or bordered, never stretched).
//
// Facts this relies on: on X11, SDL_HINT_FRAMEBUFFER_ACCELERATION "0" keeps the window
// surface on plain shared memory instead of a software OpenGL renderer (a twentieth of the
// CPU). On Wayland there is no such surface, and SDL's renderer-backed one is only as large
// as the window in the compositor's units: on a scaled output it would be stretched, so the
// driver keeps a renderer of its own. A hidden high-density window knows the output's scale
// at once (its size in pixels over its size). SDL frees and remakes the window surface after
// any change of size, so nothing here keeps a pointer into it past the next SDL call. With no
// display SDL would quietly pick its "offscreen" video driver, so that is refused here.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "forms/driver.h"
#include "forms/event_loop.h"
#include "forms/reader.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_Renderer;
struct SDL_Texture;
struct _XDisplay;
union SDL_Event;

struct wl_display;

namespace platform {

class QuitSignals;
class QuitWatcher;
class X11Device;
class WaylandDevice;
namespace x11 {
class SettingsWatch;
}

class SdlDriver : public Driver {
 public:
  // `name` is the program's, for its reports.
  explicit SdlDriver(std::string name);
  ~SdlDriver() override;
  SdlDriver(const SdlDriver&) = delete;
  SdlDriver& operator=(const SdlDriver&) = delete;

  Clock::time_point Now() override { return Clock::now(); }
  void Prepare(const std::function<void()>& alongside) override;
  bool KnowsScreenBeforePrepare() const override;
  std::optional<Screen> ScreenBeforePrepare() override;
  void Show(Form& form) override;
  void ShowAgain(Form& form) override;
  InputEvent Wait(std::optional<Clock::time_point> deadline) override;
  void Present(Form& form, const Rect* changed) override;
  void ShowFailure(const std::string& message) override;
  std::string ProgramName() const override { return name_; }
  Screen DisplayScreen() const override { return screen_; }
  std::optional<Point> WindowOrigin() const override;
  void PostFromElsewhere(const InputEvent& event) override;
  // The folder that holds the program. Throws Failure when the system cannot say.
  std::filesystem::path ProgramFolder() const;
  Clock::duration TicksHandedOverAhead() override;
  void ShowNoEarlierThan(Clock::time_point due) override;
  // The window's X11 id once shown, or 0 off X11: for measurements that watch it.
  unsigned long X11Window() const { return x11_window_; }

 private:
  std::string name_;
  Screen screen_;
  std::optional<InputEvent> Translate(const SDL_Event& event) const;
  bool WaitForDisplay(std::optional<Clock::time_point> deadline);
  bool MayHaveEvents(bool deadline_ahead);
  void Place(int width, int height);
  SDL_Surface* Staging(const SDL_Surface& like);
  void PresentSurface(Form& form, const Rect* changed);
  void PresentRendered(Form& form, const Rect* changed);

  std::optional<InputEvent> TakePosted();
  std::optional<InputEvent> ResolutionChanged(const SDL_Event& event);
  void SizeWindow(const Form& form);
  void MakeWaylandDevice(Form& form);

  std::unique_ptr<WaylandDevice> wayland_;  // the compositor's copy of the canvas, where it can be
  bool presented_pressed_ = false;
  wl_display* wayland_display_ = nullptr;  // SDL's, where this driver waits on it

  std::unique_ptr<QuitSignals> quit_signals_;
  // Events from other threads, and what wakes a wait on the display for them.
  std::mutex posted_lock_;
  std::deque<InputEvent> posted_;
  int posted_fd_ = -1;
  bool posted_readable_ = false;
  std::unique_ptr<QuitWatcher> relay_;          // where SDL, not this driver, waits on the display
  std::unique_ptr<QuitWatcher> loading_watch_;  // until the window shows
  bool video_ = false;
  _XDisplay* x11_ = nullptr;  // the X11 connection, where that is the display
  unsigned long x11_window_ = 0;
#if CREDITS_X11
  std::unique_ptr<X11Device> device_;                   // the window's image on the X server, where it can be
  std::unique_ptr<x11::SettingsWatch> settings_watch_;  // for a change of resolution
#endif
  int display_fd_ = -1;
  bool display_lost_ = false;
  // What the last wait on the display's connection saw: SDL is asked for events only then,
  // or when Xlib holds some, or once in a while for SDL's own deferred work.
  bool display_readable_ = true;
  bool signal_readable_ = true;
  Clock::time_point next_pump_{};
  SDL_Window* window_ = nullptr;
  SDL_Surface* staging_ = nullptr;    // only where the window is not XRGB8888
  int scale_ = 1;                     // pixels to the compositor's unit (Wayland's output scale)
  SDL_Renderer* renderer_ = nullptr;  // where there is no X server to keep the image
  SDL_Texture* texture_ = nullptr;    // the window's image, at its size in pixels
  std::vector<Pixel> frame_;          // the same, composed here
  int surface_width_ = 0;             // the window surface's size at the last present
  int surface_height_ = 0;
};

// Builds a form for the program whose folder is given.
using ProgramFormFactory =
    std::function<std::unique_ptr<Form>(const std::filesystem::path& program_folder, const Screen& screen)>;

// The folder that holds the program file. Throws Failure when the system cannot say.
std::filesystem::path ProgramFolder();
// Whether standard error is a terminal a person watches (for progress that redraws itself).
bool StandardErrorIsTerminal();
// Whether the program has a standard output to write to (`>&-` leaves it none).
bool StandardOutputIsOpen();
// Whether the environment names a display to open a window on (DISPLAY, WAYLAND_DISPLAY or
// SDL_VIDEODRIVER); without one, no window can show.
bool DisplayNamed();

// Runs the form that make_form builds in a real window; `invoked_as` is how the program was
// started (argv[0]), whose file name names it in its reports. Returns the exit status.
// `fonts_ahead` are the fonts the form asks for, opened while the display opens; `reader`,
// if given, is told what the window shows, for a screen reader.
int RunInWindow(const char* invoked_as, const ProgramFormFactory& make_form, std::vector<FontRequest> fonts_ahead = {},
                Reader* reader = nullptr);

}  // namespace platform
