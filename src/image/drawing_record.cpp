#include "image/drawing_record.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "image/bands.h"
#include "image/glyph_blend.h"

namespace image {

namespace {

// Glyphs of a fallback face may stand well above or below the line: two line heights of
// room either way, so that every row they can reach knows of them.
constexpr int kRoomAbove = 2;
constexpr int kRoomBelow = 3;

}  // namespace

// A length, seven bits a byte, then the bytes: one byte of overhead for a short text.
std::uint64_t DrawingRecord::TextStore::Add(std::string_view text) {
  char length[10];
  std::size_t length_bytes = 0;
  for (std::uint64_t n = text.size();; n >>= 7) {
    length[length_bytes++] = char((n & 0x7F) | (n > 0x7F ? 0x80 : 0));
    if (n <= 0x7F) break;
  }
  const std::size_t needed = length_bytes + text.size();
  if (blocks_.empty() || blocks_.back().size - blocks_.back().used < needed) {
    // Made for overwriting: the pages of a block that nothing has reached cost no memory.
    const std::size_t size = std::max(kBlockBytes, needed);
    blocks_.push_back(Block{next_base_, size, 0, std::make_unique_for_overwrite<char[]>(size)});
    next_base_ += size;
  }
  Block& block = blocks_.back();
  const std::uint64_t where = block.base + block.used;
  std::memcpy(block.bytes.get() + block.used, length, length_bytes);
  std::memcpy(block.bytes.get() + block.used + length_bytes, text.data(), text.size());
  block.used += needed;
  held_ += needed;
  return where;
}

std::string_view DrawingRecord::TextStore::At(std::uint64_t where) const {
  const auto block = std::prev(std::upper_bound(blocks_.begin(), blocks_.end(), where,
                                                [](std::uint64_t at, const Block& b) { return at < b.base; }));
  const char* at = block->bytes.get() + (where - block->base);
  std::uint64_t size = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(*at++);
    size |= std::uint64_t(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) break;
  }
  return {at, std::size_t(size)};
}

void DrawingRecord::RunList::push_back(const Run& run) {
  if ((size_ & kMask) == 0 && (size_ >> kShift) == blocks_.size()) {
    // Made for overwriting: the pages of a block that nothing has reached cost no memory.
    blocks_.push_back(std::make_unique_for_overwrite<Run[]>(kMask + 1));
  }
  BlockAt(size_ >> kShift)[size_ & kMask] = run;
  ++size_;
}

void DrawingRecord::RunList::clear() {
  blocks_.clear();
  size_ = 0;
}

void DrawingRecord::Clear(Pixel background) {
  background_ = background;
  texts_ = std::make_shared<TextStore>();
  texts_held_ = texts_;
  fonts_.clear();
  runs_.clear();
  far_x_.clear();
  clips_.clear();
  pieces_.clear();
  in_order_ = true;
  by_top_.clear();
  index_stale_ = false;
  tallest_ = 0;
  top_before_ = 0;
  last_text_ = ~std::uint64_t{0};
  last_text_view_ = {};
  width_of_last_text_ = ~std::uint64_t{0};
  by_width_font_ = nullptr;
  bands_.clear();
  mask_text_ = ~std::uint64_t{0};
  measured_run_ = SIZE_MAX;
}

void DrawingRecord::Resize(int width, int height) {
  if (width != width_) {
    Clear(background_);
    width_ = width;
  }
  if (height < height_) {
    // What shrinking cuts off is gone, also when the image grows again.
    for (std::size_t i = 0; i < runs_.size(); ++i) {
      if (Bottom(i) > height) SetClip(i, height);
    }
    // The last run is cut now: a text printed after this is whole, so it starts a run of
    // its own, also when the image has grown back to the height the last run began at.
    run_height_ = -1;
    by_width_font_ = nullptr;
    std::erase_if(bands_,
                  [&](const Band& band) { return !band.written && band.index * kBandRows + kBandRows > height; });
    for (Band& band : bands_) {
      const int keep = std::clamp(height - band.index * kBandRows, 0, kBandRows);
      std::fill(band.pixels.get() + std::size_t(keep) * width_, band.pixels.get() + std::size_t(kBandRows) * width_,
                background_);
    }
  }
  // Rows that growing adds are background: every operation so far stops above them.
  height_ = height;
}

std::int64_t DrawingRecord::PenX(std::size_t run) const {
  return runs_[run].pen_x == kFarPen ? far_x_.at(std::uint32_t(run)) : runs_[run].pen_x;
}

std::int64_t DrawingRecord::StampX(std::size_t run, const Stamp& stamp) const {
  if (stamp.placement == kPlaced) return PenX(run) + stamp.dx;
  if (measured_run_ != run) {
    const Run& r = runs_[run];
    measured_width_ = fonts_[r.font]->Width(texts_->At(TextOf(r)));
    measured_run_ = run;
  }
  return text::PenPixel(text::WidthSteps::Named(stamp.placement).Apply(measured_width_));
}

