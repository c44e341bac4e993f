// Fonts: asked for by family, style and size in points at a screen's dots per inch; laid out,
// measured and rendered by Pango (text/pango/: its FreeType renderer draws the coverage of a
// line, cairo the lines with colour glyphs), or on Windows by DirectWrite (text/directwrite/).
// The only code that knows the font libraries (Pango, cairo, HarfBuzz, FreeType, fontconfig;
// DirectWrite and GDI).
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
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace text {

struct FontRequest {
  std::string family;
  bool bold = false;
  float points = 8.25f;
  bool operator==(const FontRequest&) const = default;
};

// Glyph coverage of a run of text, placed (left, top) from the pen, which stands at the
// line's top left. A line may be far wider than 2^31 pixels, so places along it are 64-bit.
struct GlyphMask {
  std::int64_t left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> alpha;  // width * height, row by row
  // The colours of colour glyphs (emoji), premultiplied 0xAARRGGBB, 0 wherever the pixel is
  // not one of theirs; empty when the text holds none.
  std::vector<std::uint32_t> colour;
  // Where text was left out, the stretch from the pen whose text the mask does hold.
  bool cut_left = false;
  bool cut_right = false;
  std::int64_t laid_left = 0;
  std::int64_t laid_right = 0;

  // Whether this mask still draws everything of its text that can land in [0, clip_width)
  // when the pen stands at pen_x.
  bool Covers(std::int64_t pen_x, int clip_width) const {
    return (!cut_left || pen_x + laid_left <= 0) && (!cut_right || pen_x + laid_right >= clip_width);
  }
};

// A line too long to lay out whole, as pieces laid out one at a time: where each ends, where
// it stands along the line and whether it has anything to draw. Made once per line.
class LinePieces {
 public:
  struct Piece {
    std::size_t end = 0;  // the byte after it
    std::int64_t x = 0;   // its left edge from the line's, in 1/1024 pixel
    std::int32_t width = 0;
    bool ink = false;  // any glyph that draws
    bool tab = false;
  };
  bool right_to_left = false;
  std::int64_t width = 0;  // in 1/1024 pixel
  std::vector<Piece> pieces;

  std::size_t Begin(std::size_t i) const { return i == 0 ? 0 : pieces[i - 1].end; }
};

class Font {
 public:
  // The font for `request` on a screen of `dots_per_inch`. Throws Failure when no font can be
  // found or opened. A font open already is found without waiting for another thread's use
  // of the font libraries.
  static std::shared_ptr<const Font> Open(const FontRequest& request, double dots_per_inch);

  // Opens `requests` at `dots_per_inch` and lays a line out in each, so that fontconfig and
  // Pango have read their configuration, caches and faces, and done their first layout,
  // before a window needs them: on a thread of its own while the display opens, or in the
  // time before a window's first tick. A failure is left for the window's own Open to report.
  static void WarmUp(const std::vector<FontRequest>& requests, double dots_per_inch) noexcept;
  // The part of that which needs no resolution: loads the font libraries and reads the fonts'
  // configuration and the list of faces.
  static void Prepare() noexcept;

  // The font libraries, and the fonts' own caches, serve one thread at a time: every call of
  // this class that reaches them holds this while it runs. As the program starts, a window's
  // captions are laid out beside the loading of its canvas.
  static std::unique_lock<std::recursive_mutex> LockTextLibraries();

  // Makes every later lookup of `family` look up `replacement` instead; tests use this to
  // draw with one known font whatever else the machine has installed.
  static void SubstituteFamily(const std::string& family, const std::string& replacement);

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const FontRequest& Request() const { return request_; }
  int PixelSize() const { return pixel_size_; }
  int LineHeight() const { return line_height_; }
  // Text up to kShapedBytes long is laid out as a whole. A longer line is laid out in pieces
  // of about kPieceBytes, cut where no shaping crosses (after a blank, else between two
  // clusters), each with a few characters of its neighbours on either side, whose glyphs
  // shape it but are not its own: so a line keeps its shaped widths and joins at any length,
  // in time and memory linear in its length.
  static constexpr std::size_t kShapedBytes = 512;
  static constexpr std::size_t kPieceBytes = 1024;
  // Widths in whole pixels, computed in 64 bits whatever the line's length.
  std::int64_t Width(std::string_view text) const;
  // How a long line is cut, made once and kept by whoever draws it again; nullptr for a line
  // short enough to be laid out whole.
  std::shared_ptr<const LinePieces> PiecesOf(std::string_view text) const;
  // The line height, whatever the text: a taller fallback glyph never makes a line taller.
  int Height(std::string_view text) const;
  // How many characters of `text` no installed face has a glyph for (each would show as a
  // box): 0 where every script of it is covered.
  int MissingGlyphs(std::string_view text) const;
  // The families of the faces that draw `text` (the font's own and the fallback faces its
  // scripts take), in the order they first come.
  std::vector<std::string> FacesOf(std::string_view text) const;

  // Coverage of `text` drawn with its pen at x = pen_x, restricted to what can reach
  // [0, clip_width) give or take a margin: a line of any length costs time linear in its
  // length and memory for the visible part only.
  // `pieces`, where given, must be PiecesOf(text).
  GlyphMask Render(std::string_view text, std::int64_t pen_x, int clip_width, const LinePieces* pieces = nullptr) const;

 private:
  struct Layout;
  struct PieceGlyphs;
  Font(FontRequest request, int pixel_size, int line_height, int ascent, std::unique_ptr<Layout> layout);
  // Opened anew at `pixels` (each implementation's own), with LockTextLibraries held.
  static std::shared_ptr<const Font> Made(const FontRequest& request, int pixels);
  GlyphMask RenderWhole(const std::string& text) const;
  // Whether `text` is laid out in pieces (each implementation's own rule), and how.
  static bool LaidOutInPieces(std::string_view text);
  std::shared_ptr<const LinePieces> Cut(std::string_view text) const;
  GlyphMask RenderPieces(std::string_view text, const LinePieces& line, std::int64_t pen_x, int clip_width) const;
  PieceGlyphs GlyphsOf(std::string_view text, const LinePieces& line, std::size_t i, bool cairo) const;

  FontRequest request_;
  int pixel_size_ = 0;
  int line_height_ = 0;
  int ascent_ = 0;
  std::unique_ptr<Layout> layout_;
  // The long lines cut last, by their bytes' hash and length: measuring a line and then
  // drawing it cuts it once.
  struct CutLine {
    std::size_t hash = 0;
    std::size_t size = 0;
    std::shared_ptr<const LinePieces> pieces;
  };
  mutable std::vector<CutLine> cut_lines_;
};

}  // namespace text
