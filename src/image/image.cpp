/*
 * Keeps an image's pixels in one of two stores: its own blocks of rows, or, once recording starts,
 * a DrawingRecord to which sizing, clearing and row access are then passed. Resizing and clearing
 * mark the whole image changed, but writing through Row() marks nothing, so whoever draws that way
 * calls MarkChanged. Changes gather in one rectangle until TakeChanged hands it over.
 */
#include "image/image.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

#include "image/drawing_record.h"
#include "image/retained_image.h"

namespace image {

// Defined here, where DrawingRecord is complete: the unique_ptr holding it could not be destroyed
// from the header's forward declaration.
Image::Image() = default;
Image::Image(int width, int height, Pixel background) : background_(background) { Resize(width, height); }
Image::~Image() = default;
Image::Image(Image&&) noexcept = default;
Image& Image::operator=(Image&&) noexcept = default;

void Image::StartRecording() {
  blocks_.clear();
  blocks_.shrink_to_fit();
  record_ = std::make_unique<DrawingRecord>(width_, background_);
  record_->Resize(width_, height_);
  MarkAllChanged();
}

void Image::RecordText(const std::string& text, const text::DeferredFloat& pen_x, int pen_y, Pixel colour,
                       const std::shared_ptr<const text::Font>& font) {
  record_->AddText(text, pen_x, pen_y, colour, font);
}

const std::shared_ptr<const void>& Image::RecordedTexts() const {
  // The result is a reference, so an unrecorded image needs a lasting null pointer to refer to.
  static const std::shared_ptr<const void> none;
  return record_ != nullptr ? record_->Texts() : none;
}

void Image::WillReadRows(int top, int bottom) const {
  if (record_ != nullptr) record_->WillReadRows(top, bottom);
}

const Pixel* Image::RecordedRow(int y) const { return record_->Row(y); }
Pixel* Image::WritableRecordedRow(int y) { return record_->WritableRow(y); }

std::size_t Image::BytesHeld() const {
  if (record_ != nullptr) return record_->BytesHeld();
  return blocks_.size() * std::size_t(kBlockRows) * width_ * sizeof(Pixel);
}

void Image::Resize(int width, int height) {
  assert(width >= 0 && height >= 0 && "image sizes are never negative");
  if (record_ != nullptr) {
    record_->Resize(width, height);
    width_ = width;
    height_ = height;
    MarkAllChanged();
    return;
  }
  // Rows lie width_ pixels apart within a block, so a new width drops them all; height 0 then
  // makes every row count as new below.
  if (width != width_) {
    blocks_.clear();
    width_ = width;
    height_ = 0;
  }
  const std::size_t blocks_had = blocks_.size();
  // Rounded up to whole blocks: 256 rows need one, 257 need two.
  const std::size_t blocks_needed = (std::size_t(height) + kBlockRows - 1) / kBlockRows;
  blocks_.resize(blocks_needed);
  for (std::size_t i = blocks_had; i < blocks_needed; ++i) {
    // Not zeroed: every row is filled with the background before it is used.
    blocks_[i] = std::make_unique_for_overwrite<Pixel[]>(std::size_t(kBlockRows) * std::max(width_, 1));
  }
  const int old_height = height_;
  height_ = height;
  // From 300 to 400 rows, only 300 to 399 are filled. Rows cut off earlier are refilled too, so
  // old pixels never reappear.
  if (height_ > old_height) FillRows(old_height, height_);
  MarkAllChanged();
}

void Image::ForEachRecordedText(const std::function<void(std::string_view, std::int64_t, int)>& visit) const {
  if (record_ != nullptr) record_->ForEachText(visit);
}

void Image::Clear() {
  if (device_ != nullptr) device_->PullPixelsForDrawing(0, 0, width_, height_);
  if (record_ != nullptr) {
    record_->Clear(background_);
  } else {
    FillRows(0, height_);
  }
  MarkAllChanged();
}

void Image::MarkChanged(int left, int top, int width, int height) {
  ++version_;
  // A rectangle wholly outside clips to an empty one, which adds nothing, though the version still
  // rises.
  changed_ = changed_.Union(Rect{left, top, width, height}.ClippedTo(width_, height_));
}

Rect Image::TakeChanged() { return std::exchange(changed_, Rect{}); }

void Image::FillRows(int from, int to) {
  for (int y = from; y < to; ++y) std::fill_n(Row(y), width_, background_);
}

}  // namespace image
