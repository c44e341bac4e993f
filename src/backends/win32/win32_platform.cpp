#include "backends/win32/win32_platform.h"

#include <shellscalingapi.h>
#include <windowsx.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <thread>
#include <utility>

#include "backends/win32/win32_device.h"
#include "backends/win32/win32_layered.h"
#include "base/failure.h"
#include "base/utf8.h"
#include "forms/box_text.h"
#include "forms/compose.h"
#include "forms/form.h"
#include "forms/placement.h"
#include "io/text_encoding.h"
#include "os/file_watch.h"
#include "os/module.h"
#include "os/win32/files.h"
#include "os/win32/wide.h"

namespace backends {

namespace {

using os::win32::Narrow;
using os::win32::Wide;

constexpr wchar_t kFrameClass[] = L"CreditsWindow";
constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED
constexpr wchar_t kClientClass[] = L"CreditsClient";
constexpr UINT kQuitMessage = WM_APP + 1;  // from the console's handler, on its own thread
constexpr int kFirstButtonId = 100;

// The window that a console's Ctrl+C reaches, once it shows; before that, the handler ends
// the program itself, as loading has nothing to lose.
std::atomic<HWND> quit_target{nullptr};

// The credits file's 8-bit text, in the system's ANSI code page.
std::string DecodeAnsi(std::string_view bytes) {
  std::wstring wide;
  if (!bytes.empty()) {
    const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    wide.resize(std::size_t(std::max(length, 0)));
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), wide.data(), length);
  }
  return Narrow(wide);
}

std::string LastError(const char* what) {
  const DWORD code = GetLastError();
  std::string report = std::string(what) + " (error " + std::to_string(code);
  if (const std::string text = os::win32::SystemText(code); !text.empty()) report += ": " + text;
  return report + ")";
}

// The monitor under the pointer: the one the window shows on.
HMONITOR PointerMonitor() {
  POINT pointer{};
  GetCursorPos(&pointer);
  return MonitorFromPoint(pointer, MONITOR_DEFAULTTOPRIMARY);
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, ::HDC, LPRECT, LPARAM list) {
  reinterpret_cast<std::vector<HMONITOR>*>(list)->push_back(monitor);
  return TRUE;
}

// The monitors in the desktop's order.
std::vector<HMONITOR> Monitors() {
  std::vector<HMONITOR> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

RECT MonitorRect(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(monitor, &info);
  return info.rcMonitor;
}

forms::Size SizeOf(const RECT& rect) { return forms::Size{int(rect.right - rect.left), int(rect.bottom - rect.top)}; }

// The monitor's frames a second, or 0 where it does not say (1 is "the hardware's default").
double RefreshOf(HMONITOR monitor) {
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  if (!GetMonitorInfoW(monitor, &info) || !EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode)) return 0;
  return mode.dmDisplayFrequency > 1 ? double(mode.dmDisplayFrequency) : 0.0;
}

// A function of a system DLL that is not a known one (the system maps those from its own
// folder whatever is beside the program), loaded from the system's folder alone; null where
// the system lacks it.
template <typename Function>
Function* SystemFunction(const char* dll, const char* name) {
  return os::Module(dll).Find<Function*>(name);
}

double MonitorDpi(HMONITOR monitor) {
  static auto* const dpi_for_monitor = SystemFunction<decltype(GetDpiForMonitor)>("shcore.dll", "GetDpiForMonitor");
  UINT x = 0;
  UINT y = 0;
  if (dpi_for_monitor != nullptr && SUCCEEDED(dpi_for_monitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)) && y > 0) {
    return double(y);
  }
  ::HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? double(dpi) : forms::Screen::kDefaultDotsPerInch;
}

