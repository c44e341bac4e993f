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

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "forms/image.h"
#include "text/font.h"

namespace platform {

class DrawingRecord {
 public:
  static constexpr int kBandRows = 64;

  DrawingRecord(int width, Pixel background) : width_(width), background_(background) {}

  // Forgets every operation: the image is its background again.
  void Clear(Pixel background);
  // A change of width forgets everything; a lower height cuts what lies below it for good.
  void Resize(int width, int height);
  void AddText(const std::string& text, std::int64_t pen_x, int pen_y, Pixel colour, std::shared_ptr<const Font> font);

  // Row y, drawn if it was not in memory. The pointer lasts until the next call.
  const Pixel* Row(int y) const;
  // Row y to write into: its band stays in memory from then on.
  Pixel* WritableRow(int y);
  // Rows [top, bottom) are about to be read together: room is kept for all their bands.
  void Reserve(int top, int bottom) const;

  std::size_t BytesHeld() const;
  std::size_t BandsHeld() const { return bands_.size(); }

 private:
  struct TextOp {
    std::int64_t pen_x;
    std::int32_t pen_y;
    std::int32_t top;     // the rows its glyphs can reach, generously
    std::int32_t bottom;  // exclusive; also the image's height when it was drawn
    Pixel colour;
    std::uint32_t text;
    std::uint32_t font;
  };
  struct Band {
    int index = 0;
    std::unique_ptr<Pixel[]> pixels;
    std::uint64_t last_use = 0;
    bool pinned = false;
  };

  Band& BandFor(int index) const;
  void Draw(Band& band) const;
  void DrawOp(Band& band, const TextOp& op) const;
  const GlyphMask& MaskFor(const TextOp& op) const;

  int width_;
  int height_ = 0;
  Pixel background_;
  std::vector<TextOp> ops_;            // in drawing order
  std::vector<std::uint32_t> by_top_;  // indices into ops_, sorted by top
  std::int32_t tallest_ = 0;           // the largest bottom - top of any operation
  std::vector<std::string> texts_;     // each text once where it is drawn again and again
  // For a text too long to lay out whole, how its font cuts it: made once, not per band.
  std::vector<std::shared_ptr<const LinePieces>> pieces_;
  std::vector<std::shared_ptr<const Font>> fonts_;
  mutable std::vector<Band> bands_;
  mutable std::size_t room_ = 8;  // bands kept
  mutable std::uint64_t uses_ = 0;
  // The last mask made: a shadowed line draws the same text four times over.
  mutable GlyphMask mask_;
  mutable std::uint32_t mask_text_ = ~0u;
  mutable std::uint32_t mask_font_ = ~0u;
};

}  // namespace platform
