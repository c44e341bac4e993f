#include "backends/sdl/sdl_platform.h"

#include <SDL.h>
#if CREDITS_X11 || CREDITS_WAYLAND
#include <SDL_syswm.h>
#endif
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

#if CREDITS_X11
#include "backends/x11/x11_desktop.h"
#endif
#if CREDITS_WAYLAND
#include <wayland-client.h>

#include "backends/wayland/seat.h"
#endif
#include "backends/sdl/presenter_list.h"
#include "backends/sdl/sdl_failure.h"
#include "base/failure.h"
#include "forms/box_text.h"
#include "forms/event_loop.h"
#include "forms/form.h"
#include "forms/placement.h"
#include "forms/screen.h"
#include "image/xpm.h"
#include "os/file_watch.h"
#include "os/linux/failure_box.h"
#include "os/linux/process.h"
#include "os/linux/quit_signals.h"
#include "os/linux/session_bus.h"
#include "os/linux/wakeup.h"

namespace backends {

namespace {

constexpr auto kPumpInterval = std::chrono::milliseconds(100);
// How long the session bus may take to greet us before the window goes on without it.
constexpr auto kBusWait = std::chrono::milliseconds(1000);

bool IsRealDisplay(const char* driver) {
  return driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0 &&
         std::strcmp(driver, "evdev") != 0;
}

void SetIcon(SDL_Window* window, std::span<const char* const> xpm) {
  if (xpm.empty()) return;
  const image::Image icon = image::ImageFromXpm(xpm);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, icon.Width(), icon.Height(), 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) FailSdl("cannot make the window's icon");
  for (int y = 0; y < icon.Height(); ++y) {
    std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + std::size_t(y) * surface->pitch, icon.Row(y),
                std::size_t(icon.Width()) * sizeof(image::Pixel));
  }
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

bool Contains(const SDL_Rect& r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

}  // namespace

SdlPlatform::SdlPlatform(std::string name, forms::MonitorChoice monitor) : name_(std::move(name)), monitor_(monitor) {
#if CREDITS_X11
  // Before any other call into Xlib: two threads may open connections at once (ScreenBeforeOpen).
  XInitThreads();
#endif
}

SdlPlatform::~SdlPlatform() {
  file_watch_.reset();  // its thread posts through SDL
  relay_.reset();
  loading_watch_.reset();
  if (display_lost_) {
    // Every call would only meet the broken connection.
    if (presenter_ != nullptr) presenter_->Abandon();
    return;
  }
  presenter_.reset();  // while SDL's connection is open
  site_.reset();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (video_) SDL_Quit();
}

// SDL 2 takes X11 wherever DISPLAY is set, unless told another driver: there the display's
// resolution can be read on a short connection of our own while SDL starts, which takes it
// as long again as loading the credits.
bool SdlPlatform::KnowsScreenBeforeOpen() const {
#if CREDITS_X11
  // A monitor to fill is known once SDL has the display's monitors, and whether the window
  // can be see-through once it has the compositing manager's.
  if (monitor_.fill || monitor_.see_through) return false;
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return std::getenv("DISPLAY") != nullptr && (driver == nullptr || std::strncmp(driver, "x11", 3) == 0);
#else
  return false;
#endif
}

// On the thread beside Open's, which opens a connection of SDL's meanwhile: Xlib is made
// safe for that in the constructor.
std::optional<forms::Screen> SdlPlatform::ScreenBeforeOpen() {
#if CREDITS_X11
  _XDisplay* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::nullopt;  // Open says why
  const forms::Screen screen = x11::DesktopScreen(display);
  XCloseDisplay(display);
  return screen;
#else
  return std::nullopt;
#endif
}

void SdlPlatform::Open(const std::function<void()>& alongside) {
  // Without a display named anywhere, SDL would try every driver it has (and say so on
  // standard error) before settling on one that shows nothing.
  if (!os::DisplayNamed()) throw base::Failure("cannot open a window: no display");
  // The environment is set before any other thread starts: setting it while another thread
  // reads it (Xlib does, opening a display) can leave that thread reading freed memory.
  // With no session bus named, SDL's D-Bus code would start one (dbus-launch, with a hidden
  // window of its own on the display): seconds where HOME cannot be written, and sometimes
  // SDL's offscreen driver instead of the display. Nothing we use needs a bus.
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (bus == nullptr) {
    SDL_setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  } else if (!os::SessionBusAnswers(bus, kBusWait)) {
    // A bus that takes connections and never answers (its daemon stopped) would hold SDL's
    // start for good: the window shows without it, as where there is none.
    std::cerr << "credits: the session bus does not answer; going on without it" << std::endl;
    SDL_setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  }
  // The window takes no text, so the compose table that the input method reads as SDL starts
  // (some 6,000 lines for a UTF-8 locale, half of SDL's start) is left empty, unless the
  // user named one: a file of one blank line, since xkbcommon maps the file and says it
  // cannot read an empty one (/dev/null included) on every start.
  if (std::getenv("XCOMPOSEFILE") == nullptr) {
    static const int empty_table = memfd_create("credits-compose", MFD_CLOEXEC);
    if (empty_table >= 0 && write(empty_table, "\n", 1) == 1) {
      SDL_setenv("XCOMPOSEFILE", ("/proc/self/fd/" + std::to_string(empty_table)).c_str(), 1);
    }
  }
  // Before SDL starts a thread, so that every thread has the quit signals blocked; SDL's own
  // handlers would only queue a quit event that a blocking call may never read.
  quit_signals_ = std::make_unique<os::QuitSignals>();
  posted_wakeup_ = std::make_unique<os::Wakeup>();
  os::IgnoreBrokenPipes();
  // Until the window shows, nothing reads events: a quit signal ends the program at once,
  // also while a long credits file loads.
  loading_watch_ = std::make_unique<os::QuitWatcher>(*quit_signals_, [] { os::QuitSignals::ExitNow(0); });
  // Started now, with the quit signals blocked as in every thread; joined on any return.
  std::jthread beside;
  if (alongside) beside = std::jthread(alongside);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A click that also brings the window the focus still presses the button: by default SDL
  // drops a click that comes within 10 ms of the focus, which loses a quick first click.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // A borderless window has no decorations to draw: libdecor's plugins would only be looked
  // for, and their absence said, on every Wayland start.
  SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
#if CREDITS_WAYLAND
  // SDL starts on Wayland where asked to, or where no X display is named; and crashes there on
  // a compositor with no seat. Such a compositor is said so, as a display that cannot be used.
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const char* x_display = std::getenv("DISPLAY");
  const bool wayland = asked != nullptr ? std::strncmp(asked, "wayland", 7) == 0 : x_display == nullptr || !*x_display;
  if (wayland && WaylandCompositorHasSeat() == false) {
    display_lost_ = true;  // nobody there could dismiss a failure box either
    throw base::Failure(
        "cannot open a window: the Wayland compositor has no input seat (no keyboard, pointer or touch), and this "
        "system's SDL cannot start without one");
  }
#endif
  // Video only: a joystick or sensor subsystem would turn the wait for events into polling.
  if (SDL_Init(SDL_INIT_VIDEO) != 0) throw base::Failure(std::string("cannot open a window: ") + SDL_GetError());
  video_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!IsRealDisplay(driver)) {
    const char* named = std::getenv("DISPLAY");
    throw base::Failure(std::string("cannot open a window: no display") +
                        (named != nullptr ? std::string(" (cannot reach DISPLAY ") + named + ")" : std::string()));
  }
  const bool on_x11 = std::strcmp(driver, "x11") == 0;
  if (on_x11) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // See-through: a window of a visual with alpha, where a compositing manager shows it so.
  // Said once where it cannot be, and the background drawn as always.
  bool see_through = false;
  if (monitor_.see_through) {
    std::string why_not = "a see-through window is made on X11 and Wayland only";
    if (std::strcmp(driver, "wayland") == 0) {
      // Every Wayland compositor composites: the renderer's surface needs only alpha.
      SDL_SetHint(SDL_HINT_VIDEO_EGL_ALLOW_TRANSPARENCY, "1");
      SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
      see_through = true;
    }
#if CREDITS_X11
    if (on_x11) {
      if (const std::optional<unsigned long> visual = x11::SeeThroughVisual(&why_not)) {
        SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, std::to_string(*visual).c_str());
        see_through = true;
      }
    }
#endif
    if (!see_through) std::cerr << name_ << ": " << why_not << ": the window's background is drawn" << std::endl;
  }
  // Made now, hidden, so that the desktop can be asked its resolution before the form is
  // built from its twips; Show gives it its size and place. Elsewhere than X11 the window
  // has the output's density of pixels, so that a scaled output shows them as they are.
  window_ = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                             SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN | (on_x11 ? 0 : SDL_WINDOW_ALLOW_HIGHDPI));
  if (window_ == nullptr) FailSdl("cannot open a window");
