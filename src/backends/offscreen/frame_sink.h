// A presenter with no display: each present composes the window (frame included) into a
// frame of pixels kept here. The tests read the frames back; a renderer encodes them.
//
// Where a lead is set, it offers to show frames no earlier than a given time, as a display
// that holds them would, and keeps the times it was asked for.
#pragma once

#include <chrono>
#include <vector>

#include "forms/presenter.h"
#include "image/image.h"

namespace backends {

class FrameSink : public forms::Presenter {
 public:
  // A window's frame of the form's size plus its frame, blank until presented (and, once the
  // sink copies only what it must, made only when first needed).
  void Resize(const forms::Form& form);
  void Present(forms::Form& form, const image::Rect* changed) override;
  Clock::duration Lead() const override { return lead_; }
  void ShowNoEarlierThan(Clock::time_point due) override { holds_.push_back(due); }

  // From now on a present of a window that is its client area alone (no frame, no button or
  // picture box showing) copies nothing: Rows() are then the form's own, and Frame() is
  // composed when asked for. That is 16 MB less to copy for each frame of a 1080p render,
  // memory traffic that slowed the encoder's threads beside it.
  void SetCopiesOnlyWhatItMust() { lean_ = true; }
  // The last present's rows, top down, each Width() pixels, as they are until the form draws
  // again.
  std::vector<const image::Pixel*> Rows() const;
  void SetLead(Clock::duration lead) { lead_ = lead; }
  const std::vector<Clock::time_point>& Holds() const { return holds_; }

  int Presents() const { return presents_; }
  // The last presented window, frame included.
  const std::vector<image::Pixel>& Frame() const;
  image::Pixel At(int x, int y) const { return Frame()[std::size_t(y) * width_ + x]; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  void Compose(const image::Rect* changed) const;

  int width_ = 0;
  int height_ = 0;
  mutable std::vector<image::Pixel> frame_;
  int presents_ = 0;
  const forms::Form* presented_ = nullptr;
  bool lean_ = false;
  mutable bool client_area_alone_ = false;  // the last present left frame_ as it was
  Clock::duration lead_{};
  std::vector<Clock::time_point> holds_;
};

}  // namespace backends
