// What the event loop needs from a place to show a window: a clock, a way to wait for input
// until a deadline, and a way to put the window's pixels in front of the user.
//
// Drivers implement it: SdlDriver and Win32Driver (a real window) and OffscreenDriver (no
// display, a manual clock, scripted input; the tests use it). What a display may offer beyond
// the least (its resolution known early, ticks handed over ahead of time) is said as such,
// whichever device offers it.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "forms/key_name.h"
#include "forms/screen.h"
#include "image/image.h"

namespace platform {

class Form;

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

enum class InputKind {
  kNone,           // the deadline passed
  kPress,          // primary mouse button down at (x, y)
  kMotion,         // pointer moved to (x, y)
  kRelease,        // primary mouse button up at (x, y)
  kKeyDown,        // `key` went down, or `repeat`s as the desktop repeats a held key
  kKeyUp,          // `key` went up
  kExpose,         // the window must be drawn again, all of it (also after a change of size)
  kQuit,           // a close request, SIGINT or SIGTERM
  kWheel,          // the mouse wheel turned: `lines`, the desktop's lines for the notches turned
  kClick,          // a button clicked by other means than the pointer (a screen reader): `control`
  kScreenChanged,  // the desktop's resolution for the window changed: `dots_per_inch`
};

struct InputEvent {
  InputKind kind = InputKind::kNone;
  int x = 0;  // window pixels, frame included
  int y = 0;
  KeyName key = KeyName::kOther;  // kKeyDown, kKeyUp
  bool repeat = false;            // kKeyDown: the desktop's repeat of a held key
  int lines = 0;               // kWheel: on (towards the end) where positive, back where negative
  bool pages = false;          // kWheel: `lines` counts pages (the desktop scrolls a screen a notch)
  int control = 0;             // kClick: the button's place among the form's
  double dots_per_inch = 0.0;  // kScreenChanged
};

class Driver {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~Driver() = default;

  virtual Clock::time_point Now() = 0;
  // Called before the form is built; throws Failure when no window can be shown at all.
  // `alongside`, if given, runs meanwhile on a thread the driver starts once that is safe
  // (a thread must not take signals that are the driver's), and has ended on return.
  virtual void Prepare(const std::function<void()>& alongside) = 0;
  // Whether the driver can tell the desktop's resolution before Prepare has run (a display
  // that can be asked on a connection of its own). Then the loop calls ScreenBeforePrepare on
  // the thread that runs alongside Prepare, and builds and loads the form there; and again
  // after Prepare, should DisplayScreen turn out to be another after all, or
  // ScreenBeforePrepare give nothing.
  virtual bool KnowsScreenBeforePrepare() const { return false; }
  virtual std::optional<Screen> ScreenBeforePrepare() { return std::nullopt; }
  virtual void Show(Form& form) = 0;
  // The window's form was built anew, for a change of resolution: the window takes the new
  // form's size, and shows it from now on. The form shown before is gone once this returns.
  virtual void ShowAgain(Form& form) { Show(form); }
  // Waits for the next input event, or until `deadline` has passed (kNone).
  virtual InputEvent Wait(std::optional<Clock::time_point> deadline) = 0;
  // Puts the window in front of the user: all of it, or where `changed` is not null, what
  // changed in that part of the client area since the last present.
  virtual void Present(Form& form, const Rect* changed) = 0;
  // Shows a failure to the user where that is possible; it is on standard error already.
  virtual void ShowFailure(const std::string& message) = 0;
  // The program's name, for its reports on standard error.
  virtual std::string ProgramName() const = 0;
  // The desktop the window will show on, once Prepare has run.
  virtual Screen DisplayScreen() const = 0;
  // Where the window's top-left corner (its frame's) is on the desktop, where the display
  // tells its clients (a Wayland compositor does not).
  virtual std::optional<Point> WindowOrigin() const { return std::nullopt; }
  // The window's handle on its system, for a bridge to its screen readers; null where none is.
  virtual void* NativeWindow() const { return nullptr; }
  // Hands Wait an event from another thread (a screen reader's action), waking it. Safe to
  // call from any thread while the window shows.
  virtual void PostFromElsewhere(const InputEvent& event) = 0;

  // Ticks can be handed over ahead of time: how long before its due time a tick may run. A
  // driver whose display can be told to show what it is sent no earlier than a given time
  // lets the loop run a few ticks in one wake-up and sleep between; with none (zero), each
  // tick runs when it is due.
  virtual Clock::duration TicksHandedOverAhead() { return Clock::duration::zero(); }
  // What is sent to the display from here on shows no earlier than `due`. Called before each
  // tick that runs ahead of its time, with due times that never go back.
  virtual void ShowNoEarlierThan(Clock::time_point /*due*/) {}
};

}  // namespace platform