#if CREDITS_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    x11_ = info.info.x11.display;
    x11_window_ = info.info.x11.window;
    display_fd_ = ConnectionNumber(info.info.x11.display);
    x11::ExitQuietlyOnLostDisplay(name_);
    screen_ = x11::DesktopScreen(x11_);
  }
#endif
  if (x11_ == nullptr) {
    // Wayland's scale is a whole number; a 2x output is a 192-dpi desktop.
    int width = 0, height = 0, pixels_wide = 0, pixels_high = 0;
    SDL_GetWindowSize(window_, &width, &height);
    SDL_GetWindowSizeInPixels(window_, &pixels_wide, &pixels_high);
    scale_ = width > 0 ? std::clamp(pixels_wide / width, 1, 8) : 1;
    screen_ = forms::Screen(forms::Screen::kDefaultDotsPerInch * scale_);
  }
  screen_ = screen_.WithSeeThrough(see_through);
  if (monitor_.fill) {
    display_ = DisplayChosen();
    screen_ = screen_.Filling(DisplaySize(display_));
  }
  // The monitor's frames a second, which bound how close together ticks are worth having.
  // Not for a window on X11, whose form is built before the display opens (from XSETTINGS
  // alone): it keeps ticks 10 ms apart at the least.
  SDL_DisplayMode mode;
  const int display = monitor_.fill ? display_ : std::max(SDL_GetWindowDisplayIndex(window_), 0);
  if ((monitor_.fill || x11_ == nullptr) && SDL_GetCurrentDisplayMode(display, &mode) == 0) {
    screen_ = screen_.WithRefresh(mode.refresh_rate);
  }
}