// The key's name: letters by their virtual-key codes, which are their capitals'. Space is
// left out: the native button takes it itself, and says so with BN_CLICKED.
forms::KeyName NameOf(WPARAM key) {
  if (key >= 'A' && key <= 'Z') return forms::Letter(char(key));
  switch (key) {
    case VK_RETURN:
      return forms::KeyName::kReturn;
    case VK_ESCAPE:
      return forms::KeyName::kEscape;
    case VK_PAUSE:
      return forms::KeyName::kPause;
    case VK_UP:
      return forms::KeyName::kUp;
    case VK_DOWN:
      return forms::KeyName::kDown;
    case VK_LEFT:
      return forms::KeyName::kLeft;
    case VK_RIGHT:
      return forms::KeyName::kRight;
    case VK_PRIOR:
      return forms::KeyName::kPageUp;
    case VK_NEXT:
      return forms::KeyName::kPageDown;
    case VK_HOME:
      return forms::KeyName::kHome;
    case VK_END:
      return forms::KeyName::kEnd;
    case VK_OEM_PLUS:
    case VK_ADD:
      return forms::KeyName::kPlus;
    case VK_OEM_MINUS:
    case VK_SUBTRACT:
      return forms::KeyName::kMinus;
    case '0':
    case VK_NUMPAD0:
      return forms::KeyName::kZero;
    case VK_F11:
      return forms::KeyName::kF11;
    default:
      return forms::KeyName::kOther;
  }
}

// `place` moved, as little as it takes, onto the work area of the monitor nearest it (its
// top-left corner first, where a window larger than the work area is wider).
RECT OnAWorkArea(RECT place) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoW(MonitorFromRect(&place, MONITOR_DEFAULTTONEAREST), &monitor) == 0) return place;
  const RECT& work = monitor.rcWork;
  const LONG width = place.right - place.left, height = place.bottom - place.top;
  const LONG left = std::max(std::min(place.left, work.right - width), work.left);
  const LONG top = std::max(std::min(place.top, work.bottom - height), work.top);
  return RECT{left, top, left + width, top + height};
}

