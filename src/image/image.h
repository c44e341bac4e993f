// A resizable XRGB8888 pixel image, the storage behind every drawing surface.
//
// Rows are kept in fixed-size blocks, so that growing a tall canvas line by line never moves
// what has been drawn already: growth costs only the new rows, and memory stays within one
// block of the image's size. Every row is contiguous, which is all the block copy needs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "image/rect.h"
#include "text/deferred_float.h"

namespace text {
class Font;
}  // namespace text

namespace image {

class RetainedImage;
class DrawingRecord;

using Pixel = std::uint32_t;  // 0xAARRGGBB; images drawn by this layer keep alpha at 0xFF

// A colour as the form code speaks it, 0x00BBGGRR.
using Colour = std::uint32_t;
constexpr Pixel PixelFromColour(Colour colour) {
  const Pixel red = colour & 0xFF;
  const Pixel green = (colour >> 8) & 0xFF;
  const Pixel blue = (colour >> 16) & 0xFF;
  return 0xFF000000 | red << 16 | green << 8 | blue;
}

class Image {
 public:
  static constexpr int kBlockRows = 256;

  Image();
  Image(int width, int height, Pixel background);
  ~Image();
  Image(Image&&) noexcept;
  Image& operator=(Image&&) noexcept;

  int Width() const { return width_; }
  int Height() const { return height_; }

  // New rows are filled with the background; rows cut off by shrinking are forgotten.
  void Resize(int width, int height);
  void SetBackground(Pixel background) { background_ = background; }
  Pixel Background() const { return background_; }
  // Every pixel back to the background.
  void Clear();

  // A row's pixels. Of a recording image the pointer lasts only until the next call.
  Pixel* Row(int y) { return record_ == nullptr ? OwnRow(y) : WritableRecordedRow(y); }
  const Pixel* Row(int y) const { return record_ == nullptr ? OwnRow(y) : RecordedRow(y); }
  Pixel At(int x, int y) const { return std::as_const(*this).Row(y)[x]; }
  void Set(int x, int y, Pixel pixel) { Row(y)[x] = pixel; }

  // From now on text drawn here is recorded, and pixels are made only for the rows that are
  // read (DrawingRecord): a persistent image costs memory for what is in reach, not for its
  // height. What was drawn before is forgotten, so start it on a blank image.
  void StartRecording();
  bool Recording() const { return record_ != nullptr; }
  // A pen that waits on the width of this text in this font is measured only when a band of
  // rows it reaches is drawn.
  void RecordText(const std::string& text, const text::DeferredFloat& pen_x, int pen_y, Pixel colour,
                  const std::shared_ptr<const text::Font>& font);
  // What holds a recording's texts: it only grows, and never moves them. None unrecorded.
  const std::shared_ptr<const void>& RecordedTexts() const;
  // Every text a recording image has drawn, in order: visit(text, pen row, line height), the
  // text as RecordedTexts() holds it.
  void ForEachRecordedText(const std::function<void(std::string_view, std::int64_t, int)>& visit) const;
  // Rows [top, bottom) are about to be read together (a block copy's source).
  void WillReadRows(int top, int bottom) const;

  // Where block copies into this image are carried out, if not here (image/retained_image.h):
  // it outlives its use here; a presenter sets it and takes it away again.
  void SetRetainedImage(RetainedImage* device) { device_ = device; }
  RetainedImage* GetRetainedImage() const { return device_; }

  // Bytes held for pixels, whole blocks counted, and for a recording its operations.
  std::size_t BytesHeld() const;

  // Bumped on every change, so the run time knows when there is something new to present.
  std::uint64_t Version() const { return version_; }

  // What changed since it was last taken: presenting a frame copies only that.
  void MarkChanged(int left, int top, int width, int height);
  void MarkAllChanged() { MarkChanged(0, 0, width_, height_); }
  // MarkChanged(0, top, Width(), rows), for text printed across the image.
  void MarkRows(int top, int rows) {
    // In 64 bits: a line's rows near the tallest canvas reach past what an int holds.
    const int from = std::max(top, 0);
    const int to = int(std::min<std::int64_t>(std::int64_t(top) + rows, height_));
    MarkChanged(0, from, width_, std::max(to - from, 0));
  }
  Rect TakeChanged();

 private:
  Pixel* OwnRow(int y) const { return blocks_[y / kBlockRows].get() + std::size_t(y % kBlockRows) * width_; }
  const Pixel* RecordedRow(int y) const;
  Pixel* WritableRecordedRow(int y);
  void FillRows(int from, int to);

  int width_ = 0;
  int height_ = 0;
  Pixel background_ = 0xFF000000;
  std::vector<std::unique_ptr<Pixel[]>> blocks_;
  std::uint64_t version_ = 0;
  Rect changed_;
  std::unique_ptr<DrawingRecord> record_;  // only while recording
  RetainedImage* device_ = nullptr;
};

}  // namespace image
