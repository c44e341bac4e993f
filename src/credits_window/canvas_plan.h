// The canvas's rules, which the window follows and --check judges a file by: the height the
// count line gives it, how it grows as each line is drawn, the most it can take, and how long
// the scroll lasts. Each caller words its own report; the numbers and the verdicts are these.
#pragma once

#include <cstdint>
#include <string>

#include "credits_window/layout.h"

namespace credits_window {

class CanvasPlan {
 public:
  // `line_height`: one text line of the canvas's font; `max_height`: the most the canvas can
  // take, in pixels.
  CanvasPlan(double line_height, double max_height) : line_height_(line_height), max_height_(max_height) {}

  enum class Verdict { kTaken, kNotFinite, kBelowZero, kTooTall };
  // The height the count line gives the canvas before any line is drawn: one text line for
  // each line counted, and the spare rows.
  double CountedHeight(double count) const { return count * line_height_ + kCanvasSpare; }
  Verdict Judge(double height) const {
    if (!(height - height == 0.0)) return Verdict::kNotFinite;
    if (height < 0.0) return Verdict::kBelowZero;
    return height > max_height_ ? Verdict::kTooTall : Verdict::kTaken;
  }
  // The canvas's height once a line of text `text_height` high is drawn with its top at `y`:
  // the line, the shadow's steps below it, and one blank row so that the rising canvas leaves
  // no streaks. A canvas already higher stays as it is.
  static double HeightWithLine(double y, double text_height) { return y + kShadowSteps + text_height + 1.0; }
  // Where the line after one at `y` stands.
  double NextLine(double y) const { return y + kShadowSteps + line_height_; }
  double MaxHeight() const { return max_height_; }
  // The ticks of the scroll: from the window's inner height until the canvas has gone, one
  // pixel a tick.
  static double ScrollTicks(double window_height, double canvas_height) { return window_height + canvas_height + 1.0; }

 private:
  double line_height_;
  double max_height_;
};

// A number of the canvas's rules as the reports give it: up to 12 significant digits.
std::string Number(double value);

}  // namespace credits_window
