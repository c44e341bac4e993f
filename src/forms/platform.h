// What the event loop needs from the system it runs on: a clock, input as the system gives
// it (keys by neutral names, the pointer, the wheel, close requests and signals), events
// posted from other threads, the screen and its changes of resolution, a window for the form
// with a presenter that shows it, the failure box, the program's name and folder, and a hook
// for the window's native messages.
//
// Platforms: SdlPlatform (Linux, X11 or Wayland), Win32Platform, and OffscreenPlatform (no
// display, a manual clock, scripted input; the tests and the renderer use it). What one can
// do beyond the least is said as such (the resolution known before the window opens).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "forms/key_name.h"
#include "forms/presenter.h"
#include "forms/screen.h"
#include "image/image.h"

namespace forms {

class Form;

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

enum class InputKind {
  kNone,           // the deadline passed
  kPress,          // primary mouse button down at (x, y)
  kMotion,         // pointer moved to (x, y), from anywhere else
  kRelease,        // primary mouse button up at (x, y)
  kKeyDown,        // `key` went down, or `repeat`s as the desktop repeats a held key
  kKeyUp,          // `key` went up
  kExpose,         // the window must be drawn again, all of it (also after a change of size)
  kQuit,           // a close request, SIGINT or SIGTERM
  kWheel,          // the mouse wheel turned: `lines`, the desktop's lines for the notches turned
  kClick,          // a button clicked by other means than the pointer (a screen reader): `control`
  kScreenChanged,  // the desktop's resolution for the window changed: `dots_per_inch`
  kFileSaved,      // the file the platform was asked to watch was saved
};

struct InputEvent {
  InputKind kind = InputKind::kNone;
  int x = 0;  // window pixels, frame included
  int y = 0;
  KeyName key = KeyName::kOther;  // kKeyDown, kKeyUp
  bool repeat = false;            // kKeyDown: the desktop's repeat of a held key
  int lines = 0;                  // kWheel: on (towards the end) where positive, back where negative
  bool pages = false;             // kWheel: `lines` counts pages (the desktop scrolls a screen a notch)
  int control = 0;                // kClick: the button's place among the form's
  double dots_per_inch = 0.0;     // kScreenChanged
};

// What the command line asks of the window: to fill a monitor from the start, `monitor`
// from 1 in the desktop's order, or where 0, the one that holds the pointer; and to be
// see-through.
struct MonitorChoice {
  bool fill = false;
  int monitor = 0;
  bool see_through = false;  // the window shows the desktop through, where it composites
};

// A message the window had from its system, as the system gave it (on Windows: the window,
// the message and its two parameters). A hook that answers it sets `result`.
struct NativeMessage {
  void* window = nullptr;
  unsigned message = 0;
  std::uintptr_t w = 0;
  std::intptr_t l = 0;
  std::intptr_t result = 0;
};
// Returns whether it answered the message; else the window handles it as it would.
using NativeHook = std::function<bool(NativeMessage& message)>;

class Platform {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~Platform() = default;

  virtual Clock::time_point Now() = 0;
  // Opens the display, before the form is built; throws Failure when no window can be shown
  // at all. `alongside`, if given, runs meanwhile on a thread the platform starts once that
  // is safe (a thread must not take signals that are the platform's), and has ended on return.
  virtual void Open(const std::function<void()>& alongside) = 0;
  // Whether the desktop's resolution can be known before Open has returned. Then the loop
  // calls ScreenBeforeOpen on the thread that runs alongside Open, and builds and loads the
  // form there; and again after Open, should DisplayScreen turn out to be another after all,
  // or ScreenBeforeOpen give nothing.
  virtual bool KnowsScreenBeforeOpen() const { return false; }
  virtual std::optional<Screen> ScreenBeforeOpen() { return std::nullopt; }
  // The desktop the window shows on, once Open has run.
  virtual Screen DisplayScreen() const = 0;

  // Shows the form's window, and gives what presents it. The presenter is the platform's,
  // and serves until the next ShowAgain.
  virtual Presenter& Show(Form& form) = 0;
  // The window's form was built anew, for a change of resolution: the window takes the new
  // form's size, and shows it from now on. The form shown before is gone once this returns.
  virtual Presenter& ShowAgain(Form& form) = 0;

  // Where the window can fill a monitor: makes it do so (the monitor the command line chose,
  // or the one that holds it), or a window of its own size again, and gives the desktop as
  // the window now has it, Filled() the monitor's size. None where it cannot.
  virtual std::optional<Screen> FillMonitor(bool fill) {
    (void)fill;
    return std::nullopt;
  }
  // Hides the pointer while it is over the window, or shows it again.
  virtual void HidePointer(bool hidden) { (void)hidden; }
  // Watches `file` for saves where the platform can, each then posted as kFileSaved; false
  // where it cannot.
  virtual bool WatchFile(const std::filesystem::path& file) {
    (void)file;
    return false;
  }

  // Waits for the next input event, or until `deadline` has passed (kNone); also returns
  // kNone when a frame the presenter awaited has come.
  virtual InputEvent Wait(std::optional<Clock::time_point> deadline) = 0;
  // Hands Wait an event from another thread (a screen reader's action), waking it. Safe to
  // call from any thread while the window shows.
  virtual void PostFromElsewhere(const InputEvent& event) = 0;

  // Shows a failure to the user where that is possible; it is on standard error already.
  virtual void ShowFailure(const std::string& message) = 0;
  // The program's name, for its reports on standard error.
  virtual std::string ProgramName() const = 0;
  // The folder that holds the program. Throws Failure when the system cannot say.
  virtual std::filesystem::path ProgramFolder() const = 0;
  // Where the window's top-left corner (its frame's) is on the desktop, where the display
  // tells its clients (a Wayland compositor does not).
  virtual std::optional<Point> WindowOrigin() const { return std::nullopt; }
  // Every native message of the window goes to `hook` first, from now on; where the system
  // has no such messages, nothing does.
  virtual void HookNativeMessages(NativeHook hook) { (void)hook; }
};

}  // namespace forms
