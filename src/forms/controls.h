// The controls a form holds besides its own surface: picture boxes, timers and push buttons.
//
// Each control registers itself with its form when constructed, so the run time can find it.
// Layout rectangles are given in pixels; the form code converts its twips once.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "forms/surface.h"

namespace forms {

class Form;

// A picture surface placed on the form. Without a border its inner size is its outer size.
class PictureBox : public Surface {
 public:
  // The tallest image a picture box takes by default, in pixels: its persistent image costs
  // memory only for what is in reach, so the limit is what the scroll's 32-bit integers
  // hold. (A box of plain pixels would hold width x height of them.)
  static constexpr int kMaxHeight = 2147483647;

  PictureBox(Form& parent, image::Rect rect, const text::FontRequest& font);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  // A persistent image keeps what is drawn on it as a record, and makes pixels only for the
  // rows that are read (image/drawing_record.h): a tall canvas costs memory only where it
  // is in reach. Without it the box's image is plain pixels, as every surface's is.
  void SetAutoRedraw(bool on);

  int Left() const { return left_; }
  int Top() const { return top_; }
  // The tallest image this box takes; fuzzers lower it to keep every input quick.
  int MaxHeight() const { return max_height_; }
  void SetMaxHeight(int pixels) { max_height_ = pixels; }
  // Outer height, in the parent's scale unit. Throws Failure for a height that is not a
  // number, below zero or above MaxHeight pixels. Taken in double precision: a single-
  // precision height near the limit would round up past it.
  double Height() const;
  void SetHeight(double height);

 private:
  Form& parent_;
  int left_;
  int top_;
  bool visible_ = true;
  bool auto_redraw_ = false;
  int max_height_ = kMaxHeight;
};

class Timer {
 public:
  explicit Timer(Form& parent);

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  int Interval() const { return int(std::chrono::duration_cast<std::chrono::milliseconds>(period_).count()); }
  void SetInterval(int milliseconds);
  // A tick of a frame's length, which whole milliseconds may not give (24 or 30000/1001 a second).
  std::chrono::nanoseconds Period() const { return period_; }
  void SetPeriod(std::chrono::nanoseconds period);
  bool Running() const { return enabled_ && period_.count() > 0; }

  std::function<void()> OnTimer;

  // Bumped by every change of setting: the run time, which keeps the schedule, counts the
  // interval again from the change, as the timer's user expects.
  std::uint64_t SettingsChanges() const { return settings_changes_; }

 private:
  bool enabled_ = false;
  std::chrono::nanoseconds period_{0};
  std::uint64_t settings_changes_ = 0;
};

class CommandButton {
 public:
  CommandButton(Form& parent, image::Rect rect, std::string caption, const text::FontRequest& font);

  const image::Rect& Bounds() const { return rect_; }
  const std::string& Caption() const { return caption_; }
  bool Pressed() const { return pressed_; }
  void SetPressed(bool pressed) { pressed_ = pressed; }
  // A hidden button is not drawn and takes no pointer; the keys still click the focused one.
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  const text::Font& CaptionFont() const { return *font_; }
  // Rendered once, when first asked for: the caption never changes.
  const text::GlyphMask& CaptionMask() const;

  std::function<void()> OnClick;

 private:
  image::Rect rect_;
  std::string caption_;
  std::shared_ptr<const text::Font> font_;
  mutable std::optional<text::GlyphMask> caption_mask_;
  bool pressed_ = false;
  bool visible_ = true;
};

}  // namespace forms
