// The platform on Linux: SDL2 video on X11 or Wayland, and the presenter that suits the
// display, chosen once as the window first shows.
//
// Implements: a borderless window of the form's size plus its frame, at the desktop's dots
// per inch (Xft.dpi on X11, 96 x the output's scale on Wayland), centred on the monitor that
// holds the pointer, with the form's icon; input as InputEvents in neutral key names; SIGINT
// and SIGTERM, a lost display and the failure box, each ending the program through the run
// time. The presenter is the first of presenter_list.h's ways that can serve the window: the X
// server's copy on X11, the program's own buffers on Wayland, SDL's renderer, SDL's window
// surface; this names none of them, and asks a presenter only for what presenter.h offers.
// Follows a change of the desktop's resolution (XSETTINGS' Xft/DPI and Xft.dpi on X11, a move
// to an output of another scale on Wayland): the window is built anew at the new size.
// Lacks: any window manager decoration, by design; a size of its own choosing (a size forced
// on it shows the client area cut or bordered, never stretched).
//
// Facts this relies on: on X11, SDL_HINT_FRAMEBUFFER_ACCELERATION "0" keeps the window
// surface on plain shared memory instead of a software OpenGL renderer (a twentieth of the
// CPU). On Wayland SDL's renderer-backed surface is only as large as the window in the
// compositor's units, so a renderer of our own draws it. A hidden high-density window knows
// the output's scale at once (its size in pixels over its size). With no display SDL would
// quietly pick its "offscreen" video driver, so that is refused here.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "forms/accessibility_bridge.h"
#include "forms/event_loop.h"
#include "forms/platform.h"

struct SDL_Window;
struct _XDisplay;
union SDL_Event;
struct wl_display;

namespace os {
class FileWatch;
class QuitSignals;
class QuitWatcher;
class Wakeup;
}  // namespace os

namespace backends {

class PresenterSite;
namespace x11 {
class SettingsWatch;
class CompositorWatch;
}  // namespace x11

class SdlPlatform : public forms::Platform {
 public:
  // `name` is the program's, for its reports.
  explicit SdlPlatform(std::string name, forms::MonitorChoice monitor = {});
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  Clock::time_point Now() override { return Clock::now(); }
  void Open(const std::function<void()>& alongside) override;
  bool KnowsScreenBeforeOpen() const override;
  std::optional<forms::Screen> ScreenBeforeOpen() override;
  forms::Screen DisplayScreen() const override { return screen_; }
  forms::Presenter& Show(forms::Form& form) override;
  forms::Presenter& ShowAgain(forms::Form& form) override;
  forms::InputEvent Wait(std::optional<Clock::time_point> deadline) override;
  void PostFromElsewhere(const forms::InputEvent& event) override;
  void ShowFailure(const std::string& message) override;
  std::string ProgramName() const override { return name_; }
  std::filesystem::path ProgramFolder() const override;
  std::optional<forms::Point> WindowOrigin() const override;
  std::optional<forms::Screen> FillMonitor(bool fill) override;
  void HidePointer(bool hidden) override;
  bool WatchFile(const std::filesystem::path& file) override;
  // The window's X11 id once shown, or 0 off X11: for measurements that watch it.
  unsigned long X11Window() const { return x11_window_; }

 private:
  forms::Presenter& PresenterFor(forms::Form& form);
  std::optional<forms::InputEvent> Translate(const SDL_Event& event);
  void NotePointer();
  std::optional<forms::InputEvent> ResolutionChanged(const SDL_Event& event);
  std::optional<forms::InputEvent> TakePosted();
  bool WaitForDisplay(std::optional<Clock::time_point> deadline);
  bool MayHaveEvents(bool deadline_ahead);
  void SizeWindow(const forms::Form& form);
  void Place(int width, int height);
  int DisplayChosen() const;
  std::optional<forms::Size> DisplaySize(int display) const;

  std::string name_;
  forms::MonitorChoice monitor_;
  int display_ = 0;  // SDL's display the window fills, where it fills one
  forms::Screen screen_;
  std::unique_ptr<os::QuitSignals> quit_signals_;
  // Events from other threads, and what wakes a wait on the display for them.
  std::mutex posted_lock_;
  std::deque<forms::InputEvent> posted_;
  std::unique_ptr<os::Wakeup> posted_wakeup_;
  bool posted_readable_ = false;
  std::unique_ptr<os::FileWatch> file_watch_;       // posts from a thread of its own
  std::unique_ptr<os::QuitWatcher> relay_;          // where SDL, not this platform, waits on the display
  std::unique_ptr<os::QuitWatcher> loading_watch_;  // until the window shows
  bool video_ = false;
  SDL_Window* window_ = nullptr;
  int scale_ = 1;             // pixels to the compositor's unit (Wayland's output scale)
  _XDisplay* x11_ = nullptr;  // the X11 connection, where that is the display
  unsigned long x11_window_ = 0;
#if CREDITS_X11
  std::unique_ptr<x11::SettingsWatch> settings_watch_;      // for a change of resolution
  std::unique_ptr<x11::CompositorWatch> compositor_watch_;  // see-through: the manager that shows it so
#endif
  bool waits_on_wayland_ = false;  // this platform's wait is on SDL's Wayland connection

  // Where the pointer was last seen, in window pixels: a window that shows, fills the screen
  // or changes the cursor under it is told where it is, which is no move.
  std::optional<forms::Point> pointer_;

  std::unique_ptr<PresenterSite> site_;          // what the ways of presenting are given
  std::shared_ptr<forms::Presenter> presenter_;  // the first of them that serves the window

  int display_fd_ = -1;                // where this platform waits on the display's connection itself
  std::vector<unsigned> held_before_;  // X keycodes down before the window showed, and not up since
  bool held_key_next_ = false;         // SDL's next key down is one of them
  bool display_lost_ = false;          // or one with no seat, where nobody could answer a failure box
  // What the last wait on the display's connection saw: SDL is asked for events only then,
  // or when Xlib holds some, or once in a while for SDL's own deferred work.
  bool display_readable_ = true;
  bool signal_readable_ = true;
  Clock::time_point next_pump_{};
};

// Builds a form for the program whose folder is given.
using ProgramFormFactory = std::function<std::unique_ptr<forms::Form>(const std::filesystem::path& program_folder,
                                                                      const forms::Screen& screen)>;

// Runs the form that make_form builds in a real window; `invoked_as` is how the program was
// started (argv[0]), whose file name names it in its reports. Returns the exit status.
// `fonts_ahead` are the fonts the form asks for, opened while the display opens; `reader`,
// if given, is told what the window shows, for a screen reader.
int RunInWindow(const char* invoked_as, const ProgramFormFactory& make_form,
                std::vector<text::FontRequest> fonts_ahead = {}, forms::AccessibilityBridge* reader = nullptr,
                forms::MonitorChoice monitor = {});

}  // namespace backends