std::int32_t DrawingRecord::Clip(std::size_t run) const {
  const Run& r = runs_[run];
  if (r.clip_below == kNoClip) return INT32_MAX;
  if (r.clip_below == kFarClip) return clips_.at(std::uint32_t(run));
  return r.pen_y + r.clip_below;
}

void DrawingRecord::SetClip(std::size_t run, std::int32_t clip) {
  Run& r = runs_[run];
  const std::int64_t below = std::int64_t(clip) - r.pen_y;
  if (below > kFarClip && below < kNoClip) {
    r.clip_below = std::int16_t(below);
  } else {
    r.clip_below = kFarClip;
    clips_[std::uint32_t(run)] = clip;
  }
}

std::int64_t DrawingRecord::Top(const Run& run) const {
  return std::int64_t(run.pen_y) + patterns_[run.pattern].lowest_dy -
         std::int64_t(kRoomAbove) * fonts_[run.font]->LineHeight();
}

std::int64_t DrawingRecord::Bottom(std::size_t run) const {
  const Run& r = runs_[run];
  const std::int64_t natural =
      std::int64_t(r.pen_y) + patterns_[r.pattern].highest_dy + std::int64_t(kRoomBelow) * fonts_[r.font]->LineHeight();
  return std::min<std::int64_t>(natural, Clip(run));
}

// The run's pattern with one more stamp, shared with every run drawn the same way. Inline:
// every text recorded comes through here.
inline void DrawingRecord::Extend(Run& run, Stamp stamp, std::int64_t line) {
  run.pattern = WithStamp(run.pattern, stamp);
  const Pattern& pattern = patterns_[run.pattern];
  // Rows below the image as it is now are cut off for this run, also when it grows later.
  const std::int64_t natural_bottom = std::int64_t(run.pen_y) + pattern.highest_dy + kRoomBelow * line;
  if (run.clip_below == kNoClip && natural_bottom > height_) SetClip(runs_.size() - 1, height_);
  const std::int64_t top = std::int64_t(run.pen_y) + pattern.lowest_dy - kRoomAbove * line;
  const std::int64_t bottom =
      run.clip_below == kNoClip ? natural_bottom : std::min<std::int64_t>(natural_bottom, Clip(runs_.size() - 1));
  tallest_ = std::max(tallest_, bottom - top);
  // Runs nearly always come top to bottom: only one that does not has them indexed.
  if (in_order_ && runs_.size() > 1 && top < top_before_) in_order_ = false;
  index_stale_ = true;
}

void DrawingRecord::AddText(const std::string& text, const text::DeferredFloat& x, int pen_y, Pixel colour,
                            const std::shared_ptr<const text::Font>& font) {
  const std::int64_t line = font->LineHeight();
  // Below the image, or above it by more than the glyphs can reach: drawn into nothing.
  const std::int64_t top = std::int64_t(pen_y) - kRoomAbove * line;
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(pen_y) + kRoomBelow * line, height_);
  if (bottom <= top || bottom <= 0) return;
  // The same text again, by the same width, in the same font, with the image as tall and no
  // band drawn yet: the last run goes on, as below, with less to find out. A shadowed line
  // of a long file comes this way three times in four.
  if (by_width_font_ == font.get() && by_width_height_ == height_ && x.Waiting() &&
      x.WaitingOn()->Serial() == width_of_last_text_ && bands_.empty() &&
      patterns_[runs_.back().pattern].stamps.size() < kRunStamps && last_text_view_ == text) {
    const std::int64_t dy = std::int64_t(pen_y) - runs_.back().pen_y;
    if (dy >= INT16_MIN && dy <= INT16_MAX) {
      Extend(runs_.back(), Stamp::Of(0, std::int32_t(dy), colour, x.Steps().Name()), line);
      return;
    }
  }
  by_width_font_ = nullptr;
  if (fonts_.empty() || fonts_.back() != font) fonts_.push_back(font);
  const auto font_index = std::uint16_t(fonts_.size() - 1);
  if (last_text_ == ~std::uint64_t{0} || last_text_view_ != text) {
    last_text_ = texts_->Add(text);
    last_text_view_ = texts_->At(last_text_);
    width_of_last_text_ = ~std::uint64_t{0};
    // A line too long to lay out whole is cut, and so measured, now: its cost grows with its
    // length, and a band's first draw must never wait seconds for it in a tick.
    if (auto pieces = fonts_.back()->PiecesOf(text)) pieces_.emplace(last_text_, std::move(pieces));
  }
  // A pen that waits on this very text's width keeps waiting (the surface gives one only for
  // a text short enough to be laid out whole); any other is read now. A line prints its text
  // several times by one width: that is compared once.
  bool by_width = x.Waiting() && x.WaitingOn()->FontHeld() == fonts_.back();
  if (by_width && x.WaitingOn()->Serial() != width_of_last_text_) {
    by_width = x.WaitingOn()->Text() == text;
    if (by_width) width_of_last_text_ = x.WaitingOn()->Serial();
  }
  const std::int64_t pen_x = by_width ? 0 : text::PenPixel(float(x));
  // The same text and font at a small offset (or both placed by its width), with the image as
  // tall as when the run began, continues the run; anything else starts one.
  bool continues = !runs_.empty() && TextOf(runs_.back()) == last_text_ && runs_.back().font == font_index &&
                   run_height_ == height_ && (runs_.back().pen_x == kByWidth) == by_width &&
                   patterns_[runs_.back().pattern].stamps.size() < kRunStamps;
  const std::int64_t dx = continues && !by_width ? pen_x - PenX(runs_.size() - 1) : 0;
  const std::int64_t dy = continues ? std::int64_t(pen_y) - runs_.back().pen_y : 0;
  continues = continues && dx >= INT16_MIN && dx <= INT16_MAX && dy >= INT16_MIN && dy <= INT16_MAX;
  if (!continues) StartRun(last_text_, font_index, by_width, pen_x, pen_y);
  const Stamp stamp = Stamp::Of(std::int32_t(continues ? dx : 0), std::int32_t(continues ? dy : 0), colour,
                                by_width ? x.Steps().Name() : kPlaced);
  Extend(runs_.back(), stamp, line);
  if (by_width) {
    by_width_font_ = font.get();
    by_width_height_ = height_;
  }
  // Bands already drawn that the text reaches get it too.
  const std::size_t run = runs_.size() - 1;
  for (Band& band : bands_) DrawStamp(band, run, stamp);
}

