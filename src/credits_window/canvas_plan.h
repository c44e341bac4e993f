// The canvas's rules, which the window follows and --check judges a file by: the height the
// count line gives it, how it grows as each line is drawn, the most it can take, and how long
// the scroll lasts. Each caller words its own report; the numbers and the verdicts are these.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "credits_window/layout.h"

namespace credits_window {

class CanvasPlan {
 public:
  // `line_height`: one text line of the canvas's font; `max_height`: the most the canvas can
  // take, in pixels. `unit`: the device pixels that make one pixel of the window's: 1 for a
  // window at its desktop's resolution; filling a monitor or a video's frame, the 96-dpi
  // window enlarged, the fit, by which every length of the rules grows, the line height
  // included (the 96-dpi window's, enlarged, so that no rounding of a larger face adds up
  // down a long canvas).
  CanvasPlan(double line_height, double max_height, double unit = 1.0)
      : line_height_(line_height), max_height_(max_height), unit_(unit) {}

  enum class Verdict { kTaken, kNotFinite, kBelowZero, kTooTall };
  // The height the count line gives the canvas before any line is drawn: one text line for
  // each line counted, and the spare rows.
  double CountedHeight(double count) const { return count * line_height_ + Length(kCanvasSpare); }
  Verdict Judge(double height) const {
    if (!(height - height == 0.0)) return Verdict::kNotFinite;
    if (height < 0.0) return Verdict::kBelowZero;
    return TooTall(height) ? Verdict::kTooTall : Verdict::kTaken;
  }
  // Past the most the canvas can take, whether the count line asks for it or the lines grow
  // it; and the reports' words for such a height ("N pixels high, more than the M it can take").
  bool TooTall(double height) const { return height > max_height_; }
  std::string TooTallWords(double height) const;
  // The canvas's height once a line of text `text_height` high is drawn with its top at `y`:
  // the line, the shadow's steps below it, and one blank row, which the rising canvas leaves
  // behind it. A canvas already higher stays as it is.
  double HeightWithLine(double y, double text_height) const { return y + Length(kShadowSteps + 1.0) + text_height; }
  // Where the line after one at `y` stands.
  double NextLine(double y) const { return y + Length(kShadowSteps) + line_height_; }
  // A length of the window's rules in device pixels: whole ones, so that each shadow step
  // stays a step.
  double Length(double window_pixels) const { return unit_ == 1.0 ? window_pixels : std::round(window_pixels * unit_); }
  double MaxHeight() const { return max_height_; }
  // The ticks of the scroll: from the window's inner height until the canvas has gone, one
  // pixel a tick.
  static double ScrollTicks(double window_height, double canvas_height) { return window_height + canvas_height + 1.0; }
  // The ticks until the end message shows, the canvas `travel` pixels from its end (from the
  // window's bottom edge, the window's and the canvas's heights) and moving `step` a tick.
  static std::int64_t TicksToEnd(std::int64_t travel, std::int64_t step) { return travel / step + 1; }
  // The slowest whole step that shows the end message within `ticks` ticks, the first of them
  // the still frame before any move: a roll fitted to a length.
  static std::int64_t StepToFit(std::int64_t travel, std::int64_t ticks) {
    return ticks < 2 ? travel + 1 : travel / (ticks - 1) + 1;
  }

 private:
  double line_height_;
  double max_height_;
  double unit_;
};

// A number of the canvas's rules as the reports give it: up to 12 significant digits.
std::string Number(double value);

}  // namespace credits_window