// The monitor the command line named, or the one that holds the pointer.
int SdlPlatform::DisplayChosen() const {
  const int displays = SDL_GetNumVideoDisplays();
  if (monitor_.monitor > 0) {
    if (monitor_.monitor > displays) {
      throw base::Failure("there is no monitor " + std::to_string(monitor_.monitor) + " to fill: this desktop has " +
                          std::to_string(displays));
    }
    return monitor_.monitor - 1;
  }
  int pointer_x = 0, pointer_y = 0;
  SDL_GetGlobalMouseState(&pointer_x, &pointer_y);
  for (int i = 0; i < displays; ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) == 0 && Contains(bounds, pointer_x, pointer_y)) return i;
  }
  return 0;
}

// In pixels: the compositor's units times its scale.
std::optional<forms::Size> SdlPlatform::DisplaySize(int display) const {
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(display, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) {
    throw base::Failure(std::string("cannot fill the monitor: ") + SDL_GetError());
  }
  return forms::Size{bounds.w * scale_, bounds.h * scale_};
}

// F11: the monitor the window is on, or the window of its own size again.
std::optional<forms::Screen> SdlPlatform::FillMonitor(bool fill) {
  if (window_ == nullptr) return std::nullopt;
  if (fill) {
    display_ = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    screen_ = screen_.Filling(DisplaySize(display_));
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(display_, &mode) == 0) screen_ = screen_.WithRefresh(mode.refresh_rate);
  } else {
    SDL_SetWindowFullscreen(window_, 0);
    screen_ = screen_.Filling(std::nullopt);
  }
  return screen_;
}

void SdlPlatform::HidePointer(bool hidden) { SDL_ShowCursor(hidden ? SDL_DISABLE : SDL_ENABLE); }