Win32Platform* PlatformOf(HWND window) {
  return reinterpret_cast<Win32Platform*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace

Win32Platform::Win32Platform(std::string name, forms::MonitorChoice monitor)
    : name_(std::move(name)), monitor_choice_(monitor) {
  io::SetLegacyDecoder(DecodeAnsi);
}

Win32Platform::~Win32Platform() {
  file_watch_.reset();  // its thread posts to the window
  quit_target.store(nullptr);
  UseFineTimer(false);
  if (frame_ != nullptr) DestroyWindow(frame_);
  device_.reset();
  if (button_font_ != nullptr) DeleteObject(button_font_);
  io::SetLegacyDecoder(nullptr);
}

BOOL WINAPI Win32Platform::ConsoleControl(DWORD event) {
  HWND window = quit_target.load();
  // Still loading: nothing shows yet. Not ExitProcess, whose DLL detaches could wait forever
  // on a lock the loading thread holds.
  if (window == nullptr) TerminateProcess(GetCurrentProcess(), 0);
  PostMessageW(window, kQuitMessage, 0, 0);
  // The system ends the process when a close, logoff or shutdown handler returns: wait for
  // the program to end itself, which ends this thread too.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) Sleep(INFINITE);
  return TRUE;
}

void Win32Platform::Open(const std::function<void()>& alongside) {
  std::jthread fonts;
  if (alongside) fonts = std::jthread(alongside);
  SetConsoleCtrlHandler(ConsoleControl, TRUE);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW frame_class{};
  frame_class.cbSize = sizeof frame_class;
  frame_class.lpfnWndProc = FrameProc;
  frame_class.hInstance = instance;
  frame_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  frame_class.hIconSm = frame_class.hIcon;
  frame_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  frame_class.lpszClassName = kFrameClass;
  WNDCLASSEXW client_class = frame_class;
  client_class.lpfnWndProc = ClientProc;
  client_class.lpszClassName = kClientClass;
  if (RegisterClassExW(&frame_class) == 0 || RegisterClassExW(&client_class) == 0) {
    throw base::Failure(LastError("cannot register the window's class"));
  }
  // See-through: a layered window, where the desktop composites. Said once where it does
  // not, and the background drawn as always.
  bool see_through = false;
  if (monitor_choice_.see_through) {
    std::string why_not;
    see_through = win32::DesktopComposites(&why_not);
    if (!see_through)
      std::fprintf(stderr, "%s: %s: the window's background is drawn\n", name_.c_str(), why_not.c_str());
  }
  // Made now, hidden, so that a desktop that cannot show one says so before the file loads.
  SetLastError(0);
  frame_ = CreateWindowExW(WS_EX_APPWINDOW | (see_through ? WS_EX_LAYERED : 0), kFrameClass, L"",
                           WS_POPUP | WS_CLIPCHILDREN, 0, 0, 1, 1, nullptr, nullptr, instance, nullptr);
  if (frame_ == nullptr) {
    if (GetLastError() == 0) throw base::Failure("cannot open a window: there is no display to show it on");
    throw base::Failure(LastError("cannot open a window"));
  }
  SetWindowLongPtrW(frame_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // Animations turned off in the desktop's settings ask for less motion.
  BOOL animations = TRUE;
  if (!SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animations, 0)) animations = TRUE;
  screen_ =
      forms::Screen(MonitorDpi(PointerMonitor())).WithLessMotion(!animations).WithRefresh(RefreshOf(PointerMonitor()));
  if (monitor_choice_.fill) {
    const std::vector<HMONITOR> monitors = Monitors();
    if (monitor_choice_.monitor > int(monitors.size())) {
      throw base::Failure("there is no monitor " + std::to_string(monitor_choice_.monitor) +
                          " to fill: this desktop has " + std::to_string(monitors.size()));
    }
    filled_ = monitor_choice_.monitor > 0 ? monitors[std::size_t(monitor_choice_.monitor - 1)] : PointerMonitor();
    screen_ = screen_.WithDotsPerInch(MonitorDpi(filled_))
                  .WithRefresh(RefreshOf(filled_))
                  .Filling(SizeOf(MonitorRect(filled_)));
  }
  screen_ = screen_.WithSeeThrough(see_through);
}

std::optional<forms::Screen> Win32Platform::FillMonitor(bool fill) {
  if (frame_ == nullptr) return std::nullopt;
  // Where the user had the window, to put it back there on leaving the monitor.
  RECT window{};
  if (fill && GetWindowRect(frame_, &window)) unfilled_at_ = POINT{window.left, window.top};
  filled_ = fill ? MonitorFromWindow(frame_, MONITOR_DEFAULTTONEAREST) : nullptr;
  screen_ = screen_.Filling(fill ? std::optional(SizeOf(MonitorRect(filled_))) : std::nullopt);
  return screen_;
}

void Win32Platform::HidePointer(bool hidden) {
  pointer_hidden_ = hidden;
  // At once where the pointer is over the window; elsewhere WM_SETCURSOR says it when it comes.
  POINT at{};
  RECT window{};
  if (GetCursorPos(&at) && GetWindowRect(frame_, &window) && PtInRect(&window, at)) {
    SetCursor(hidden ? nullptr : LoadCursorW(nullptr, IDC_ARROW));
  }
}

// The native buttons shown and hidden as the form's are; a hidden one gives the keyboard to
// the client area, and takes it back as it shows.
void Win32Platform::ShowButtonsAsTheFormHasThem() {
  if (form_ == nullptr) return;
  for (std::size_t i = 0; i < buttons_.size() && i < form_->Buttons().size(); ++i) {
    const bool visible = form_->Buttons()[i]->Visible();
    if (visible == (IsWindowVisible(buttons_[i]) != FALSE)) continue;
    const bool focused = GetFocus() == buttons_[i] || GetFocus() == client_;
    ShowWindow(buttons_[i], visible ? SW_SHOWNA : SW_HIDE);
    if (focused && i == 0) SetFocus(visible ? buttons_[i] : client_);
  }
}

std::filesystem::path Win32Platform::ProgramFolder() const { return backends::ProgramFolder(); }

// A window program's standard output may be its parent console's, attached only when it is
// written to: taken as open, and a write that fails is still a failure.
bool StandardOutputIsOpen() { return true; }

namespace {

void (*console_stop)(int) = nullptr;
HANDLE stopped_cleanly = nullptr;

BOOL WINAPI OnConsoleClose(DWORD event) {
  if (event != CTRL_CLOSE_EVENT && event != CTRL_LOGOFF_EVENT && event != CTRL_SHUTDOWN_EVENT) return FALSE;
  console_stop(SIGTERM);
  // The system gives a closed console's programs five seconds.
  WaitForSingleObject(stopped_cleanly, 4000);
  return TRUE;
}

}  // namespace

void StopOnConsoleClose(void (*stop)(int)) {
  console_stop = stop;
  stopped_cleanly = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnConsoleClose, TRUE);
}

