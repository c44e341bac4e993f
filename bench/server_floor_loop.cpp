// The floor of a tick for a client whose display server does the copy: a loop that wakes once
// every 10 ms on an absolute clock and asks the X server to copy the visible rows from a
// pixmap into a window, and nothing else. Whatever the program spends beyond this, it spends
// on its own work. Prints the CPU it used, as a percentage of one core.
//
// usage: credits_server_floor SECONDS [WIDTH HEIGHT]   (433 x 270 by default)
#include <X11/Xlib.h>

#include <cstdio>

#include "cpu_clock.h"

int main(int argc, char** argv) {
  const std::optional<bench::FloorRun> run = bench::ParseFloorRun(argc, argv);
  if (!run) return 2;
  const auto width = unsigned(run->width), height = unsigned(run->height);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 1;
  }
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, 0);
  XMapWindow(display, window);
  const Pixmap canvas = XCreatePixmap(display, window, width, height * 2, 24);
  GC gc = XCreateGC(display, window, 0, nullptr);
  XSetGraphicsExposures(display, gc, False);
  XSync(display, False);
  const double cpu_start = bench::CpuSeconds();
  bench::TickClock clock;
  for (int tick = 0; tick < run->Ticks(); ++tick) {
    clock.SleepUntilNextTick();
    XCopyArea(display, canvas, window, gc, 0, tick % int(height), width, height, 0, 0);
    XFlush(display);
  }
  const double cpu = bench::CpuSeconds() - cpu_start;
  std::printf("server floor loop %ux%u %.2f %% of one core (over %d s)\n", width, height, cpu / run->seconds * 100,
              run->seconds);
  XCloseDisplay(display);
  return 0;
}