bool SdlPlatform::WatchFile(const std::filesystem::path& file) {
  file_watch_ =
      os::FileWatch::Make(file, [this] { PostFromElsewhere(forms::InputEvent{forms::InputKind::kFileSaved}); });
  return file_watch_ != nullptr;
}

forms::Presenter& SdlPlatform::Show(forms::Form& form) {
  // From here the loop reads quit signals: a signal that comes meanwhile waits for it. Where
  // SDL does the waiting (every video driver but X11, whose connection this platform polls
  // itself), a thread turns a quit signal into SDL's quit event, which wakes that wait.
  loading_watch_.reset();
  if (x11_ == nullptr) {
    relay_ = std::make_unique<os::QuitWatcher>(*quit_signals_, [] {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    });
  }
  const forms::FormLayout& layout = form.Layout();
  // The title names it in task lists and window switchers (WM_NAME, xdg_toplevel's title);
  // without a frame, nothing draws it.
  SDL_SetWindowTitle(window_, (layout.caption.empty() ? layout.name : layout.caption).c_str());
  SetIcon(window_, layout.icon_xpm);
  SizeWindow(form);
#if CREDITS_X11
  if (x11_ != nullptr) {
    // Asked while nothing shows yet, so that no key meant for the window can be among them;
    // the server's key events are heard from now, to know when each goes up.
    held_before_ = x11::KeycodesDown(x11_);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
#endif
  SDL_ShowWindow(window_);
  NotePointer();
#if CREDITS_X11
  if (x11_ != nullptr) {
    // The desktop's settings are watched from now: a change of resolution builds the window anew.
    settings_watch_ = std::make_unique<x11::SettingsWatch>(x11_);
    if (screen_.SeeThrough()) compositor_watch_ = std::make_unique<x11::CompositorWatch>(x11_);
  }
#endif
  site_ = std::make_unique<PresenterSite>(window_);
  return PresenterFor(form);
}

// The window at the new form's size, placed anew, its presenter made for it.
forms::Presenter& SdlPlatform::ShowAgain(forms::Form& form) {
  // The same size again (the file read anew): the window stays where the user put it.
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  const int frame = 2 * form.Layout().frame;
  const bool same = !screen_.Filled() && width == (form.Picture().Width() + frame + scale_ - 1) / scale_ &&
                    height == (form.Picture().Height() + frame + scale_ - 1) / scale_;
  if (!same) SizeWindow(form);
  NotePointer();
  return PresenterFor(form);
}

// The first way of presenting that can serve the form. The one before goes first: what it
// sent plays out before the new one draws, and it lets go of what it made on the display.
forms::Presenter& SdlPlatform::PresenterFor(forms::Form& form) {
  if (presenter_ != nullptr) presenter_->HandOver();
  presenter_.reset();
  site_->form = &form;
  site_->scale = scale_;
  for (const MakePresenter make : PresenterWays()) {
    if ((presenter_ = make(*site_)) != nullptr) break;
  }
  // A presenter that reads the display's connection itself: the wait is this platform's own,
  // on that connection, as on X11, and SDL is asked for events only when there may be some.
  // (From then on, whatever presents: the connection is the same.)
  if (presenter_->Connection() >= 0 && display_fd_ < 0) {
    display_fd_ = presenter_->Connection();
    waits_on_wayland_ = site_->Wayland() != nullptr;
    relay_.reset();  // the wait takes the quit signals itself
  }
  return *presenter_;
}

// Not resizable: SDL gives the window equal minimum and maximum sizes, which also makes a
// tiling window manager float it. In the compositor's units: on a scaled output the window is
// that many times as many pixels.
void SdlPlatform::SizeWindow(const forms::Form& form) {
  // Filling a monitor: its whole rectangle, which a window manager keeps as full screen
  // (_NET_WM_STATE_FULLSCREEN, xdg_toplevel.set_fullscreen on its output); without one on
  // X11 the borderless window covers it as it stands.
  // The form is the size the monitor was, or that the window was given for it since.
  if (screen_.Filled()) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(display_, &bounds) == 0) SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, form.Picture().Width() / scale_, form.Picture().Height() / scale_);
    if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) FailSdl("cannot fill the monitor");
    return;
  }
  const int width = form.Picture().Width() + 2 * form.Layout().frame;
  const int height = form.Picture().Height() + 2 * form.Layout().frame;
  const int units_wide = (width + scale_ - 1) / scale_, units_high = (height + scale_ - 1) / scale_;
  SDL_SetWindowSize(window_, units_wide, units_high);
  Place(units_wide, units_high);
}

