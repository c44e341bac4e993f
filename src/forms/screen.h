// The desktop a window shows on: its resolution in dots per inch, and so how many twips
// (1/1440 inch) make one of its pixels; and whether it asks for less motion. Layouts are given in twips and fonts in
// points; both become pixels through this. The platform reads it from the desktop and hands it to the form it builds;
// where nothing says otherwise it is 96, at which 15 twips make a pixel.
#pragma once

#include <cmath>
#include <optional>

namespace forms {

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

class Screen {
 public:
  static constexpr double kDefaultDotsPerInch = 96.0;
  static constexpr double kTwipsPerInch = 1440.0;
  // Desktops scale from half to five times 96 dpi; anything outside that is a broken setting
  // (an Xft.dpi of 2400 would make a window of 11,000 pixels), not a screen.
  static constexpr double kMinDotsPerInch = 48.0;
  static constexpr double kMaxDotsPerInch = 480.0;

  Screen() = default;
  // A resolution outside the range above counts as not set: the default.
  explicit Screen(double dots_per_inch)
      : dots_per_inch_(dots_per_inch >= kMinDotsPerInch && dots_per_inch <= kMaxDotsPerInch ? dots_per_inch
                                                                                            : kDefaultDotsPerInch) {}
  // A resolution the program chose rather than read from a desktop: a video's frame or a
  // monitor filled edge to edge may need far more than any desktop's setting.
  static Screen AtResolution(double dots_per_inch) {
    Screen screen;
    if (dots_per_inch > 0 && std::isfinite(dots_per_inch)) screen.dots_per_inch_ = dots_per_inch;
    return screen;
  }

  // The same desktop at another resolution, as read from it (or as the program chose it):
  // whatever else it says stays as it was.
  Screen WithDotsPerInch(double dots_per_inch) const {
    Screen screen = *this;
    screen.dots_per_inch_ = Screen(dots_per_inch).dots_per_inch_;
    return screen;
  }
  Screen WithChosenDotsPerInch(double dots_per_inch) const {
    Screen screen = *this;
    screen.dots_per_inch_ = AtResolution(dots_per_inch).dots_per_inch_;
    return screen;
  }

  // The same desktop where it asks for less motion (animations turned off): what moves by
  // itself then waits to be asked.
  Screen WithLessMotion(bool less) const {
    Screen screen = *this;
    screen.less_motion_ = less;
    return screen;
  }
  bool LessMotion() const { return less_motion_; }

  // The same desktop on a monitor that shows `hertz` frames a second, where that is known:
  // ticks closer together than its frames would only show together.
  Screen WithRefresh(double hertz) const {
    Screen screen = *this;
    screen.refresh_hz_ = hertz > 0 && std::isfinite(hertz) ? hertz : 0.0;
    return screen;
  }
  // Zero where not known.
  double RefreshHz() const { return refresh_hz_; }

  // The same desktop where the window is see-through: the desktop composites it, and shows
  // what is behind it wherever it draws nothing.
  Screen WithSeeThrough(bool see_through) const {
    Screen screen = *this;
    screen.see_through_ = see_through;
    return screen;
  }
  bool SeeThrough() const { return see_through_; }

  // The same desktop where the window fills a monitor (or a video's frame) edge to edge, of
  // that size in pixels; none for a window of its own size.
  Screen Filling(std::optional<Size> monitor) const {
    Screen screen = *this;
    screen.filled_ = monitor;
    return screen;
  }
  const std::optional<Size>& Filled() const { return filled_; }

  double DotsPerInch() const { return dots_per_inch_; }
  bool operator==(const Screen&) const = default;
  double TwipsPerPixel() const { return kTwipsPerInch / dots_per_inch_; }
  // A layout length in whole pixels, to the nearest.
  int Pixels(int twips) const { return int(std::lround(twips / TwipsPerPixel())); }

 private:
  double dots_per_inch_ = kDefaultDotsPerInch;
  bool less_motion_ = false;
  double refresh_hz_ = 0.0;
  bool see_through_ = false;
  std::optional<Size> filled_;
};

}  // namespace forms