void StoppedCleanly() {
  if (stopped_cleanly != nullptr) SetEvent(stopped_cleanly);
}

bool StandardErrorIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

namespace {

// The program file, by its wide name. Throws Failure when the system cannot say.
std::filesystem::path ProgramFile() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (length == 0) throw base::Failure(LastError("cannot tell where the program file is"));
    if (length < path.size()) {
      path.resize(length);
      return std::filesystem::path(path);
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

std::filesystem::path ProgramFolder() { return ProgramFile().parent_path(); }

forms::Presenter& Win32Platform::Show(forms::Form& form) {
  const int frame = form.Layout().frame;
  const int width = form.Picture().Width();
  const int height = form.Picture().Height();
  frame_width_ = width + 2 * frame;
  frame_height_ = height + 2 * frame;
  // The title names the taskbar button and the Alt+Tab entry; a caption-less popup draws none.
  const forms::FormLayout& layout = form.Layout();
  SetWindowTextW(frame_, Wide(layout.caption.empty() ? layout.name : layout.caption).c_str());

  // The frame as every platform draws it, kept for the frame window's repaints.
  frame_pixels_.assign(std::size_t(frame_width_) * std::size_t(frame_height_), 0);
  forms::ComposeWindow(form, forms::FrameTarget{frame_pixels_.data(), frame_width_, frame_height_, frame_width_});

  form_ = &form;
  Place(form);

  HINSTANCE instance = GetModuleHandleW(nullptr);
  client_ = CreateWindowExW(0, kClientClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, frame, frame, width, height,
                            frame_, nullptr, instance, nullptr);
  if (client_ == nullptr) throw base::Failure(LastError("cannot open the window's client area"));
  SetWindowLongPtrW(client_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  int id = kFirstButtonId;
  for (const forms::CommandButton* button : form.Buttons()) {
    HWND made = CreateWindowExW(0, L"BUTTON", Wide(button->Caption()).c_str(),
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0, client_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), instance, nullptr);
    if (made == nullptr) throw base::Failure(LastError("cannot make the window's button"));
    buttons_.push_back(made);
  }
  PlaceClient(form);
  ShowButtonsAsTheFormHasThem();
  ShowWindow(frame_, SW_SHOW);
  SetForegroundWindow(frame_);
  if (!buttons_.empty()) SetFocus(buttons_.front());
  // The first messages of a shown window (its first paint, activation, the focus and the
  // input method it brings) are handled now, before the timers start.
  UpdateWindow(frame_);
  Pump();
  quit_target.store(frame_);
  shown_ = true;
  return Presenting();
}

// Centred on the work area of the monitor that holds the pointer; filling a monitor, over
// all of its rectangle, taskbar included.
void Win32Platform::Place(const forms::Form& form) {
  if (form.OnScreen().Filled() && filled_ != nullptr) {
    const RECT all = MonitorRect(filled_);
    SetWindowPos(frame_, HWND_TOP, all.left, all.top, frame_width_, frame_height_, SWP_NOACTIVATE);
    return;
  }
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(PointerMonitor(), &monitor);
  const RECT& work = monitor.rcWork;
  const image::Rect place = forms::PlaceWindow(image::Rect::FromEdges(work.left, work.top, work.right, work.bottom),
                                               frame_width_, frame_height_);
  SetWindowPos(frame_, nullptr, place.left, place.top, frame_width_, frame_height_, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The client area, its device and its native buttons (in the button's own face at the
// screen's resolution), placed and sized for the form.
void Win32Platform::PlaceClient(forms::Form& form) {
  const int frame = form.Layout().frame;
  SetWindowPos(client_, nullptr, frame, frame, form.Picture().Width(), form.Picture().Height(),
               SWP_NOZORDER | SWP_NOACTIVATE);
  device_.reset();
  layered_.reset();
  if (form.OnScreen().SeeThrough()) {
    layered_ = std::make_unique<win32::LayeredPresenter>(frame_, frame_width_, frame_height_);
  } else {
    device_ = std::make_unique<Win32Device>(client_, form);
    form.WritablePicture().SetRetainedImage(device_.get());
  }
  HFONT before = button_font_;
  button_font_ = nullptr;
  for (std::size_t i = 0; i < buttons_.size() && i < form.Buttons().size(); ++i) {
    const forms::CommandButton* button = form.Buttons()[i];
    const text::FontRequest& font = button->CaptionFont().Request();
    if (button_font_ == nullptr) {
      button_font_ = CreateFontW(-button->CaptionFont().PixelSize(), 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE,
                                 FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                 DEFAULT_PITCH, Wide(font.family).c_str());
    }
    const image::Rect& r = button->Bounds();
    SetWindowPos(buttons_[i], nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
    if (button_font_ != nullptr) SendMessageW(buttons_[i], WM_SETFONT, reinterpret_cast<WPARAM>(button_font_), TRUE);
  }
  if (before != nullptr) DeleteObject(before);
}

// The window at its new resolution: where Windows suggested, at the new form's size (which
// is the suggestion's own, to the pixel), with the client area and the buttons made anew.
forms::Presenter& Win32Platform::ShowAgain(forms::Form& form) {
  frame_width_ = form.Picture().Width() + 2 * form.Layout().frame;
  frame_height_ = form.Picture().Height() + 2 * form.Layout().frame;
  frame_pixels_.assign(std::size_t(frame_width_) * std::size_t(frame_height_), 0);
  forms::ComposeWindow(form, forms::FrameTarget{frame_pixels_.data(), frame_width_, frame_height_, frame_width_});
  const bool was_filled = form_ != nullptr && form_->OnScreen().Filled();
  form_ = &form;
  if (form.OnScreen().Filled() || was_filled) {
    suggested_.reset();
    if (was_filled && !form.OnScreen().Filled() && unfilled_at_) {
      // Out of the monitor to where the window was before it filled it, on a work area still.
      const POINT at = *std::exchange(unfilled_at_, std::nullopt);
      const RECT place = OnAWorkArea(RECT{at.x, at.y, at.x + frame_width_, at.y + frame_height_});
      SetWindowPos(frame_, nullptr, place.left, place.top, frame_width_, frame_height_, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      Place(form);  // into the monitor, or out of one it filled from the start to its middle
    }
  } else {
    RECT now{};
    GetWindowRect(frame_, &now);
    const RECT place = suggested_.value_or(now);
    suggested_.reset();
    SetWindowPos(frame_, nullptr, place.left, place.top, frame_width_, frame_height_, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  PlaceClient(form);
  ShowButtonsAsTheFormHasThem();
  InvalidateRect(frame_, nullptr, FALSE);
  InvalidateRect(client_, nullptr, FALSE);
  return Presenting();
}

forms::Presenter& Win32Platform::Presenting() {
  if (layered_ != nullptr) return *layered_;
  return *device_;
}

std::size_t Win32Platform::BandsHeld() const { return device_ != nullptr ? device_->BandsHeld() : 0; }

void Win32Platform::UseFineTimer(bool fine) {
  if (fine == fine_timer_) return;
  // The system timer at 1 ms only while ticks are due: a 10 ms tick would otherwise wait for
  // the next 15.6 ms step, and a fine timer kept the CPU from its power-saving states.
  using Period = UINT WINAPI(UINT);
  static auto* const begin = SystemFunction<Period>("winmm.dll", "timeBeginPeriod");
  static auto* const end = SystemFunction<Period>("winmm.dll", "timeEndPeriod");
  if (begin == nullptr || end == nullptr) return;
  if (fine) {
    begin(1);
  } else {
    end(1);
  }
  fine_timer_ = fine;
}

void Win32Platform::Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      events_.push_back({forms::InputKind::kQuit});
      continue;
    }
    // Keys go to the focused button; those with a name here go to the run time, wherever
    // the focus is. Bit 30 of a key-down is set when the key was down already: a repeat.
    if (message.message == WM_KEYDOWN || message.message == WM_KEYUP) {
      // Space is the focused button's own, but for a hidden one's: then the run time's.
      const bool space = message.wParam == VK_SPACE && GetFocus() == client_;
      if (const forms::KeyName key = space ? forms::KeyName::kSpace : NameOf(message.wParam);
          key != forms::KeyName::kOther) {
        const bool down = message.message == WM_KEYDOWN;
        events_.push_back({.kind = down ? forms::InputKind::kKeyDown : forms::InputKind::kKeyUp,
                           .key = key,
                           .repeat = down && (message.lParam & (1 << 30)) != 0});
        continue;
      }
    }
    if (message.message == WM_MOUSEWHEEL) {
      UINT lines = 3;
      SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
      if (const auto turned = wheel_.Turned(GET_WHEEL_DELTA_WPARAM(message.wParam), lines)) events_.push_back(*turned);
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

std::optional<forms::Point> Win32Platform::WindowOrigin() const {
  RECT window{};
  if (frame_ == nullptr || !GetWindowRect(frame_, &window)) return std::nullopt;
  return forms::Point{int(window.left), int(window.top)};
}

bool Win32Platform::WatchFile(const std::filesystem::path& file) {
  file_watch_ =
      os::FileWatch::Make(file, [this] { PostFromElsewhere(forms::InputEvent{forms::InputKind::kFileSaved}); });
  return file_watch_ != nullptr;
}

void Win32Platform::PostFromElsewhere(const forms::InputEvent& event) {
  {
    const std::lock_guard lock(posted_lock_);
    posted_.push_back(event);
  }
  // Any message wakes the wait; the frame's procedure passes this one by.
  if (frame_ != nullptr) PostMessageW(frame_, WM_NULL, 0, 0);
}

forms::InputEvent Win32Platform::Wait(std::optional<Clock::time_point> deadline) {
  UseFineTimer(deadline.has_value());
  ShowButtonsAsTheFormHasThem();
  for (;;) {
    Pump();
    {
      const std::lock_guard lock(posted_lock_);
      while (!posted_.empty()) {
        events_.push_back(posted_.front());
        posted_.pop_front();
      }
    }
    if (!events_.empty()) {
      const forms::InputEvent event = events_.front();
      events_.pop_front();
      return event;
    }
    DWORD timeout = INFINITE;
    if (deadline) {
      const auto left = *deadline - Now();
      if (left <= Clock::duration::zero()) return {forms::InputKind::kNone};
      timeout = DWORD(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    }
    MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

void Win32Platform::ShowFailure(const std::string& message) {
  // With no desktop there is nothing to show a box on, and standard error has the report.
  if (frame_ == nullptr) return;
  ShowWindow(frame_, SW_HIDE);
  // A long path shortened in its middle: the box would otherwise grow past the screen.
  MessageBoxW(nullptr, Wide(forms::BoxText(message)).c_str(), Wide(name_).c_str(),
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

LRESULT CALLBACK Win32Platform::FrameProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  Win32Platform* self = PlatformOf(window);
  if (self != nullptr && self->hook_) {
    forms::NativeMessage native{window, message, std::uintptr_t(w), std::intptr_t(l)};
    if (self->hook_(native)) return LRESULT(native.result);
  }
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      ::HDC dc = BeginPaint(window, &paint);
      if (self != nullptr && !self->frame_pixels_.empty()) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = self->frame_width_;
        info.bmiHeader.biHeight = -self->frame_height_;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, 0, 0, DWORD(self->frame_width_), DWORD(self->frame_height_), 0, 0, 0,
                          UINT(self->frame_height_), self->frame_pixels_.data(), &info, DIB_RGB_COLORS);
      }
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case kDpiChanged:
      // The one that comes while the window is made is for the resolution it was made at.
      // Any process may send it: a rectangle not given keeps the window where it is, and one
      // given is kept on the work area of the monitor it is nearest.
      if (self != nullptr && self->shown_) {
        if (l != 0) self->suggested_ = OnAWorkArea(*reinterpret_cast<const RECT*>(l));
        forms::InputEvent changed{forms::InputKind::kScreenChanged};
        changed.dots_per_inch = double(HIWORD(w));
        self->screen_ = self->screen_.WithDotsPerInch(changed.dots_per_inch);
        self->events_.push_back(changed);
      }
      return 0;
    case WM_DISPLAYCHANGE:
      // Filling a monitor whose resolution changed: the window anew at its new size.
      if (self != nullptr && self->shown_ && self->filled_ != nullptr && self->screen_.Filled()) {
        const forms::Size size = SizeOf(MonitorRect(self->filled_));
        if (size != *self->screen_.Filled()) {
          self->screen_ = self->screen_.Filling(size);
          forms::InputEvent changed{forms::InputKind::kScreenChanged};
          changed.dots_per_inch = self->screen_.DotsPerInch();
          self->events_.push_back(changed);
        }
      }
      return DefWindowProcW(window, message, w, l);
    case WM_CLOSE:
    case kQuitMessage:
      if (self != nullptr) self->events_.push_back({forms::InputKind::kQuit});
      return 0;
    case WM_ENDSESSION:
      // The session ends when this returns: the program ends now, as a close would end it.
      if (w != 0) ExitProcess(0);
      return 0;
    default:
      return DefWindowProcW(window, message, w, l);
  }
}

LRESULT CALLBACK Win32Platform::ClientProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  Win32Platform* self = PlatformOf(window);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      ::HDC dc = BeginPaint(window, &paint);
      if (self != nullptr && self->device_ != nullptr) self->device_->Paint(dc, paint.rcPaint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEMOVE: {
      // Windows says where the pointer is when a window shows or the cursor changes under
      // it too: only a move is one.
      const POINT at{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      if (self == nullptr || (self->pointer_ && self->pointer_->x == at.x && self->pointer_->y == at.y)) return 0;
      self->pointer_ = at;
      const int frame = self->form_ != nullptr ? self->form_->Layout().frame : 0;
      self->events_.push_back({forms::InputKind::kMotion, int(at.x) + frame, int(at.y) + frame});
      return 0;
    }
    case WM_SETCURSOR:
      if (self != nullptr && self->pointer_hidden_ && LOWORD(l) == HTCLIENT) {
        SetCursor(nullptr);
        return TRUE;
      }
      return DefWindowProcW(window, message, w, l);
    case WM_COMMAND:
      // The native button was clicked (by the mouse or Space): the form's one.
      if (HIWORD(w) == BN_CLICKED && self != nullptr) {
        self->events_.push_back({.kind = forms::InputKind::kClick, .control = 0});
      }
      return 0;
    default:
      return DefWindowProcW(window, message, w, l);
  }
}

void SearchOnlyTheSystemForDlls() {
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  // Drawing the button loads msimg32 on first need through a delayed import, which Wine looks
  // for in the program's folder whatever the default directories say: loaded now, from the
  // system's folder, it is found loaded then.
  os::Module("msimg32.dll");
}

std::vector<std::string> CommandLineArguments() {
  using Split = LPWSTR* WINAPI(LPCWSTR, int*);
  static auto* const split = SystemFunction<Split>("shell32.dll", "CommandLineToArgvW");
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* wide = split != nullptr ? split(GetCommandLineW(), &count) : nullptr;
  for (int i = 1; i < count; ++i) arguments.push_back(Narrow(wide[i]));
  if (wide != nullptr) LocalFree(wide);
  return arguments;
}

void UseParentConsole() {
  const bool out =
      GetStdHandle(STD_OUTPUT_HANDLE) != nullptr && GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_UNKNOWN;
  const bool err =
      GetStdHandle(STD_ERROR_HANDLE) != nullptr && GetFileType(GetStdHandle(STD_ERROR_HANDLE)) != FILE_TYPE_UNKNOWN;
  if ((out && err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
  SetConsoleOutputCP(CP_UTF8);  // the reports name files in any script
  if (!out) std::freopen("CONOUT$", "w", stdout);
  if (!err) std::freopen("CONOUT$", "w", stderr);
}

int RunInWindow(const char*, const ProgramFormFactory& make_form, std::vector<text::FontRequest> fonts_ahead,
                forms::AccessibilityBridge* reader, forms::MonitorChoice monitor) {
  // The program file's own name, wide: the 8-bit argv[0] loses what the code page lacks.
  std::string name = "credits.exe";
  try {
    name = Narrow(ProgramFile().filename().native());
  } catch (const base::Failure&) {
    // The report names the program as it ships; the folder's own failure comes with the form.
  }
  Win32Platform platform(name, monitor);
  forms::EventLoop loop(
      platform, [&](const forms::Screen& screen) { return make_form(platform.ProgramFolder(), screen); },
      std::move(fonts_ahead));
  loop.SetAccessibilityBridge(reader);
  return loop.Run();
}

}  // namespace backends