// Centred on the monitor that holds the pointer. On X11 that is RandR's list of monitors;
// elsewhere SDL's displays. A Wayland compositor places windows itself and may not follow.
void SdlPlatform::Place(int width, int height) {
#if CREDITS_X11
  if (x11_ != nullptr) {
    if (const std::optional<image::Rect> monitor = x11::MonitorForNewWindow(x11_)) {
      const image::Rect place = forms::PlaceWindow(*monitor, width, height);
      SDL_SetWindowPosition(window_, place.left, place.top);
      return;
    }
  }
#endif
  int pointer_x = 0, pointer_y = 0;
  SDL_GetGlobalMouseState(&pointer_x, &pointer_y);
  int display = 0;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) == 0 && Contains(bounds, pointer_x, pointer_y)) display = i;
  }
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(display, &usable) == 0) {
    const image::Rect place = forms::PlaceWindow(image::Rect{usable.x, usable.y, usable.w, usable.h}, width, height);
    SDL_SetWindowPosition(window_, place.left, place.top);
    return;
  }
  SDL_SetWindowPosition(window_, int(SDL_WINDOWPOS_CENTERED_DISPLAY(display)),
                        int(SDL_WINDOWPOS_CENTERED_DISPLAY(display)));
}

std::optional<forms::Point> SdlPlatform::WindowOrigin() const {
  // A Wayland compositor keeps where its windows are to itself.
  if (window_ == nullptr || std::strcmp(SDL_GetCurrentVideoDriver(), "wayland") == 0) return std::nullopt;
  int x = 0, y = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  return forms::Point{x * scale_, y * scale_};
}

void SdlPlatform::PostFromElsewhere(const forms::InputEvent& event) {
  {
    const std::lock_guard lock(posted_lock_);
    posted_.push_back(event);
  }
  if (posted_wakeup_ != nullptr) posted_wakeup_->Give();
  // Where SDL waits on the display, an event of its own wakes it; Translate passes it by.
  SDL_Event wake{};
  wake.type = SDL_USEREVENT;
  SDL_PushEvent(&wake);
}

