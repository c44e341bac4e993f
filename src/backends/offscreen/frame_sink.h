// A presenter with no display: each present composes the window (frame included) into a
// frame of pixels kept here, and hands it to a consumer, where one is given. The tests read
// the frames back; a renderer encodes them.
//
// Where a lead is set, it offers to show frames no earlier than a given time, as a display
// that holds them would, and keeps the times it was asked for.
#pragma once

#include <chrono>
#include <functional>
#include <span>
#include <vector>

#include "forms/presenter.h"
#include "image/image.h"

namespace backends {

class FrameSink : public forms::Presenter {
 public:
  // The frame just presented: `pixels` row after row, `width` to a row.
  using Consumer = std::function<void(std::span<const image::Pixel> pixels, int width, int height)>;

  // A window's frame of the form's size plus its frame, all background until presented.
  void Resize(const forms::Form& form);
  void Present(forms::Form& form, const image::Rect* changed) override;
  Clock::duration Lead() const override { return lead_; }
  void ShowNoEarlierThan(Clock::time_point due) override { holds_.push_back(due); }

  void SetConsumer(Consumer consumer) { consumer_ = std::move(consumer); }
  void SetLead(Clock::duration lead) { lead_ = lead; }
  const std::vector<Clock::time_point>& Holds() const { return holds_; }

  int Presents() const { return presents_; }
  // The last presented window, frame included.
  const std::vector<image::Pixel>& Frame() const { return frame_; }
  image::Pixel At(int x, int y) const { return frame_[std::size_t(y) * width_ + x]; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<image::Pixel> frame_;
  int presents_ = 0;
  Consumer consumer_;
  Clock::duration lead_{};
  std::vector<Clock::time_point> holds_;
};

}  // namespace backends
