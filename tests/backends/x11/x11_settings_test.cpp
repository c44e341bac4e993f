// The desktop's settings as the X server holds them, against a real X server (an Xvfb, which
// the test's wrapper starts): a settings daemon is played by a second connection.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "backends/x11/x11_desktop.h"
// Last: Xlib's macros (None, Bool) would break the headers above.
#include <X11/Xlib.h>

namespace {

// A settings daemon: owns the screen's XSETTINGS selection with a window of its own, whose
// _XSETTINGS_SETTINGS property holds Xft/DPI alone.
struct Daemon {
  Display* display = XOpenDisplay(nullptr);
  Window window = None;

  explicit Daemon(std::int32_t dpi_times_1024) {
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    std::vector<unsigned char> block = {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 7, 0};
    const std::string name = "Xft/DPI";
    block.insert(block.end(), name.begin(), name.end());
    block.push_back(0);  // padded to four bytes
    for (const std::uint32_t word : {0u, std::uint32_t(dpi_times_1024)}) {
      for (int i = 0; i < 4; ++i) block.push_back(std::uint8_t(word >> (8 * i)));
    }
    const Atom settings = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    XChangeProperty(display, window, settings, settings, 8, PropModeReplace, block.data(), int(block.size()));
    const std::string selection = "_XSETTINGS_S" + std::to_string(DefaultScreen(display));
    XSetSelectionOwner(display, XInternAtom(display, selection.c_str(), False), window, CurrentTime);
    XSync(display, False);
  }
  ~Daemon() { XCloseDisplay(display); }
};

TEST(Xsettings, ReadsTheDaemonsResolution) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr) << "needs DISPLAY";
  {
    const Daemon daemon(192 * 1024);
    EXPECT_EQ(backends::x11::DotsPerInch(display), 192.0);
  }
  XCloseDisplay(display);
}

// A daemon that restarts between the two steps: its window is gone when its settings are
// read. Xlib's handler would end this process with BadWindow; the read says nothing instead.
TEST(Xsettings, ADaemonThatGoesBetweenFindingAndReadingItSaysNothing) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr) << "needs DISPLAY";
  Daemon daemon(192 * 1024);
  const unsigned long owner = backends::x11::XsettingsOwner(display);
  ASSERT_EQ(owner, daemon.window);
  XDestroyWindow(daemon.display, daemon.window);
  XSync(daemon.display, False);
  EXPECT_EQ(backends::x11::XsettingsOfOwner(display, owner), std::nullopt);
  // The connection is still good for what comes after.
  EXPECT_EQ(backends::x11::DotsPerInch(display), std::nullopt);
  XCloseDisplay(display);
}

}  // namespace
