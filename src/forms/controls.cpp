/*
 * Controls put their own address into the parent form's lists when constructed, which is how
 * composing and the run time reach them, so a control has to stay where it was built while the
 * form is in use. Setters check or clamp what they are given before storing it.
 */
#include "forms/controls.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "base/failure.h"
#include "forms/form.h"

namespace forms {

PictureBox::PictureBox(Form& parent, image::Rect rect, const text::FontRequest& font)
    : Surface(rect.width, rect.height, parent.BackColor(), font, parent.OnScreen()),
      parent_(parent),
      left_(rect.left),
      top_(rect.top) {
  parent.picture_boxes_.push_back(this);
}

double PictureBox::Height() const { return double(Picture().Height()) * parent_.UnitsPerPixel(); }

void PictureBox::SetHeight(double height) {
  const double pixels = height / double(parent_.UnitsPerPixel());
  // NaN fails every comparison, so it needs the explicit test; all of this comes before the
  // conversion to int below.
  if (!std::isfinite(pixels) || pixels < 0.0 || pixels > max_height_) {
    std::ostringstream message;
    message << "a picture box cannot take a height of " << pixels << " pixels (it takes 0 to " << max_height_ << ")";
    throw base::Failure(message.str());
  }
  WritablePicture().Resize(Picture().Width(), int(std::nearbyint(pixels)));
}

void PictureBox::SetAutoRedraw(bool on) {
  // Recording starts only on the change from off to on; turning it off just clears the flag.
  if (on && !auto_redraw_) WritablePicture().StartRecording();
  auto_redraw_ = on;
}

Timer::Timer(Form& parent) { parent.timers_.push_back(this); }

void Timer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  // Counts even when the value is the same, so setting it again restarts the interval.
  ++settings_changes_;
}

void Timer::SetInterval(int milliseconds) { SetPeriod(std::chrono::milliseconds(milliseconds)); }

void Timer::SetPeriod(std::chrono::nanoseconds period) {
  // A negative period becomes 0, with which the timer does not run even when enabled.
  period_ = std::max(period, std::chrono::nanoseconds(0));
  ++settings_changes_;
}

CommandButton::CommandButton(Form& parent, image::Rect rect, std::string caption, const text::FontRequest& font)
    : rect_(rect), caption_(std::move(caption)), font_(text::Font::Open(font, parent.OnScreen().DotsPerInch())) {
  parent.buttons_.push_back(this);
}

const text::GlyphMask& CommandButton::CaptionMask() const {
  if (!caption_mask_) caption_mask_ = font_->Render(caption_, 0, rect_.width);
  return *caption_mask_;
}

}  // namespace forms
