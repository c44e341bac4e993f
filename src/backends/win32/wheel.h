// The mouse wheel as Windows reports it, in the form's terms. A precision touchpad or a
// free-spinning wheel sends parts of a notch (deltas of 30, 60): they add up, and each whole
// notch moves the desktop's lines for one (SPI_GETWHEELSCROLLLINES), or a page where the
// desktop scrolls "one screen at a time".
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>

#include "forms/platform.h"

namespace backends::win32 {

class WheelTurns {
 public:
  static constexpr int kNotch = 120;                 // WHEEL_DELTA
  static constexpr unsigned kPageScroll = UINT_MAX;  // WHEEL_PAGESCROLL

  // A WM_MOUSEWHEEL's delta (positive away from the user) and the desktop's lines a notch:
  // the move it makes, once the turns so far reach a whole notch.
  std::optional<forms::InputEvent> Turned(int delta, unsigned lines_a_notch) {
    rest_ -= delta;  // towards the user moves on
    const int notches = rest_ / kNotch;
    rest_ -= notches * kNotch;
    if (notches == 0) return std::nullopt;
    if (lines_a_notch == kPageScroll)
      return forms::InputEvent{.kind = forms::InputKind::kWheel, .lines = notches, .pages = true};
    // A setting of billions of lines (a new Wine process reads INT_MAX) is held within an int.
    const std::int64_t lines = std::int64_t(notches) * std::int64_t(lines_a_notch);
    return forms::InputEvent{.kind = forms::InputKind::kWheel,
                             .lines = int(std::clamp<std::int64_t>(lines, -INT_MAX, INT_MAX))};
  }

 private:
  int rest_ = 0;  // turned towards the user, in a notch's 120ths, not yet a whole notch
};

}  // namespace backends::win32
