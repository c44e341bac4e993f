#include "backends/offscreen/frame_sink.h"

#include "forms/compose.h"
#include "forms/form.h"

namespace backends {

void FrameSink::Resize(const forms::Form& form) {
  width_ = form.Picture().Width() + 2 * form.Layout().frame;
  height_ = form.Picture().Height() + 2 * form.Layout().frame;
  frame_.assign(std::size_t(width_) * height_, 0);
}

void FrameSink::Present(forms::Form& form, const image::Rect* changed) {
  forms::ComposeWindow(form, forms::FrameTarget{frame_.data(), width_, height_, width_}, changed);
  ++presents_;
  if (consumer_) consumer_(frame_, width_, height_);
}

}  // namespace backends
