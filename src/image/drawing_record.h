// A persistent image kept as what was drawn on it rather than as pixels: each text operation
// with its place, colour and font, in drawing order. Pixels are made only for the rows that
// someone reads, a band of rows at a time, and bands nobody has read for a while are
// dropped again; so a canvas costs memory for its operations and for the few bands in
// reach, whatever its height.
//
// Every pixel read back is the pixel that drawing straight into an image would have left
// there: a band is drawn from the background up, by the operations that touch it, in their
// order, each clipped to the image's height as it was when it was drawn.
#pragma once

#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "image/image.h"
#include "text/deferred_float.h"
#include "text/font.h"

namespace image {

class DrawingRecord {
 public:
  DrawingRecord(int width, Pixel background) : width_(width), background_(background) {}

  // Forgets every operation: the image is its background again.
  void Clear(Pixel background);
  // A change of width forgets everything; a lower height cuts what lies below it for good.
  void Resize(int width, int height);
  // A pen that waits on the width of `text` in `font` (a centred line) is kept as the steps
  // from that width, and measured when a band it reaches is first drawn.
  void AddText(const std::string& text, const text::DeferredFloat& pen_x, int pen_y, Pixel colour,
               const std::shared_ptr<const text::Font>& font);
  // What holds the texts added since the last Clear: it only grows, and never moves them.
  const std::shared_ptr<const void>& Texts() const { return texts_held_; }

  // Every text drawn, in drawing order: the text as the store holds it, the row its pen stood
  // on, and its font's line height.
  template <typename Visit>
  void ForEachText(Visit&& visit) const {
    for (std::size_t i = 0; i < runs_.size(); ++i) {
      const Run& run = runs_[i];
      if (run.pattern == kNoPattern) continue;
      const std::string_view text = texts_->At(TextOf(run));
      const int line = fonts_[run.font]->LineHeight();
      for (const Stamp& stamp : patterns_[run.pattern].stamps) visit(text, std::int64_t(run.pen_y) + stamp.dy, line);
    }
  }

  // Row y, drawn if it was not in memory. The pointer lasts until the next call.
  const Pixel* Row(int y) const;
  // Row y to write into. The pointer lasts until the next call; a band written into keeps its
  // pixels in memory from then on (no path of the program writes into a canvas it records).
  Pixel* WritableRow(int y);
  // Rows [top, bottom) are about to be read together: room is kept for all their bands.
  void WillReadRows(int top, int bottom) const;

  std::size_t BytesHeld() const;

 private:
  // Operations come in runs: the same text in the same font drawn a few times over at small
  // offsets (a shadowed line is four). A run keeps its text once and its offsets and colours
  // as a pattern that every run drawn the same way shares, so a line of a canvas of millions
  // costs its bytes and about 24 more. A run takes at most kRunStamps stamps: each longer
  // pattern is a copy of the one before with a stamp more, so the lines of a separator or a
  // heading repeated n times in one run would cost n squared.
  static constexpr std::size_t kRunStamps = 8;
  // A stamp of a run placed by its text's width has no dx but the steps from that width (the
  // name of a WidthSteps): every centred line of a canvas shares the same few.
  struct Stamp {
    std::int32_t dx;
    std::int32_t dy;
    Pixel colour;
    std::uint32_t placement = kPlaced;
    bool operator<(const Stamp& other) const {
      return std::tie(dx, dy, colour, placement) < std::tie(other.dx, other.dy, other.colour, other.placement);
    }
    bool operator==(const Stamp&) const = default;
    // Made as two words: one made a field at a time and then read whole, as passing it in
    // registers and comparing it do, would wait on the stores.
    static Stamp Of(std::int32_t dx, std::int32_t dy, Pixel colour, std::uint32_t placement) {
      return std::bit_cast<Stamp>(
          std::array<std::uint64_t, 2>{std::uint64_t(std::uint32_t(dx)) | std::uint64_t(std::uint32_t(dy)) << 32,
                                       std::uint64_t(colour) | std::uint64_t(placement) << 32});
    }
  };
  static constexpr std::uint32_t kPlaced = ~std::uint32_t{0};
  static constexpr std::uint32_t kNoPattern = ~std::uint32_t{0};
  // The pattern that one more stamp made of a pattern, last time: its stamp and where it led.
  struct Successor {
    Stamp stamp{};
    std::uint32_t to = kNoPattern;
  };
  struct Pattern {
    std::vector<Stamp> stamps;
    std::int32_t lowest_dy = 0;
    std::int32_t highest_dy = 0;
    Successor successor;
  };
  struct Run {
    std::uint32_t text_low;   // where its text starts in the store: two halves keep the
    std::uint32_t text_high;  // run at 4-byte alignment
    std::int32_t pen_x;       // the first stamp's; kFarPen when it needs 64 bits (far_x_),
                              // kByWidth when each stamp is placed by the text's width
    std::int32_t pen_y;
    std::uint32_t pattern;
    std::uint16_t font;
    // Where its rows stop, the image's height when it was drawn, from pen_y: kNoClip where
    // that is below all of them, kFarClip where it does not fit (clips_).
    std::int16_t clip_below;
  };
  static constexpr std::int32_t kFarPen = INT32_MIN;
  static constexpr std::int32_t kByWidth = INT32_MIN + 1;
  static constexpr std::int16_t kNoClip = INT16_MAX;
  static constexpr std::int16_t kFarClip = INT16_MIN;

