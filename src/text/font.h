// Fonts: asked for by family, style and size in points at a screen's dots per inch; laid out,
// measured and rendered by Pango: its FreeType renderer draws the coverage of a line, cairo
// the lines with colour glyphs. The only code that knows the font libraries (Pango, cairo,
// HarfBuzz, FreeType, fontconfig).
//
// Implements: every character drawn from a face that has it (fontconfig's fallback order for
// the requested face, which Pango keeps per face, as it keeps each face's coverage); lines
// laid out by the Unicode Bidirectional Algorithm, the base direction from the first strong
// character; each run shaped by HarfBuzz in its own script and direction; colour emoji in
// their own colours. A tab advances to the next stop of eight blank widths; every other
// control character draws nothing and takes no room.
// The line height is the requested face's own (its FreeType ascender to descender, rounded
// up to whole pixels), whatever a fallback face would need, and every glyph sits on that
// face's baseline: so a line's height, and a canvas's, never depend on its characters.
// Rendering gives glyph coverage (and the colours of colour glyphs); colour is applied when
// the coverage is blended.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

struct FontRequest {
  std::string family;
  bool bold = false;
  float points = 8.25f;
  bool operator==(const FontRequest&) const = default;
};

// Glyph coverage of a run of text, placed (left, top) from the pen, which stands at the
// line's top left.
struct GlyphMask {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> alpha;  // width * height, row by row
  // The colours of colour glyphs (emoji), premultiplied 0xAARRGGBB, 0 wherever the pixel is
  // not one of theirs; empty when the text holds none.
  std::vector<std::uint32_t> colour;
  bool cut_left = false;   // text before the mask was left out
  bool cut_right = false;  // text after the mask was left out

  // Whether this mask still draws everything of its text that can land in [0, clip_width)
  // when the pen stands at pen_x.
  bool Covers(int pen_x, int clip_width) const {
    return (!cut_left || pen_x + left <= 0) && (!cut_right || pen_x + left + width >= clip_width);
  }
};

class Font {
 public:
  // The font for `request` on a screen of `dots_per_inch`. Throws Failure when no font can be
  // found or opened.
  static std::shared_ptr<const Font> Open(const FontRequest& request, double dots_per_inch);

  // Makes every later lookup of `family` look up `replacement` instead; tests use this to
  // draw with one known font whatever else the machine has installed.
  static void SubstituteFamily(const std::string& family, const std::string& replacement);

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const FontRequest& Request() const { return request_; }
  // The requested face's file, as fontconfig found it.
  const std::string& File() const { return file_; }
  int PixelSize() const { return pixel_size_; }
  int LineHeight() const { return line_height_; }
  int Ascent() const { return ascent_; }
  // Text up to kShapedBytes long is laid out as a whole; longer text is measured by summing
  // each character's advance, which keeps a line of any length linear in time and leaves out
  // shaping across characters only where the line is far wider than any window.
  static constexpr std::size_t kShapedBytes = 512;
  static constexpr char32_t kCachedAdvances = 0x3000;
  int Width(const std::string& text) const;
  // The line height, whatever the text: a taller fallback glyph never makes a line taller.
  int Height(const std::string& text) const;
  // How many characters of `text` no installed face has a glyph for (each would show as a
  // box): 0 where every script of it is covered.
  int MissingGlyphs(const std::string& text) const;

  // Coverage of `text` drawn with its pen at x = pen_x, restricted to what can reach
  // [0, clip_width) give or take a margin: a line of any length costs time linear in its
  // length and memory for the visible part only.
  GlyphMask Render(const std::string& text, int pen_x, int clip_width) const;

 private:
  struct Layout;
  Font(FontRequest request, std::string file, int pixel_size, int line_height, int ascent,
       std::unique_ptr<Layout> layout);
  GlyphMask RenderWhole(const std::string& text, int left) const;
  int Advance(char32_t cp) const;
  int LongWidth(const std::string& text) const;

  FontRequest request_;
  std::string file_;
  int pixel_size_ = 0;
  int line_height_ = 0;
  int ascent_ = 0;
  std::unique_ptr<Layout> layout_;
  mutable std::vector<int> advances_;  // by code point below kCachedAdvances; -1 unknown
  mutable std::unordered_map<char32_t, int> other_advances_;
};

}  // namespace platform
