// The floor of a tick for a client whose display server does the copy: a loop that wakes once
// every 10 ms on an absolute clock and asks the X server to copy the visible rows from a
// pixmap into a window, and nothing else. Whatever the program spends beyond this, it spends
// on its own work. Prints the CPU it used, as a percentage of one core.
//
// usage: credits_server_floor SECONDS [WIDTH HEIGHT]   (433 x 270 by default)
#include <X11/Xlib.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: %s SECONDS [WIDTH HEIGHT]\n", argv[0]);
    return 2;
  }
  const int seconds = std::atoi(argv[1]);
  const unsigned width = argc == 4 ? unsigned(std::atoi(argv[2])) : 433;
  const unsigned height = argc == 4 ? unsigned(std::atoi(argv[3])) : 270;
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
  const int ticks = seconds * 100;
  const double cpu_start = CpuSeconds();
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (int tick = 0; tick < ticks; ++tick) {
    next.tv_nsec += 10'000'000;
    if (next.tv_nsec >= 1'000'000'000) {
      next.tv_nsec -= 1'000'000'000;
      ++next.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    XCopyArea(display, canvas, window, gc, 0, tick % int(height), width, height, 0, 0);
    XFlush(display);
  }
  const double cpu = CpuSeconds() - cpu_start;
  std::printf("server floor loop %ux%u %.2f %% of one core (over %d s)\n", width, height, cpu / seconds * 100,
              seconds);
  XCloseDisplay(display);
  return 0;
}
