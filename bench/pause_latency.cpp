// How long after a press of P the credits stop moving on the X server: presses P through
// XTEST while the credits scroll, looks at the window's pixels as fast as the server answers,
// and takes the last change after the press as the moment the pause showed. Each round then
// presses P again and waits for the scroll to resume.
//
// usage: pause_latency WINDOW-ID ROUNDS   (uses $DISPLAY; prints each round's milliseconds)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "rgb_hash.h"

namespace {

using Clock = std::chrono::steady_clock;

std::uint64_t WindowHash(Display* display, Window window, int width, int height) {
  XImage* image = XGetImage(display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (image == nullptr) std::exit(1);
  testing_support::RgbHash hash;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      hash.Add(unsigned(pixel >> 16), unsigned(pixel >> 8), unsigned(pixel));
    }
  }
  XDestroyImage(image);
  return hash.Value();
}

void PressP(Display* display) {
  const KeyCode p = XKeysymToKeycode(display, XK_p);
  XTestFakeKeyEvent(display, p, True, CurrentTime);
  XTestFakeKeyEvent(display, p, False, CurrentTime);
  XFlush(display);
}

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s WINDOW-ID ROUNDS\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const Window window = Window(std::strtoul(argv[1], nullptr, 0));
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) return 1;
  // The keys go to the window, wherever the pointer is.
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  std::vector<double> latencies;
  for (int round = 0; round < std::atoi(argv[2]); ++round) {
    // Moving: three changes seen.
    std::uint64_t last = WindowHash(display, window, attributes.width, attributes.height);
    for (int changes = 0; changes < 3;) {
      const std::uint64_t now = WindowHash(display, window, attributes.width, attributes.height);
      changes += now != last ? 1 : 0;
      last = now;
    }
    PressP(display);
    const Clock::time_point pressed = Clock::now();
    Clock::time_point changed = pressed;
    while (Clock::now() - pressed < std::chrono::milliseconds(300)) {
      const std::uint64_t now = WindowHash(display, window, attributes.width, attributes.height);
      if (now != last) changed = Clock::now();
      last = now;
    }
    latencies.push_back(Milliseconds(changed - pressed));
    std::printf("round %2d: the last move %5.1f ms after P\n", round + 1, latencies.back());
    PressP(display);  // on again
  }
  std::sort(latencies.begin(), latencies.end());
  std::printf("median %.1f ms, most %.1f ms\n", latencies[latencies.size() / 2], latencies.back());
  XCloseDisplay(display);
  return 0;
}
