#include "forms/drawing_record.h"

#include <algorithm>

#include "forms/glyph_blend.h"

namespace platform {

void DrawingRecord::Clear(Pixel background) {
  background_ = background;
  ops_.clear();
  by_top_.clear();
  tallest_ = 0;
  texts_.clear();
  pieces_.clear();
  fonts_.clear();
  bands_.clear();
  mask_text_ = mask_font_ = ~0u;
}

void DrawingRecord::Resize(int width, int height) {
  if (width != width_) {
    Clear(background_);
    width_ = width;
  }
  if (height < height_) {
    // What shrinking cuts off is gone, also when the image grows again.
    for (TextOp& op : ops_) op.bottom = std::min(op.bottom, std::int32_t(height));
    std::erase_if(bands_,
                  [&](const Band& band) { return !band.pinned && band.index * kBandRows + kBandRows > height; });
    for (Band& band : bands_) {
      const int keep = std::clamp(height - band.index * kBandRows, 0, kBandRows);
      std::fill(band.pixels.get() + std::size_t(keep) * width_, band.pixels.get() + std::size_t(kBandRows) * width_,
                background_);
    }
  }
  // Rows that growing adds are background: every operation so far stops above them.
  height_ = height;
}

void DrawingRecord::AddText(const std::string& text, std::int64_t pen_x, int pen_y, Pixel colour,
                            std::shared_ptr<const Font> font) {
  const bool new_font = fonts_.empty() || fonts_.back() != font;
  if (new_font) fonts_.push_back(std::move(font));
  if (new_font || texts_.empty() || texts_.back() != text) {
    texts_.push_back(text);
    pieces_.push_back(fonts_.back()->PiecesOf(text));
  }
  // Glyphs of a fallback face may stand well above or below the line: two line heights of
  // room either way, so that every row they can reach knows of them.
  const std::int64_t line = fonts_.back()->LineHeight();
  const auto top = std::int32_t(std::max<std::int64_t>(std::int64_t(pen_y) - 2 * line, INT32_MIN));
  const auto bottom = std::int32_t(std::min<std::int64_t>(std::int64_t(pen_y) + 3 * line, height_));
  if (bottom <= top || bottom <= 0) return;  // below the image: drawn into nothing
  const auto index = std::uint32_t(ops_.size());
  ops_.push_back(
      TextOp{pen_x, pen_y, top, bottom, colour, std::uint32_t(texts_.size() - 1), std::uint32_t(fonts_.size() - 1)});
  tallest_ = std::max(tallest_, bottom - top);
  // Lines come top to bottom, so this is nearly always an append.
  const auto at = std::upper_bound(by_top_.begin(), by_top_.end(), top,
                                   [&](std::int32_t value, std::uint32_t i) { return value < ops_[i].top; });
  by_top_.insert(at, index);
  // Bands already drawn that the text reaches get it too.
  for (Band& band : bands_) {
    if (band.index * kBandRows < bottom && band.index * kBandRows + kBandRows > top) DrawOp(band, ops_.back());
  }
}

const Pixel* DrawingRecord::Row(int y) const {
  return BandFor(y / kBandRows).pixels.get() + std::size_t(y % kBandRows) * width_;
}

Pixel* DrawingRecord::WritableRow(int y) {
  Band& band = BandFor(y / kBandRows);
  band.pinned = true;
  return band.pixels.get() + std::size_t(y % kBandRows) * width_;
}

void DrawingRecord::Reserve(int top, int bottom) const {
  if (bottom <= top) return;
  const std::size_t needed = std::size_t(bottom - 1) / kBandRows - std::size_t(top) / kBandRows + 1;
  // The bands of one read, and one either side for the next: no band is drawn twice while
  // it is in reach.
  room_ = std::max(room_, needed + 2);
  // A rising canvas shows the rows below next: the band after the last one read is drawn
  // now, a band's height of ticks before it is needed, so that no tick waits for its band.
  const int next = (bottom - 1) / kBandRows + 1;
  if (std::int64_t(next) * kBandRows < height_) BandFor(next);
}

DrawingRecord::Band& DrawingRecord::BandFor(int index) const {
  ++uses_;
  for (Band& band : bands_) {
    if (band.index == index) {
      band.last_use = uses_;
      return band;
    }
  }
  if (bands_.size() >= room_) {
    // The band read longest ago goes; one that was written into stays.
    auto oldest = bands_.end();
    for (auto it = bands_.begin(); it != bands_.end(); ++it) {
      if (!it->pinned && (oldest == bands_.end() || it->last_use < oldest->last_use)) oldest = it;
    }
    if (oldest != bands_.end()) bands_.erase(oldest);
  }
  Band band;
  band.index = index;
  band.pixels = std::make_unique_for_overwrite<Pixel[]>(std::size_t(kBandRows) * std::max(width_, 1));
  band.last_use = uses_;
  Draw(band);
  bands_.push_back(std::move(band));
  return bands_.back();
}

// The band from its background up: every operation that reaches it, in drawing order.
void DrawingRecord::Draw(Band& band) const {
  const int band_top = band.index * kBandRows;
  std::fill_n(band.pixels.get(), std::size_t(kBandRows) * width_, background_);
  const int band_bottom = band_top + kBandRows;
  // Operations are found by their top: none that starts more than the tallest one's height
  // above the band can reach it.
  const auto first =
      std::lower_bound(by_top_.begin(), by_top_.end(), std::int64_t(band_top) - tallest_,
                       [&](std::uint32_t i, std::int64_t value) { return std::int64_t(ops_[i].top) < value; });
  std::vector<std::uint32_t> reaching;
  for (auto it = first; it != by_top_.end() && ops_[*it].top < band_bottom; ++it) {
    if (ops_[*it].bottom > band_top) reaching.push_back(*it);
  }
  std::sort(reaching.begin(), reaching.end());
  for (const std::uint32_t i : reaching) DrawOp(band, ops_[i]);
}

void DrawingRecord::DrawOp(Band& band, const TextOp& op) const {
  const int band_top = band.index * kBandRows;
  const int rows = std::min(kBandRows, op.bottom - band_top);
  BlendMask(MaskFor(op), op.pen_x, op.pen_y - band_top, op.colour, width_, rows,
            [&](int y) { return band.pixels.get() + std::size_t(y) * width_; });
}

const GlyphMask& DrawingRecord::MaskFor(const TextOp& op) const {
  if (op.text != mask_text_ || op.font != mask_font_ || !mask_.Covers(op.pen_x, width_)) {
    mask_ = fonts_[op.font]->Render(texts_[op.text], op.pen_x, width_, pieces_[op.text].get());
    mask_text_ = op.text;
    mask_font_ = op.font;
  }
  return mask_;
}

std::size_t DrawingRecord::BytesHeld() const {
  std::size_t bytes = bands_.size() * std::size_t(kBandRows) * width_ * sizeof(Pixel);
  bytes += ops_.capacity() * sizeof(TextOp) + by_top_.capacity() * sizeof(std::uint32_t);
  for (const std::string& text : texts_) bytes += text.capacity();
  return bytes;
}

}  // namespace platform