void DrawingRecord::StartRun(std::uint64_t text, std::uint16_t font, bool by_width, std::int64_t pen_x, int pen_y) {
  const auto index = std::uint32_t(runs_.size());
  // The run before is whole now: its top no longer changes.
  if (!runs_.empty()) top_before_ = Top(runs_.back());
  const bool near = by_width || (pen_x > kByWidth && pen_x <= INT32_MAX);
  const std::int32_t x = by_width ? kByWidth : near ? std::int32_t(pen_x) : kFarPen;
  runs_.push_back(Run{std::uint32_t(text), std::uint32_t(text >> 32), x, pen_y, kNoPattern, font, kNoClip});
  if (!near) far_x_[index] = pen_x;
  run_height_ = height_;
}

std::uint32_t DrawingRecord::FindWithStamp(std::uint32_t from, Stamp stamp) {
  auto [found, added] = with_stamp_.try_emplace({from, stamp}, std::uint32_t(patterns_.size()));
  if (added) {
    Pattern pattern = from == kNoPattern ? Pattern{{}, stamp.dy, stamp.dy, {}} : patterns_[from];
    pattern.stamps.push_back(stamp);
    pattern.lowest_dy = std::min(pattern.lowest_dy, stamp.dy);
    pattern.highest_dy = std::max(pattern.highest_dy, stamp.dy);
    pattern.successor = {};
    patterns_.push_back(std::move(pattern));
  }
  // Found again: patterns_ may have moved.
  (from == kNoPattern ? first_successor_ : patterns_[from].successor) = Successor{stamp, found->second};
  return found->second;
}

const Pixel* DrawingRecord::Row(int y) const {
  return BandFor(y / kBandRows).pixels.get() + std::size_t(y % kBandRows) * width_;
}

Pixel* DrawingRecord::WritableRow(int y) {
  Band& band = BandFor(y / kBandRows);
  band.written = true;
  return band.pixels.get() + std::size_t(y % kBandRows) * width_;
}

void DrawingRecord::WillReadRows(int top, int bottom) const {
  if (bottom <= top) return;
  // No band is drawn twice while it is in reach, and none a tick waits for.
  const BandSpan span = BandSpan::Of(top, bottom);
  room_ = std::max(room_, span.Room());
  if (const int ahead = span.Ahead(height_); ahead >= 0) BandFor(ahead);
}

DrawingRecord::Band& DrawingRecord::BandFor(int index) const {
  ++uses_;
  for (Band& band : bands_) {
    if (band.index == index) {
      band.last_use = uses_;
      return band;
    }
  }
  // The band read longest ago goes; one that was written into stays, since no operation of
  // the record would draw it again.
  const auto kept = std::count_if(bands_.begin(), bands_.end(), [](const Band& band) { return band.written; });
  if (bands_.size() >= room_ + std::size_t(kept)) {
    const auto oldest = std::min_element(bands_.begin(), bands_.end(), [](const Band& a, const Band& b) {
      return std::make_tuple(a.written, a.last_use) < std::make_tuple(b.written, b.last_use);
    });
    bands_.erase(oldest);
  }
  Band band;
  band.index = index;
  band.pixels = std::make_unique_for_overwrite<Pixel[]>(std::size_t(kBandRows) * std::max(width_, 1));
  Draw(band);
  band.last_use = uses_;
  bands_.push_back(std::move(band));
  return bands_.back();
}

