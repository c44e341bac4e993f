#include "backends/offscreen/frame_sink.h"

#include <algorithm>

#include "forms/compose.h"
#include "forms/form.h"

namespace backends {

namespace {

// Whether the window shows its client area and nothing else, which composing it would copy
// as it is.
bool ClientAreaAlone(const forms::Form& form, int width, int height) {
  const auto showing = [](const auto* control) { return control->Visible(); };
  return form.Layout().frame == 0 && form.Picture().Width() == width && form.Picture().Height() == height &&
         std::none_of(form.Buttons().begin(), form.Buttons().end(), showing) &&
         std::none_of(form.PictureBoxes().begin(), form.PictureBoxes().end(), showing);
}

}  // namespace

void FrameSink::Resize(const forms::Form& form) {
  width_ = form.Picture().Width() + 2 * form.Layout().frame;
  height_ = form.Picture().Height() + 2 * form.Layout().frame;
  // A sink that copies only what it must makes its frame once one is needed.
  frame_.assign(lean_ ? 0 : std::size_t(width_) * height_, 0);
  client_area_alone_ = false;
}

void FrameSink::Present(forms::Form& form, const image::Rect* changed) {
  ++presents_;
  presented_ = &form;
  if (lean_ && ClientAreaAlone(form, width_, height_)) {
    client_area_alone_ = true;
    return;
  }
  // A frame left as it was is composed whole.
  Compose(client_area_alone_ ? nullptr : changed);
}

void FrameSink::Compose(const image::Rect* changed) const {
  if (frame_.size() != std::size_t(width_) * height_) {
    frame_.assign(std::size_t(width_) * height_, 0);
    changed = nullptr;
  }
  forms::ComposeWindow(*presented_, forms::FrameTarget{frame_.data(), width_, height_, width_}, changed);
  client_area_alone_ = false;
}

const std::vector<image::Pixel>& FrameSink::Frame() const {
  if (client_area_alone_) Compose(nullptr);
  return frame_;
}

std::vector<const image::Pixel*> FrameSink::Rows() const {
  std::vector<const image::Pixel*> rows(static_cast<std::size_t>(height_));
  for (int y = 0; y < height_; ++y) {
    rows[std::size_t(y)] = client_area_alone_ ? presented_->Picture().Row(y) : frame_.data() + std::size_t(y) * width_;
  }
  return rows;
}

}  // namespace backends