// On X11, the desktop's settings saying another resolution; elsewhere the window on an
// output of another scale (Wayland's are whole numbers: 2 is 192 dpi).
std::optional<forms::InputEvent> SdlPlatform::ResolutionChanged(const SDL_Event& event) {
  std::optional<forms::Screen> now;
#if CREDITS_X11
  if (event.type == SDL_SYSWMEVENT && compositor_watch_ != nullptr && event.syswm.msg != nullptr &&
      event.syswm.msg->subsystem == SDL_SYSWM_X11 && compositor_watch_->Gone(event.syswm.msg->msg.x11.event)) {
    // Clear pixels would show black from now: the window is built anew with its background.
    std::cerr << name_ << ": the compositing manager has gone: the window's background is drawn" << std::endl;
    screen_ = screen_.WithSeeThrough(false);
    forms::InputEvent changed{forms::InputKind::kScreenChanged};
    changed.dots_per_inch = screen_.DotsPerInch();
    return changed;
  }
  if (event.type == SDL_SYSWMEVENT && settings_watch_ != nullptr && event.syswm.msg != nullptr &&
      event.syswm.msg->subsystem == SDL_SYSWM_X11 && settings_watch_->Concerns(event.syswm.msg->msg.x11.event)) {
    now = x11::DesktopScreen(x11_);
  }
#endif
  if (x11_ == nullptr && event.type == SDL_WINDOWEVENT &&
      (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)) {
    int width = 0, height = 0, pixels_wide = 0, pixels_high = 0;
    SDL_GetWindowSize(window_, &width, &height);
    SDL_GetWindowSizeInPixels(window_, &pixels_wide, &pixels_high);
    const int scale = width > 0 ? std::clamp(pixels_wide / width, 1, 8) : scale_;
    if (scale != scale_) {
      scale_ = scale;
      now = forms::Screen(forms::Screen::kDefaultDotsPerInch * scale);
    }
  }
  // Filling a monitor whose resolution changed (or a window manager that gave the window
  // another size for it): the window anew at the size it now has.
  if (screen_.Filled() && event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
    int pixels_wide = 0, pixels_high = 0;
    SDL_GetWindowSizeInPixels(window_, &pixels_wide, &pixels_high);
    const forms::Size size{pixels_wide, pixels_high};
    if (pixels_wide > 0 && pixels_high > 0 && size != *screen_.Filled()) {
      screen_ = (now ? screen_.WithDotsPerInch(now->DotsPerInch()) : screen_).Filling(size);
      forms::InputEvent changed{forms::InputKind::kScreenChanged};
      changed.dots_per_inch = screen_.DotsPerInch();
      return changed;
    }
  }
  if (!now || now->DotsPerInch() == screen_.DotsPerInch()) return std::nullopt;
  screen_ = screen_.WithDotsPerInch(now->DotsPerInch());
  forms::InputEvent changed{forms::InputKind::kScreenChanged};
  changed.dots_per_inch = screen_.DotsPerInch();
  return changed;
}

std::optional<forms::InputEvent> SdlPlatform::TakePosted() {
  if (posted_readable_) {
    posted_wakeup_->Take();
    posted_readable_ = false;
  }
  const std::lock_guard lock(posted_lock_);
  if (posted_.empty()) return std::nullopt;
  const forms::InputEvent event = posted_.front();
  posted_.pop_front();
  return event;
}

forms::InputEvent SdlPlatform::Wait(std::optional<Clock::time_point> deadline) {
  for (;;) {
    if (const std::optional<forms::InputEvent> posted = TakePosted()) return *posted;
    // The frame the presenter awaited has come: ticks that waited for it run now.
    if (presenter_ != nullptr && presenter_->Connection() >= 0 &&
        presenter_->TakeEvents(std::exchange(display_readable_, false))) {
      return {};
    }
    if (MayHaveEvents(deadline.has_value())) {
      // One pump, then every queued event. (SDL_PollEvent would not pump again while the
      // marker it leaves at the end of what it pumped is queued, and a return from the
      // middle of its events leaves that marker behind.)
      SDL_PumpEvents();
      SDL_Event event;
      while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        if (const std::optional<forms::InputEvent> changed = ResolutionChanged(event)) return *changed;
        if (const std::optional<forms::InputEvent> input = Translate(event)) return *input;
      }
      display_readable_ = false;
      next_pump_ = Clock::now() + kPumpInterval;
    }
    if (display_fd_ < 0 || signal_readable_) {
      signal_readable_ = false;
      if (quit_signals_->Take()) return forms::InputEvent{forms::InputKind::kQuit};
    }
    if (deadline && Clock::now() >= *deadline) return {};
    // Woken by the deadline with nothing from the display: no need to look for events again
    // now, since the next wait looks first.
    if (!WaitForDisplay(deadline) && deadline) return {};
  }
}

// Asking SDL for events costs a handful of system calls even when there are none, which at a
// hundred ticks a second is most of what a tick costs; where this platform watches the
// connection itself, SDL is asked only when there may be something.
bool SdlPlatform::MayHaveEvents(bool deadline_ahead) {
  if (display_fd_ < 0) return true;  // SDL waits on the display itself
  if (display_readable_ || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE) return true;
  // SDL defers some work to a later look of its own (a change of focus, for one).
  if (Clock::now() >= next_pump_) return true;
#if CREDITS_WAYLAND
  // Events another reader took off the connection (the device's round trip) wait in SDL's
  // queue, where a read cannot begin.
  if (waits_on_wayland_) {
    if (wl_display_prepare_read(site_->Wayland()) != 0) return true;
    wl_display_cancel_read(site_->Wayland());
    return false;
  }
#endif
#if CREDITS_X11
  // Events read off the connection while a request waited for its reply (SDL's own XSync
  // after each present, where SDL draws the window) no longer show on it and may not be in
  // Xlib's queue yet. Between ticks the look above finds them within its interval; before a
  // wait with no end, Xlib is made to take in all it has read.
  return XEventsQueued(x11_, deadline_ahead ? QueuedAlready : QueuedAfterReading) > 0;
#else
  (void)deadline_ahead;
  return true;
#endif
}