  // Texts, each stored once with its length before it, in blocks that never move.
  class TextStore {
   public:
    std::uint64_t Add(std::string_view text);
    std::string_view At(std::uint64_t where) const;
    std::size_t BytesHeld() const { return held_; }

   private:
    static constexpr std::size_t kBlockBytes = std::size_t(1) << 24;
    struct Block {
      std::uint64_t base;
      std::size_t size;
      std::size_t used;
      std::unique_ptr<char[]> bytes;
    };
    std::vector<Block> blocks_;
    std::uint64_t next_base_ = 0;
    std::size_t held_ = 0;
  };

  // Runs in blocks that never move, so that growing never holds two copies of millions of
  // them; found by a shift and a mask.
  class RunList {
   public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Run& operator[](std::size_t i) { return BlockAt(i >> kShift)[i & kMask]; }
    const Run& operator[](std::size_t i) const { return BlockAt(i >> kShift)[i & kMask]; }
    Run& back() { return (*this)[size_ - 1]; }
    const Run& back() const { return (*this)[size_ - 1]; }
    void push_back(const Run& run);
    void clear();

   private:
    static constexpr int kShift = 16;  // 1.5 MB a block
    static constexpr std::size_t kMask = (std::size_t(1) << kShift) - 1;
    Run* BlockAt(std::size_t index) const { return blocks_[index].get(); }
    std::vector<std::unique_ptr<Run[]>> blocks_;
    std::size_t size_ = 0;
  };

  struct Band {
    int index = 0;
    std::unique_ptr<Pixel[]> pixels;
    std::uint64_t last_use = 0;
    bool written = false;  // holds pixels that no operation of the record draws
  };

  static std::uint64_t TextOf(const Run& run) { return std::uint64_t(run.text_high) << 32 | run.text_low; }
  std::int64_t PenX(std::size_t run) const;  // of a run placed in pixels
  std::int64_t StampX(std::size_t run, const Stamp& stamp) const;
  std::int32_t Clip(std::size_t run) const;  // the height its rows stop at
  void SetClip(std::size_t run, std::int32_t clip);
  std::int64_t Top(const Run& run) const;
  std::int64_t Bottom(std::size_t run) const;  // exclusive, clip included
  void StartRun(std::uint64_t text, std::uint16_t font, bool by_width, std::int64_t pen_x, int pen_y);
  void Extend(Run& run, Stamp stamp, std::int64_t line);  // `line`: the run's font's line height
  // The pattern `pattern` becomes with `stamp` added. Lines drawn alike grow alike: the
  // successor found last is nearly always the one wanted again.
  std::uint32_t WithStamp(std::uint32_t pattern, Stamp stamp) {
    const Successor& last = pattern == kNoPattern ? first_successor_ : patterns_[pattern].successor;
    return last.to != kNoPattern && last.stamp == stamp ? last.to : FindWithStamp(pattern, stamp);
  }
  std::uint32_t FindWithStamp(std::uint32_t pattern, Stamp stamp);

  Band& BandFor(int index) const;
  void Draw(Band& band) const;
  void DrawStamp(Band& band, std::size_t run, const Stamp& stamp) const;
  const text::GlyphMask& MaskFor(const Run& run, std::int64_t pen_x) const;

  int width_;
  int height_ = 0;
  Pixel background_;
  std::shared_ptr<TextStore> texts_ = std::make_shared<TextStore>();
  std::shared_ptr<const void> texts_held_ = texts_;  // the same, as Texts() gives it
  std::vector<std::shared_ptr<const text::Font>> fonts_;
  RunList runs_;  // in drawing order
  std::vector<Pattern> patterns_;
  std::map<std::pair<std::uint32_t, Stamp>, std::uint32_t> with_stamp_;  // pattern + stamp -> pattern
  Successor first_successor_;                                            // from no pattern
  std::unordered_map<std::uint32_t, std::int64_t> far_x_;                // by run
  std::unordered_map<std::uint32_t, std::int32_t> clips_;                // by run
  // For a text too long to lay out whole, how its font cuts it: made once, not per band.
  std::unordered_map<std::uint64_t, std::shared_ptr<const text::LinePieces>> pieces_;
  // Runs nearly always come top to bottom; only when one does not are they indexed by top.
  bool in_order_ = true;
  mutable std::vector<std::uint32_t> by_top_;
  mutable bool index_stale_ = false;
  std::int64_t tallest_ = 0;     // the largest bottom - top of any run
  std::int64_t top_before_ = 0;  // the top of the run before the last
  std::uint64_t last_text_ = ~std::uint64_t{0};
  std::string_view last_text_view_;  // in the store, whose blocks never move
  // The width (its serial) found to be of the last text's, in the last text's font.
  std::uint64_t width_of_last_text_ = ~std::uint64_t{0};
  // The font and the image's height when the last run went on by that width: what lets the
  // next text go straight on with it.
  const text::Font* by_width_font_ = nullptr;
  int by_width_height_ = 0;
  int run_height_ = 0;  // the image's height when the last run began
  mutable std::vector<Band> bands_;
  mutable std::size_t room_ = 8;  // bands kept
  mutable std::uint64_t uses_ = 0;
  // The last mask made: a run draws the same text several times over.
  mutable text::GlyphMask mask_;
  mutable std::uint64_t mask_text_ = ~std::uint64_t{0};
  mutable std::uint16_t mask_font_ = 0xFFFF;
  // The width of the run measured last: its stamps are placed by it one after another.
  mutable std::size_t measured_run_ = SIZE_MAX;
  mutable std::int64_t measured_width_ = 0;
};

}  // namespace image
