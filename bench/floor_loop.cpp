// The floor of a tick: a loop that does nothing but copy the visible rows of a canvas into a
// window-sized image once every 10 ms on an absolute clock, for comparison with the program.
// Prints the CPU it used, as a percentage of one core.
//
// usage: credits_floor_loop SECONDS [WIDTH HEIGHT]   (433 x 270 by default: the canvas's
//        width and the client area's height at 96 dpi)
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cpu_clock.h"

int main(int argc, char** argv) {
  const std::optional<bench::FloorRun> run = bench::ParseFloorRun(argc, argv);
  if (!run) return 2;
  const int width = run->width, height = run->height;
  // A canvas as tall as a long scroll, so that its rows come from memory, not the cache.
  std::vector<std::uint32_t> canvas(std::size_t(width) * (height + run->Ticks()), 0xFF283860);
  std::vector<std::uint32_t> window(std::size_t(width) * height);
  const double cpu_start = bench::CpuSeconds();
  bench::TickClock clock;
  for (int tick = 0; tick < run->Ticks(); ++tick) {
    clock.SleepUntilNextTick();
    const std::uint32_t* from = canvas.data() + std::size_t(tick) * width;
    for (int y = 0; y < height; ++y) {
      std::memcpy(window.data() + std::size_t(y) * width, from + std::size_t(y) * width,
                  std::size_t(width) * sizeof(std::uint32_t));
    }
  }
  const double cpu = bench::CpuSeconds() - cpu_start;
  std::printf("floor loop %dx%d        %.2f %% of one core (over %d s, check %u)\n", width, height,
              cpu / run->seconds * 100, run->seconds, window[std::size_t(width) * height / 2]);
  return 0;
}