// Sleeps until the display has something to say, a quit signal comes, or the deadline has
// come. On X11, and on Wayland where the compositor holds the canvas, that is a wait on the
// display's connection and the signals, precise to the microsecond and one wake-up a tick;
// elsewhere SDL's own wait, in whole milliseconds rounded up. Returns whether there may be
// something to look at.
bool SdlPlatform::WaitForDisplay(std::optional<Clock::time_point> deadline) {
  if (display_fd_ >= 0) {
#if CREDITS_WAYLAND
    if (waits_on_wayland_) wl_display_flush(site_->Wayland());  // what the ticks committed
#endif
    os::Watched watched[3] = {{display_fd_}, {quit_signals_->Fd()}, {posted_wakeup_->Fd()}};
    const bool any = os::WaitForAny(watched, deadline);
    display_readable_ = display_readable_ || watched[0].readable;
    signal_readable_ = signal_readable_ || watched[1].readable;
    posted_readable_ = posted_readable_ || watched[2].readable;
    if (watched[0].hung_up) {
      display_lost_ = true;
#if CREDITS_X11
      if (x11_ != nullptr) x11::LostDisplayReported();
#endif
      throw base::Failure("the display has gone away");
    }
    return any;
  }
  if (deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    return left > 0 && SDL_WaitEventTimeout(nullptr, int(left)) != 0;
  }
  if (SDL_WaitEvent(nullptr) == 0) FailSdl("the display stopped answering");
  return true;
}

namespace {

constexpr int kLinesPerNotch = 3;

// The key's name whatever the layout: the letter or symbol it types, as SDL's keycodes are.
forms::KeyName NameOf(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return forms::Letter(char('A' + (key - SDLK_a)));
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return forms::KeyName::kReturn;
    case SDLK_SPACE:
      return forms::KeyName::kSpace;
    case SDLK_ESCAPE:
      return forms::KeyName::kEscape;
    case SDLK_PAUSE:
      return forms::KeyName::kPause;
    case SDLK_UP:
      return forms::KeyName::kUp;
    case SDLK_DOWN:
      return forms::KeyName::kDown;
    case SDLK_LEFT:
      return forms::KeyName::kLeft;
    case SDLK_RIGHT:
      return forms::KeyName::kRight;
    case SDLK_PAGEUP:
      return forms::KeyName::kPageUp;
    case SDLK_PAGEDOWN:
      return forms::KeyName::kPageDown;
    case SDLK_HOME:
      return forms::KeyName::kHome;
    case SDLK_END:
      return forms::KeyName::kEnd;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
      return forms::KeyName::kPlus;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
      return forms::KeyName::kMinus;
    case SDLK_0:
    case SDLK_KP_0:
      return forms::KeyName::kZero;
    case SDLK_F11:
      return forms::KeyName::kF11;
    default:
      return forms::KeyName::kOther;
  }
}

}  // namespace

// Where the pointer is now, as the window's own motion events count.
void SdlPlatform::NotePointer() {
  int x = 0, y = 0, left = 0, top = 0;
  SDL_GetGlobalMouseState(&x, &y);
  SDL_GetWindowPosition(window_, &left, &top);
  pointer_ = forms::Point{(x - left) * scale_, (y - top) * scale_};
}

