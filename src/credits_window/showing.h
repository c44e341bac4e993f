// How the credits are shown live, where the command line asks for more than the window's own.
#pragma once

namespace credits_window {

struct Showing {
  static constexpr double kSlowest = 0.25;
  static constexpr double kFastest = 8.0;

  // Of the window's own pace (a pixel every 10 ms at 96 dpi), from kSlowest to kFastest:
  // slower is ticks further apart, faster whole pixels more a tick.
  double speed = 1.0;
  // After the end message has shown for two seconds, the credits rise again from below.
  bool loop = false;
  // The window fills a monitor from the start: `monitor`, from 1 in the desktop's order, or
  // where 0, the one that holds the pointer.
  bool full_screen = false;
  int monitor = 0;
  // A window the desktop shows through, where it composites.
  bool transparent = false;
  // Filling a monitor or a video's frame, seconds each round lasts, the end message held for
  // what the scroll leaves of it; 0 for the window's own pace and a 2 s hold.
  double duration = 0.0;
};

}  // namespace credits_window
