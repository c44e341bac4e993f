// What the whole-run bench programs share: the CPU a process has used, and, for the floor
// loops, their arguments and the 10 ms tick on an absolute clock that they run on.
#pragma once

#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace bench {

// CPU seconds this process has used, in user and system time, all threads.
inline double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A floor loop's run: SECONDS [WIDTH HEIGHT], 433 x 270 by default (the canvas's width and
// the client area's height at 96 dpi).
struct FloorRun {
  int seconds = 0;
  int width = 433;
  int height = 270;
  int Ticks() const { return seconds * 100; }
};

inline std::optional<FloorRun> ParseFloorRun(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: %s SECONDS [WIDTH HEIGHT]\n", argv[0]);
    return std::nullopt;
  }
  FloorRun run;
  run.seconds = std::atoi(argv[1]);
  if (argc == 4) {
    run.width = std::atoi(argv[2]);
    run.height = std::atoi(argv[3]);
  }
  return run;
}

// The program's clock: the k-th tick is due k x 10 ms after the start, however late the
// one before it woke.
class TickClock {
 public:
  TickClock() { clock_gettime(CLOCK_MONOTONIC, &next_); }
  void SleepUntilNextTick() {
    next_.tv_nsec += 10'000'000;
    if (next_.tv_nsec >= 1'000'000'000) {
      next_.tv_nsec -= 1'000'000'000;
      ++next_.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next_, nullptr);
  }

 private:
  timespec next_{};
};

}  // namespace bench