std::optional<forms::InputEvent> SdlPlatform::Translate(const SDL_Event& event) {
#if CREDITS_X11
  // The server's own word on a key held from before the window: SDL's key event for it
  // follows, and is dropped while it is held; once it goes up, it is a key like any other.
  if (event.type == SDL_SYSWMEVENT && !held_before_.empty() && event.syswm.msg != nullptr &&
      event.syswm.msg->subsystem == SDL_SYSWM_X11) {
    if (const std::optional<x11::KeyChange> change = x11::KeyChangeOf(event.syswm.msg->msg.x11.event)) {
      const auto held = std::find(held_before_.begin(), held_before_.end(), change->keycode);
      if (held != held_before_.end() && !change->down) held_before_.erase(held);
      held_key_next_ = held != held_before_.end() && change->down;
    }
  }
#endif
  // The pointer is in the compositor's units; the form is in pixels.
  switch (event.type) {
    case SDL_QUIT:
      return forms::InputEvent{forms::InputKind::kQuit};
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT)
        return forms::InputEvent{forms::InputKind::kPress, event.button.x * scale_, event.button.y * scale_};
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT)
        return forms::InputEvent{forms::InputKind::kRelease, event.button.x * scale_, event.button.y * scale_};
      break;
    case SDL_MOUSEMOTION: {
      const forms::Point at{event.motion.x * scale_, event.motion.y * scale_};
      if (pointer_ == at) break;
      pointer_ = at;
      return forms::InputEvent{forms::InputKind::kMotion, at.x, at.y};
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const forms::KeyName key = NameOf(event.key.keysym.sym);
      if (key == forms::KeyName::kOther) break;
      // A key held before the window showed was pressed for something else: its repeats read
      // as presses to SDL, and it acts only once pressed again.
      if (event.type == SDL_KEYDOWN && std::exchange(held_key_next_, false)) break;
      if (event.type == SDL_KEYUP) return forms::InputEvent{.kind = forms::InputKind::kKeyUp, .key = key};
      return forms::InputEvent{.kind = forms::InputKind::kKeyDown, .key = key, .repeat = event.key.repeat != 0};
    }
    case SDL_MOUSEWHEEL: {
      // Turned towards the user (y below zero) moves on, as it scrolls a page down; a notch is
      // the three lines desktops take for one.
      const int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? event.wheel.y : -event.wheel.y;
      if (notches != 0) return forms::InputEvent{.kind = forms::InputKind::kWheel, .lines = notches * kLinesPerNotch};
      break;
    }
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          return forms::InputEvent{forms::InputKind::kExpose};
        default:
          break;
      }
      break;
    default:
      break;
  }
  return std::nullopt;
}

void SdlPlatform::ShowFailure(const std::string& message) {
  // Nothing to show it on, or nobody to dismiss it: it is on standard error already.
  if (display_lost_) return;
  // The box runs a loop of its own that reads no signals: from here a quit signal ends the
  // program with the failure's status.
  relay_.reset();
  loading_watch_.reset();
  if (quit_signals_) quit_signals_->ExitOnSignal(1);
  // On X11 SDL shows the box in a child it forks: that child ends with us, and draws the
  // report whole in any locale.
  os::EndChildrenWithProgram();
  os::GiveChildrenUtf8();
  // Without a display this returns at once with an error of its own, which is ignored: the
  // message is on standard error already.
  const bool shown = window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0;
  // SDL's box on X11 neither wraps nor fits itself to the screen: the report is fitted to it.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, name_.c_str(), forms::BoxText(message).c_str(),
                           shown ? window_ : nullptr);
}

std::filesystem::path SdlPlatform::ProgramFolder() const { return os::ProgramFolder(); }

int RunInWindow(const char* invoked_as, const ProgramFormFactory& make_form, std::vector<text::FontRequest> fonts_ahead,
                forms::AccessibilityBridge* reader, forms::MonitorChoice monitor) {
  const std::string name = invoked_as != nullptr && *invoked_as != '\0'
                               ? std::filesystem::path(invoked_as).filename().string()
                               : std::string("credits");
  SdlPlatform platform(name, monitor);
  forms::EventLoop loop(
      platform, [&](const forms::Screen& screen) { return make_form(platform.ProgramFolder(), screen); },
      std::move(fonts_ahead));
  loop.SetAccessibilityBridge(reader);
  return loop.Run();
}

}  // namespace backends
