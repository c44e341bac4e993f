// Fonts: found through fontconfig by family and style, sized in points at the screen's dots
// per inch (platform/screen.h), measured and rendered with SDL_ttf.
//
// Where the family asked for is not installed, fontconfig's substitute is used (for "Verdana"
// bold on Debian that is DejaVu Sans Bold). The bold face file is opened directly rather than
// asking SDL_ttf to embolden a regular face, which would widen glyphs but not their advances.
// Rendering gives glyph coverage only; colour is applied when the coverage is blended.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct FontRequest {
  std::string family;
  bool bold = false;
  float points = 8.25f;
  bool operator==(const FontRequest&) const = default;
};

// Glyph coverage of a run of text; `left` is its x offset from the pen position.
struct GlyphMask {
  int left = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> alpha;  // width * height, row by row
  bool cut_left = false;            // text before the mask was left out
  bool cut_right = false;           // text after the mask was left out

  // Whether this mask still draws everything of its text that can land in [0, clip_width)
  // when the pen stands at pen_x.
  bool Covers(int pen_x, int clip_width) const {
    return (!cut_left || pen_x + left <= 0) && (!cut_right || pen_x + left + width >= clip_width);
  }
};

class Font {
 public:
  // Throws Failure when no font file can be found or opened.
  static std::shared_ptr<const Font> Open(const FontRequest& request);

  // Makes every later lookup of `family` look up `replacement` instead; tests use this to
  // draw with one known font whatever else the machine has installed.
  static void SubstituteFamily(const std::string& family, const std::string& replacement);

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const FontRequest& Request() const { return request_; }
  const std::string& File() const { return file_; }
  int PixelSize() const { return pixel_size_; }
  int LineHeight() const;
  // Text up to kShapedBytes long is shaped as a whole (kerning, ligatures); longer text is
  // measured by summing each character's advance, which keeps a line of any length linear
  // in time and leaves out kerning only where the line is far wider than any window.
  static constexpr std::size_t kShapedBytes = 512;
  int Width(const std::string& text) const;
  int Height(const std::string& text) const;

  // Coverage of `text` drawn with its pen at x = pen_x, restricted to what can reach
  // [0, clip_width) give or take a margin: a line of any length costs time linear in its
  // length and memory for the visible part only.
  GlyphMask Render(const std::string& text, int pen_x, int clip_width) const;

 private:
  struct Handle;
  Font(FontRequest request, std::string file, int pixel_size, std::unique_ptr<Handle> handle);
  GlyphMask RenderWhole(const std::string& text, int left) const;
  int Advance(char32_t cp) const;
  void MeasureShaped(const std::string& text) const;

  // Shaping is the dear part of measuring: width and height of the last text are kept.
  mutable std::string measured_text_;
  mutable int measured_width_ = 0;
  mutable int measured_height_ = 0;
  mutable std::vector<int> advances_;  // by code point below kCachedAdvances; -1 unknown

  FontRequest request_;
  std::string file_;
  int pixel_size_ = 0;
  std::unique_ptr<Handle> handle_;
};

}  // namespace platform
