// The floor of a tick: a loop that does nothing but copy the visible rows of a canvas into a
// window-sized image once every 10 ms on an absolute clock, for comparison with the program.
// Prints the CPU it used, as a percentage of one core.
//
// usage: credits_floor_loop SECONDS [WIDTH HEIGHT]   (433 x 270 by default: the canvas's
//        width and the client area's height at 96 dpi)
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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
  const int width = argc == 4 ? std::atoi(argv[2]) : 433;
  const int height = argc == 4 ? std::atoi(argv[3]) : 270;
  const int ticks = seconds * 100;
  // A canvas as tall as a long scroll, so that its rows come from memory, not the cache.
  std::vector<std::uint32_t> canvas(std::size_t(width) * (height + ticks), 0xFF283860);
  std::vector<std::uint32_t> window(std::size_t(width) * height);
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
    const std::uint32_t* from = canvas.data() + std::size_t(tick) * width;
    for (int y = 0; y < height; ++y) {
      std::memcpy(window.data() + std::size_t(y) * width, from + std::size_t(y) * width,
                  std::size_t(width) * sizeof(std::uint32_t));
    }
  }
  const double cpu = CpuSeconds() - cpu_start;
  std::printf("floor loop %dx%d        %.2f %% of one core (over %d s, check %u)\n", width, height, cpu / seconds * 100,
              seconds, window[std::size_t(width) * height / 2]);
  return 0;
}
