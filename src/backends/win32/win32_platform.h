// The real window on Windows: a native Win32 window whose tick is GDI's BitBlt.
//
// Implements: a caption-less window of the form's size plus its thin frame (drawn as on
// every other platform), at the dots per inch of the monitor that holds the pointer (the
// program is per-monitor DPI aware through its manifest), centred on that monitor's work
// area, with the program file's icon; the client area as a child window that the native
// push buttons sit in, so the layout's cut-off button is cut off by it; Escape ends the
// program, Return clicks the focused button, Space clicks it as any native button does;
// a close request, Ctrl+C or Ctrl+Break on an attached console, and the end of the session
// end the program with status 0; ticks from absolute deadlines, waited for with the system
// timer at 1 ms only while a timer runs (timeBeginPeriod), left as it was otherwise; the
// failure box (MessageBoxW) where there is a display; the credits file's 8-bit code page
// is the system's ANSI one.
// Fills a monitor where asked (a popup over the monitor's whole rectangle, not its work
// area), the pointer hidden over it through WM_SETCURSOR.
// Follows a move to a monitor of another dpi (WM_DPICHANGED): the window is built anew at the
// new resolution, in the rectangle the system suggests, kept on a monitor's work area.
// Lacks: a title bar, by design (its title names it in the taskbar and Alt+Tab only).
#pragma once

#include <windows.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "backends/win32/wheel.h"
#include "backends/win32/win32_layered.h"
#include "forms/accessibility_bridge.h"
#include "forms/event_loop.h"
#include "forms/platform.h"

namespace os {
class FileWatch;
}  // namespace os

namespace backends {

class Win32Device;

class Win32Platform : public forms::Platform {
 public:
  // `name` is the program's, for its reports.
  explicit Win32Platform(std::string name, forms::MonitorChoice monitor = {});
  ~Win32Platform() override;
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  Clock::time_point Now() override { return Clock::now(); }
  void Open(const std::function<void()>& alongside) override;
  forms::Presenter& Show(forms::Form& form) override;
  forms::Presenter& ShowAgain(forms::Form& form) override;
  forms::InputEvent Wait(std::optional<Clock::time_point> deadline) override;
  void ShowFailure(const std::string& message) override;
  std::string ProgramName() const override { return name_; }
  forms::Screen DisplayScreen() const override { return screen_; }
  std::optional<forms::Point> WindowOrigin() const override;
  std::optional<forms::Screen> FillMonitor(bool fill) override;
  void HidePointer(bool hidden) override;
  bool WatchFile(const std::filesystem::path& file) override;
  // The top-level window's messages (UI Automation's WM_GETOBJECT among them).
  void HookNativeMessages(forms::NativeHook hook) override { hook_ = std::move(hook); }
  void PostFromElsewhere(const forms::InputEvent& event) override;
  std::filesystem::path ProgramFolder() const override;
  // The top-level window and its client area, once shown: for tests that look at them.
  HWND FrameWindow() const { return frame_; }
  HWND ClientWindow() const { return client_; }
  // GDI bitmaps held for the canvas's bands now.
  std::size_t BandsHeld() const;

 private:
  static LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM w, LPARAM l);
  static LRESULT CALLBACK ClientProc(HWND window, UINT message, WPARAM w, LPARAM l);
  static BOOL WINAPI ConsoleControl(DWORD event);
  void Pump();
  void PlaceClient(forms::Form& form);
  void UseFineTimer(bool fine);
  void Place(const forms::Form& form);
  void ShowButtonsAsTheFormHasThem();
  forms::Presenter& Presenting();

  std::string name_;
  forms::MonitorChoice monitor_choice_;
  HMONITOR filled_ = nullptr;         // the monitor the window fills, where it fills one
  std::optional<POINT> unfilled_at_;  // the window's corner before F11 filled a monitor
  forms::Screen screen_;
  const forms::Form* form_ = nullptr;  // the form shown
  bool pointer_hidden_ = false;
  std::optional<POINT> pointer_;  // where the pointer last was over the client area
  HWND frame_ = nullptr;          // the top-level window, which draws the frame
  HWND client_ = nullptr;         // the client area, the buttons' parent
  std::vector<HWND> buttons_;
  HFONT button_font_ = nullptr;
  std::unique_ptr<Win32Device> device_;
  std::unique_ptr<win32::LayeredPresenter> layered_;  // in its place, where the window is see-through
  std::vector<std::uint32_t> frame_pixels_;           // the whole window composed, for the frame's repaints
  int frame_width_ = 0;
  int frame_height_ = 0;
  std::deque<forms::InputEvent> events_;
  win32::WheelTurns wheel_;
  std::mutex posted_lock_;  // events from other threads
  std::deque<forms::InputEvent> posted_;
  std::unique_ptr<os::FileWatch> file_watch_;  // posts from a thread of its own
  bool fine_timer_ = false;
  bool shown_ = false;             // a change of resolution before this is the window's making
  std::optional<RECT> suggested_;  // where Windows asked the window to be at its new resolution
  forms::NativeHook hook_;
};

// Builds a form for the program whose folder is given.
using ProgramFormFactory = std::function<std::unique_ptr<forms::Form>(const std::filesystem::path& program_folder,
                                                                      const forms::Screen& screen)>;
// Runs the form that make_form builds in a real window; `invoked_as` is how the program was
// started (argv[0]), whose file name names it in its reports. Returns the exit status.
// `fonts_ahead` are the fonts the form asks for, opened while the window is made; `reader`,
// if given, is told what the window shows, for a screen reader.
int RunInWindow(const char* invoked_as, const ProgramFormFactory& make_form,
                std::vector<text::FontRequest> fonts_ahead = {}, forms::AccessibilityBridge* reader = nullptr,
                forms::MonitorChoice monitor = {});

// Every DLL loaded from now on comes from the system's folder, never from the program's own
// (where a planted one would run its code in ours): the first thing the program does.
void SearchOnlyTheSystemForDlls();

// A window program has no console: where a console started it, its standard output and
// error go there (unless they were redirected already).
void UseParentConsole();

// The program's arguments, after its own name, in UTF-8: from the wide command line, where
// the 8-bit argv would have lost what the ANSI code page lacks.
std::vector<std::string> CommandLineArguments();

// The folder that holds the program file. Throws Failure when the system cannot say.
std::filesystem::path ProgramFolder();
// The console closed, or the session ending, ends a console's program once the handler the
// system calls for it returns: from now on that handler calls `stop` (with SIGTERM) and waits,
// a few seconds at most, until StoppedCleanly says what was written is gone. (Ctrl+C and
// Ctrl+Break come as SIGINT and SIGBREAK.)
void StopOnConsoleClose(void (*stop)(int));
void StoppedCleanly();

// Whether standard error is a console a person watches (for progress that redraws itself).
bool StandardErrorIsTerminal();
// Whether the program has a standard output to write to.
bool StandardOutputIsOpen();

}  // namespace backends
