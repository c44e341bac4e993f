// What the SDL platform asks of an X11 desktop beyond what SDL tells: the resolution the desktop
// has chosen for its text (Xft.dpi), the monitor the window belongs on, and a lost
// connection reported in the program's own words.
//
// Implements: XSETTINGS' Xft/DPI (what GNOME's and KDE's settings daemons publish) before the
// Xft.dpi resource (what xrdb sets); RandR 1.5 monitors, which also see a screen split into
// monitors by xrandr --setmonitor; an I/O error handler in place of Xlib's own exit; every
// request that another client or an older server can make fail, inside an error trap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/screen.h"
#include "image/rect.h"

struct _XDisplay;
union _XEvent;

namespace backends::x11 {

// The desktop's text resolution in dots per inch, where it says one.
std::optional<double> DotsPerInch(_XDisplay* display);
// The two steps of reading XSETTINGS: the window of the daemon that owns the settings (None
// where there is none), and its Xft/DPI. The daemon may go between them: the second step
// then says nothing, rather than ending the program with Xlib's error.
unsigned long XsettingsOwner(_XDisplay* display);
std::optional<double> XsettingsOfOwner(_XDisplay* display, unsigned long owner);
// Xft/DPI from the bytes of an _XSETTINGS_SETTINGS property, where they hold it.
std::optional<double> XsettingsDotsPerInch(const std::uint8_t* data, std::size_t size);
// An integer setting of those bytes (Xft/DPI, Gtk/EnableAnimations), where they hold it.
std::optional<std::int32_t> XsettingsInteger(const std::uint8_t* data, std::size_t size, const std::string& wanted);
// Xft.dpi of the root window's resources (what xrdb sets), where they hold it.
std::optional<double> XftDpiResource(std::string_view resources);
// The desktop as the window will see it: its resolution (as DotsPerInch, 96 where it says
// none), and whether it asks for less motion (XSETTINGS' Gtk/EnableAnimations 0, what GNOME
// publishes with animations turned off). One read of the settings for both.
forms::Screen DesktopScreen(_XDisplay* display);

// Watches the desktop's settings for a change that may change the window's resolution: the
// XSETTINGS daemon's settings (a new daemon included) and the root window's resources
// (Xft.dpi, as xrdb sets it). Events come on the connection the watch was made on.
class SettingsWatch {
 public:
  explicit SettingsWatch(_XDisplay* display);
  // Whether `event` may have changed them: then read DesktopScreen again.
  bool Concerns(const _XEvent& event);

 private:
  void WatchOwner();

  _XDisplay* display_;
  unsigned long settings_;
  unsigned long selection_;
  unsigned long manager_;
  unsigned long owner_ = 0;
};

// The keys down now, by keycode, as the server says of the keyboard (XQueryKeymap): keys held
// before a window shows, which no toolkit has heard go down, and whose repeats it takes for
// presses; and a key event's keycode and direction, to hear them go up.
std::vector<unsigned> KeycodesDown(_XDisplay* display);
struct KeyChange {
  unsigned keycode = 0;
  bool down = false;
};
std::optional<KeyChange> KeyChangeOf(const _XEvent& event);

// Watches the compositing manager a see-through window relies on: the window that owns
// _NET_WM_CM_Sn, whose end (the manager quit or crashed) leaves clear pixels black.
class CompositorWatch {
 public:
  explicit CompositorWatch(_XDisplay* display);
  // Whether `event` says the manager has gone; once only.
  bool Gone(const _XEvent& event);

 private:
  unsigned long owner_ = 0;
};

// The monitor that holds the pointer, or else the primary one, or else the first; none where
// RandR knows no monitors.
std::optional<image::Rect> MonitorForNewWindow(_XDisplay* display);

// The id of a 32-bit visual with alpha, for a window the desktop shows through, where a
// compositing manager runs (it owns _NET_WM_CM_Sn) and the server has such a visual; else
// none, and `why_not` says why. Asked on a connection of its own, before SDL makes the window.
std::optional<unsigned long> SeeThroughVisual(std::string* why_not);

// From now on a broken connection writes one line to standard error and ends the program
// with status 1, instead of Xlib's report and exit. Once LostDisplayReported has been called
// (the run time reports the loss itself) it ends the program without a word.
void ExitQuietlyOnLostDisplay(const std::string& program_name);
void LostDisplayReported();

}  // namespace backends::x11