// The band from its background up: every run that reaches it, in drawing order.
void DrawingRecord::Draw(Band& band) const {
  const std::int64_t band_top = std::int64_t(band.index) * kBandRows;
  std::fill_n(band.pixels.get(), std::size_t(kBandRows) * width_, background_);
  const std::int64_t band_bottom = band_top + kBandRows;
  // Runs are found by their top: none that starts more than the tallest one's height above
  // the band can reach it.
  const std::int64_t from = band_top - tallest_;
  std::vector<std::uint32_t> reaching;
  if (in_order_) {
    // The first run whose top is not above `from`: in order, their tops are too.
    std::size_t first = 0;
    for (std::size_t count = runs_.size(); count > 0;) {
      const std::size_t half = count / 2;
      if (Top(runs_[first + half]) < from) {
        first += half + 1;
        count -= half + 1;
      } else {
        count = half;
      }
    }
    for (std::size_t i = first; i < runs_.size() && Top(runs_[i]) < band_bottom; ++i) {
      if (Bottom(i) > band_top) reaching.push_back(std::uint32_t(i));
    }
  } else {
    if (index_stale_) {
      by_top_.resize(runs_.size());
      for (std::uint32_t i = 0; i < by_top_.size(); ++i) by_top_[i] = i;
      std::stable_sort(by_top_.begin(), by_top_.end(),
                       [&](std::uint32_t a, std::uint32_t b) { return Top(runs_[a]) < Top(runs_[b]); });
      index_stale_ = false;
    }
    const auto first =
        std::partition_point(by_top_.begin(), by_top_.end(), [&](std::uint32_t i) { return Top(runs_[i]) < from; });
    for (auto it = first; it != by_top_.end() && Top(runs_[*it]) < band_bottom; ++it) {
      if (Bottom(*it) > band_top) reaching.push_back(*it);
    }
    std::sort(reaching.begin(), reaching.end());
  }
  for (const std::uint32_t run : reaching) {
    for (const Stamp& stamp : patterns_[runs_[run].pattern].stamps) DrawStamp(band, run, stamp);
  }
}

void DrawingRecord::DrawStamp(Band& band, std::size_t run, const Stamp& stamp) const {
  const Run& r = runs_[run];
  const std::int64_t band_top = std::int64_t(band.index) * kBandRows;
  const std::int64_t line = fonts_[r.font]->LineHeight();
  const std::int64_t pen_y = std::int64_t(r.pen_y) + stamp.dy;
  const std::int64_t bottom = std::min<std::int64_t>(pen_y + kRoomBelow * line, Clip(run));
  if (pen_y - kRoomAbove * line >= band_top + kBandRows || bottom <= band_top) return;
  const int rows = int(std::min<std::int64_t>(kBandRows, bottom - band_top));
  const std::int64_t pen_x = StampX(run, stamp);
  BlendMask(MaskFor(r, pen_x), pen_x, int(pen_y - band_top), stamp.colour, width_, rows,
            [&](int y) { return band.pixels.get() + std::size_t(y) * width_; });
}

const text::GlyphMask& DrawingRecord::MaskFor(const Run& run, std::int64_t pen_x) const {
  const std::uint64_t text = TextOf(run);
  if (text != mask_text_ || run.font != mask_font_ || !mask_.Covers(pen_x, width_)) {
    const auto pieces = pieces_.find(text);
    mask_ = fonts_[run.font]->Render(texts_->At(text), pen_x, width_,
                                     pieces == pieces_.end() ? nullptr : pieces->second.get());
    mask_text_ = text;
    mask_font_ = run.font;
  }
  return mask_;
}

std::size_t DrawingRecord::BytesHeld() const {
  std::size_t bytes = bands_.size() * std::size_t(kBandRows) * width_ * sizeof(Pixel);
  bytes += runs_.size() * sizeof(Run) + by_top_.capacity() * sizeof(std::uint32_t);
  // Patterns, and a node of the map that finds each (its pair, and about four pointers).
  for (const Pattern& pattern : patterns_) bytes += sizeof(Pattern) + pattern.stamps.capacity() * sizeof(Stamp);
  bytes += with_stamp_.size() * (sizeof(decltype(with_stamp_)::value_type) + 4 * sizeof(void*));
  return bytes + texts_->BytesHeld();
}

}  // namespace image
