#include "text/font.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string_view>
#include <thread>
#include <tuple>
#include <unordered_map>

#include "base/failure.h"
#include "base/utf8.h"
#include "text/line_rules.h"
#include "text/pango/libraries.h"

namespace text {

namespace {

using pango_libraries::Lib;

// Pixels laid out beyond each edge of the target, so that glyphs straddling it are whole
// and a mask still covers the target after the pen moves a few pixels.
constexpr int kClipMargin = 48;
constexpr int kTabStop = 8;  // blank widths
// Of each neighbour, laid out with a piece of a long line so that joins, ligatures and
// kerning across the cut come out as in the whole line.
constexpr std::size_t kContextBytes = 48;

struct FontFile {
  std::string path;
  int index = 0;
};

// The face fontconfig gives for the request: the one whose metrics make the line.
FontFile LocateFont(const std::string& family, bool bold) {
  static std::map<std::pair<std::string, bool>, FontFile> located;
  const auto key = std::make_pair(family, bold);
  if (auto found = located.find(key); found != located.end()) return found->second;

  FcPattern* pattern = Lib().FcPatternCreate();
  Lib().FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  Lib().FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  Lib().FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  Lib().FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  Lib().FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = Lib().FcFontMatch(nullptr, pattern, &result);
  Lib().FcPatternDestroy(pattern);
  FcChar8* file = nullptr;
  FontFile font_file;
  if (match != nullptr && Lib().FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    font_file.path = reinterpret_cast<const char*>(file);
    Lib().FcPatternGetInteger(match, FC_INDEX, 0, &font_file.index);
  }
  if (match != nullptr) Lib().FcPatternDestroy(match);
  if (font_file.path.empty()) {
    throw base::Failure("cannot find a font for \"" + family + "\"" + (bold ? " bold" : "") +
                        ": fontconfig knows no font file at all (install fonts-dejavu-core)");
  }
  located.emplace(key, font_file);
  return font_file;
}

struct LineMetrics {
  int ascent = 0;
  int height = 0;
};

// The face's ascender and its ascender-to-descender height at `pixels`, each rounded up to
// whole pixels, as screen text has always measured a line.
LineMetrics MetricsOf(const FontFile& file, int pixels) {
  static FT_Library library = [] {
    FT_Library made = nullptr;
    if (Lib().FT_Init_FreeType(&made) != 0) throw base::Failure("cannot start font rendering: FreeType did not start");
    return made;
  }();
  FT_Face face = nullptr;
  if (Lib().FT_New_Face(library, file.path.c_str(), file.index, &face) != 0) {
    throw base::Failure("cannot open the font file " + file.path);
  }
  LineMetrics metrics;
  auto ceil_pixels = [](FT_Long value) { return int((value + 63) / 64); };
  if (FT_IS_SCALABLE(face) && Lib().FT_Set_Char_Size(face, 0, FT_F26Dot6(pixels) * 64, 0, 0) == 0) {
    const FT_Fixed scale = face->size->metrics.y_scale;
    metrics.ascent = ceil_pixels(Lib().FT_MulFix(face->ascender, scale));
    metrics.height = ceil_pixels(Lib().FT_MulFix(face->ascender - face->descender, scale));
  } else if (face->num_fixed_sizes > 0 && Lib().FT_Select_Size(face, 0) == 0) {
    metrics.ascent = ceil_pixels(face->size->metrics.ascender);
    metrics.height = ceil_pixels(face->size->metrics.ascender - face->size->metrics.descender);
  }
  Lib().FT_Done_Face(face);
  if (metrics.height <= 0) throw base::Failure("cannot use the font file " + file.path + ": it gives no line height");
  return metrics;
}

using line_rules::CodePointStart;

// Valid UTF-8 without the silent controls: what the layout gets.
std::string LayoutText(std::string_view text) { return line_rules::WithoutSilentControls(text); }

// Coverage comes from Pango's FreeType renderer, which draws gray glyphs straight into a
// byte mask; cairo only for lines with colour glyphs, which the FreeType renderer cannot draw.
PangoFontMap* FreeTypeFontMap() {
  static PangoFontMap* map = Lib().pango_ft2_font_map_new();
  if (map == nullptr) throw base::Failure("cannot start font rendering: Pango has no FreeType font map");
  return map;
}

PangoFontMap* CairoFontMap() {
  static PangoFontMap* map = Lib().pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (map == nullptr) throw base::Failure("cannot start font rendering: Pango has no cairo font map");
  return map;
}

bool IsColourFont(PangoFont* font) {
  // Each font is held: Pango's cache of fonts is bounded, and a font it let go could come
  // back at the same address as another.
  static std::unordered_map<PangoFont*, bool> known;
  if (auto found = known.find(font); found != known.end()) return found->second;
  (Lib().g_object_ref)(font);  // parenthesised: GLib makes g_object_ref a macro too
  hb_face_t* face = Lib().hb_font_get_face(Lib().pango_font_get_hb_font(font));
  const bool colour =
      Lib().hb_ot_color_has_png(face) || Lib().hb_ot_color_has_layers(face) || Lib().hb_ot_color_has_svg(face);
  known.emplace(font, colour);
  return colour;
}

// One Pango layout on one font map, reused: measuring a line and then rendering it lays it
// out once.
class PangoLine {
 public:
  // `base` is the paragraph's direction, or PANGO_DIRECTION_NEUTRAL to take it from the
  // text's first strong character.
  PangoLine(PangoFontMap* map, const std::string& family, bool bold, int pixels, bool cairo,
            PangoDirection base = PANGO_DIRECTION_NEUTRAL) {
    context_ = Lib().pango_font_map_create_context(map);
    if (cairo) {
      cairo_font_options_t* options = Lib().cairo_font_options_create();
      Lib().cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
      Lib().cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
      Lib().pango_cairo_context_set_font_options(context_, options);
      Lib().cairo_font_options_destroy(options);
    }
    Lib().pango_context_set_base_dir(context_, base == PANGO_DIRECTION_NEUTRAL ? PANGO_DIRECTION_WEAK_LTR : base);
    layout_ = Lib().pango_layout_new(context_);
    PangoFontDescription* description = Lib().pango_font_description_new();
    Lib().pango_font_description_set_family(description, family.c_str());
    Lib().pango_font_description_set_weight(description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    Lib().pango_font_description_set_style(description, PANGO_STYLE_NORMAL);
    Lib().pango_font_description_set_absolute_size(description, double(pixels) * PANGO_SCALE);
    Lib().pango_layout_set_font_description(layout_, description);
    Lib().pango_font_description_free(description);
    Lib().pango_layout_set_auto_dir(layout_, base == PANGO_DIRECTION_NEUTRAL ? TRUE : FALSE);
  }
  ~PangoLine() {
    Lib().g_object_unref(layout_);
    Lib().g_object_unref(context_);
  }
  PangoLine(const PangoLine&) = delete;
  PangoLine& operator=(const PangoLine&) = delete;

  // Text that has been through LayoutText.
  PangoLayout* For(const std::string& clean) {
    if (!set_ || clean != text_) {
      Lib().pango_layout_set_text(layout_, clean.data(), int(clean.size()));
      text_ = clean;
      set_ = true;
    }
    return layout_;
  }

 private:
  PangoContext* context_ = nullptr;
  PangoLayout* layout_ = nullptr;
  std::string text_;
  bool set_ = false;
};

char32_t CodePointAt(std::string_view text, std::size_t at) { return base::NextCodePoint(text, at); }

// Whether a cluster, and so most shaping, ends between the code point before `at` and the
// one at it: not before a mark, a joiner, a variation selector, a skin tone or a tag, not
// after a joiner or a virama (a conjunct follows), not inside a flag's pair or a Hangul
// syllable's jamo.
bool ClusterBoundary(std::string_view text, std::size_t at) {
  const char32_t next = CodePointAt(text, at);
  const char32_t before = CodePointAt(text, CodePointStart(text, at - 1));
  auto in = [](char32_t cp, char32_t from, char32_t to) { return cp >= from && cp <= to; };
  if (Lib().g_unichar_ismark(next) || next == 0x200C || next == 0x200D) return false;
  if (in(next, 0xFE00, 0xFE0F) || in(next, 0xE0100, 0xE01EF) || in(next, 0x1F3FB, 0x1F3FF)) return false;
  if (in(next, 0xE0020, 0xE007F) || in(next, 0x1160, 0x11FF)) return false;
  if (before == 0x200D || Lib().g_unichar_combining_class(before) == 9) return false;
  return !(in(next, 0x1F1E6, 0x1F1FF) && in(before, 0x1F1E6, 0x1F1FF));
}

// Where the piece of a long line that starts at `begin` ends: a tab stands alone, since
// where it goes depends on all before it; otherwise about kPieceBytes on, after the last
// blank of the second half, else at the last cluster boundary there, else at a code point.
std::size_t PieceEnd(std::string_view text, std::size_t begin, std::size_t piece_bytes) {
  if (text[begin] == '\t') return begin + 1;
  const std::size_t limit = std::min(text.size(), begin + piece_bytes);
  const void* tab = std::memchr(text.data() + begin, '\t', limit - begin);
  if (tab != nullptr) return std::size_t(static_cast<const char*>(tab) - text.data());
  if (limit == text.size()) return limit;
  const std::size_t half = begin + piece_bytes / 2;
  for (std::size_t at = limit; at > half; --at) {
    if (text[at - 1] == ' ') return at;
  }
  for (std::size_t at = CodePointStart(text, limit); at > half; at = CodePointStart(text, at - 1)) {
    if (ClusterBoundary(text, at)) return at;
  }
  const std::size_t cut = CodePointStart(text, limit);
  return cut > begin ? cut : limit;
}

// Calls each(run, glyph index, x of the glyph, whether its cluster starts in [from, to)) for
// every glyph of `layout`, left to right; x in 1/1024 pixel from the layout's left.
template <typename Each>
void EachGlyph(PangoLayout* layout, std::size_t from, std::size_t to, Each&& each) {
  PangoLayoutIter* iter = Lib().pango_layout_get_iter(layout);
  do {
    PangoLayoutRun* run = Lib().pango_layout_iter_get_run(iter);
    if (run == nullptr) continue;  // the end of a line
    PangoRectangle logical{};
    Lib().pango_layout_iter_get_run_extents(iter, nullptr, &logical);
    std::int64_t x = logical.x;
    for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
      const auto cluster = std::size_t(run->item->offset + run->glyphs->log_clusters[i]);
      each(run, i, x, cluster >= from && cluster < to);
      x += run->glyphs->glyphs[i].geometry.width;
    }
  } while (Lib().pango_layout_iter_next_run(iter));
  Lib().pango_layout_iter_free(iter);
}

// The paragraph's direction, as the Unicode Bidirectional Algorithm takes it: that of its
// first strong character, left to right where it has none.
bool FirstStrongIsRightToLeft(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const FriBidiCharType type = Lib().fribidi_get_bidi_type(base::NextCodePoint(text, at));
    if (FRIBIDI_IS_STRONG(type)) return FRIBIDI_IS_RTL(type);
  }
  return false;
}

// A piece with its neighbours' bytes around it, without the silent controls: the layout's
// text, and where the piece's own bytes lie in it.
struct PieceText {
  std::string clean;
  std::size_t from = 0;
  std::size_t to = 0;
};

PieceText PieceWithContext(std::string_view text, std::size_t begin, std::size_t end) {
  const std::size_t before = CodePointStart(text, begin - std::min(begin, kContextBytes));
  const std::size_t after = CodePointStart(text, std::min(text.size(), end + kContextBytes));
  PieceText piece;
  piece.clean = LayoutText(text.substr(before, begin - before));
  piece.from = piece.clean.size();
  piece.clean += LayoutText(text.substr(begin, end - begin));
  piece.to = piece.clean.size();
  piece.clean += LayoutText(text.substr(end, after - end));
  return piece;
}

}  // namespace

struct Font::Layout {
  Layout(std::string family_name, bool bold_face, int pixel_size)
      : family(std::move(family_name)),
        bold(bold_face),
        pixels(pixel_size),
        line(FreeTypeFontMap(), family, bold, pixels, false) {}

  PangoLayout* For(const std::string& clean) { return line.For(clean); }
  PangoLayout* ColourFor(const std::string& clean) {
    if (!colour) colour = std::make_unique<PangoLine>(CairoFontMap(), family, bold, pixels, true);
    return colour->For(clean);
  }
  // A piece of a long line, in the whole line's direction.
  PangoLayout* PieceFor(const std::string& clean, bool right_to_left, bool cairo) {
    std::unique_ptr<PangoLine>& piece = pieces[right_to_left][cairo];
    if (!piece) {
      piece = std::make_unique<PangoLine>(cairo ? CairoFontMap() : FreeTypeFontMap(), family, bold, pixels, cairo,
                                          right_to_left ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
    }
    return piece->For(clean);
  }

  std::string family;
  bool bold;
  int pixels;
  PangoLine line;                           // measuring, and the coverage of every line
  std::unique_ptr<PangoLine> colour;        // lines with colour glyphs, made at the first
  std::unique_ptr<PangoLine> pieces[2][2];  // by direction, then cairo or not
};

// The glyphs of one piece of a long line that are its own, each run's glyph string with its
// neighbours' glyphs blanked, placed from the piece's left edge.
struct Font::PieceGlyphs {
  struct Run {
    PangoFont* font = nullptr;  // lives as long as its font map
    PangoGlyphString* glyphs = nullptr;
    std::int64_t x = 0;  // 1/1024 pixel from the piece's left edge
  };
  PieceGlyphs() = default;
  PieceGlyphs(PieceGlyphs&& other) noexcept : runs(std::move(other.runs)), colour(other.colour) { other.runs.clear(); }
  PieceGlyphs& operator=(PieceGlyphs&& other) noexcept {
    std::swap(runs, other.runs);
    colour = other.colour;
    return *this;
  }
  PieceGlyphs(const PieceGlyphs&) = delete;
  PieceGlyphs& operator=(const PieceGlyphs&) = delete;
  ~PieceGlyphs() {
    for (Run& run : runs) Lib().pango_glyph_string_free(run.glyphs);
  }
  std::vector<Run> runs;
  bool colour = false;
};

void Font::Prepare() noexcept {
  try {
    const auto one_at_a_time = LockTextLibraries();
    // Pango's libraries load on a thread of their own while fontconfig reads its files.
    std::jthread libraries([] {
      try {
        Lib();
      } catch (...) {
      }
    });
    pango_libraries::ReadFontconfig();
    libraries.join();
    FreeTypeFontMap();
  } catch (...) {
  }
}

void Font::WarmUp(const std::vector<FontRequest>& requests, double dots_per_inch) noexcept {
  try {
    for (const FontRequest& request : requests) Open(request, dots_per_inch)->Width("Test Height");
  } catch (...) {
  }
}

std::shared_ptr<const Font> Font::Made(const FontRequest& request, int pixels) {
  const std::string family = line_rules::SubstitutedFamily(request.family);
  const FontFile file = LocateFont(family, request.bold);
  const LineMetrics metrics = MetricsOf(file, pixels);
  return std::shared_ptr<const Font>(new Font(request, pixels, metrics.height, metrics.ascent,
                                              std::make_unique<Layout>(family, request.bold, pixels)));
}

Font::Font(FontRequest request, int pixel_size, int line_height, int ascent, std::unique_ptr<Layout> layout)
    : request_(std::move(request)),
      pixel_size_(pixel_size),
      line_height_(line_height),
      ascent_(ascent),
      layout_(std::move(layout)) {}

Font::~Font() = default;

int Font::Height(std::string_view) const { return line_height_; }

std::int64_t Font::Width(std::string_view text) const {
  const auto libraries = LockTextLibraries();
  // To the nearest pixel, as Pango rounds a layout's width, in 64 bits.
  if (text.size() > kShapedBytes) return (PiecesOf(text)->width + PANGO_SCALE / 2) >> 10;
  PangoRectangle logical{};
  Lib().pango_layout_get_pixel_extents(layout_->For(LayoutText(text)), nullptr, &logical);
  return logical.width;
}

bool Font::LaidOutInPieces(std::string_view text) { return text.size() > kShapedBytes; }

// Each piece's width is that of its own glyphs in a layout with its neighbours' bytes: every
// glyph of the line is counted once, in the piece its cluster starts in. A tab goes to the
// next stop from where the line stands in reading order.
std::shared_ptr<const LinePieces> Font::Cut(std::string_view text) const {
  auto line = std::make_shared<LinePieces>();
  line->right_to_left = FirstStrongIsRightToLeft(text);
  PangoRectangle blank{};
  Lib().pango_layout_get_extents(layout_->For(" "), nullptr, &blank);
  const std::int64_t tab = std::int64_t(kTabStop) * blank.width;
  std::int64_t along = 0;  // in reading order
  for (std::size_t begin = 0; begin < text.size();) {
    LinePieces::Piece piece;
    piece.end = PieceEnd(text, begin, kPieceBytes);
    if (text[begin] == '\t') {
      piece.tab = true;
      piece.width = std::int32_t(tab > 0 ? (along / tab + 1) * tab - along : 0);
    } else {
      const PieceText part = PieceWithContext(text, begin, piece.end);
      std::int64_t width = 0;
      EachGlyph(layout_->PieceFor(part.clean, line->right_to_left, false), part.from, part.to,
                [&](PangoLayoutRun* run, int i, std::int64_t, bool own) {
                  if (!own) return;
                  width += run->glyphs->glyphs[i].geometry.width;
                  piece.ink = piece.ink || run->glyphs->glyphs[i].glyph != PANGO_GLYPH_EMPTY;
                });
      piece.width = std::int32_t(width);
    }
    along += piece.width;
    line->pieces.push_back(piece);
    begin = piece.end;
  }
  line_rules::PlacePieces(*line);
  return line;
}

int Font::MissingGlyphs(std::string_view text) const {
  const auto libraries = LockTextLibraries();
  if (text.size() <= kShapedBytes) return Lib().pango_layout_get_unknown_glyphs_count(layout_->For(LayoutText(text)));
  // A long line in the pieces the window lays it out in: one layout of all of it would take
  // some 70 bytes for each of its bytes.
  int missing = 0;
  for (std::size_t begin = 0; begin < text.size();) {
    const std::size_t end = PieceEnd(text, begin, kPieceBytes);
    missing += Lib().pango_layout_get_unknown_glyphs_count(layout_->For(LayoutText(text.substr(begin, end - begin))));
    begin = end;
  }
  return missing;
}

std::vector<std::string> Font::FacesOf(std::string_view text) const {
  const auto libraries = LockTextLibraries();
  std::vector<std::string> faces;
  PangoLayout* layout = layout_->For(LayoutText(text.substr(0, std::min(text.size(), kShapedBytes))));
  // Each font's family, found once; the font is held, as in IsColourFont.
  static std::unordered_map<PangoFont*, std::string> families;
  PangoLayoutRun* last = nullptr;
  EachGlyph(layout, 0, SIZE_MAX, [&](PangoLayoutRun* run, int, std::int64_t, bool) {
    if (run == last) return;
    last = run;
    PangoFont* font = run->item->analysis.font;
    auto known = families.find(font);
    if (known == families.end()) {
      PangoFontDescription* description = Lib().pango_font_describe(font);
      const char* family = Lib().pango_font_description_get_family(description);
      known = families.emplace(font, family != nullptr ? family : "").first;
      Lib().pango_font_description_free(description);
      (Lib().g_object_ref)(font);
    }
    if (!known->second.empty() && std::find(faces.begin(), faces.end(), known->second) == faces.end()) {
      faces.push_back(known->second);
    }
  });
  return faces;
}

GlyphMask Font::Render(std::string_view text, std::int64_t pen_x, int clip_width, const LinePieces* pieces) const {
  const auto libraries = LockTextLibraries();
  if (text.size() <= kShapedBytes) return RenderWhole(LayoutText(text));
  std::shared_ptr<const LinePieces> cut;
  if (pieces == nullptr) {
    cut = PiecesOf(text);
    pieces = cut.get();
  }
  return RenderPieces(text, *pieces, pen_x, clip_width);
}

Font::PieceGlyphs Font::GlyphsOf(std::string_view text, const LinePieces& line, std::size_t i, bool cairo) const {
  const PieceText part = PieceWithContext(text, line.Begin(i), line.pieces[i].end);
  PangoLayout* layout = layout_->PieceFor(part.clean, line.right_to_left, cairo);
  PieceGlyphs glyphs;
  std::int64_t left = INT64_MAX;
  PangoLayoutRun* last = nullptr;
  EachGlyph(layout, part.from, part.to, [&](PangoLayoutRun* run, int g, std::int64_t x, bool own) {
    if (run != last) {
      last = run;
      glyphs.runs.push_back({run->item->analysis.font, Lib().pango_glyph_string_copy(run->glyphs), x});
    }
    if (own) {
      left = std::min(left, x);
      glyphs.colour = glyphs.colour || IsColourFont(run->item->analysis.font);
    } else {
      glyphs.runs.back().glyphs->glyphs[g].glyph = PANGO_GLYPH_EMPTY;
    }
  });
  if (left == INT64_MAX) left = 0;
  for (PieceGlyphs::Run& run : glyphs.runs) run.x -= left;
  return glyphs;
}

namespace {

bool HasColourRuns(PangoLayout* layout) {
  bool colour = false;
  PangoLayoutIter* iter = Lib().pango_layout_get_iter(layout);
  do {
    const PangoLayoutRun* run = Lib().pango_layout_iter_get_run_readonly(iter);
    if (run != nullptr && run->item->analysis.font != nullptr && IsColourFont(run->item->analysis.font)) colour = true;
  } while (!colour && Lib().pango_layout_iter_next_run(iter));
  Lib().pango_layout_iter_free(iter);
  return colour;
}

// The mask's coverage as a bitmap that Pango's FreeType renderer draws into.
FT_Bitmap CoverageOf(GlyphMask& mask) {
  FT_Bitmap bitmap{};
  bitmap.rows = unsigned(mask.height);
  bitmap.width = unsigned(mask.width);
  bitmap.pitch = mask.width;
  bitmap.buffer = mask.alpha.data();
  bitmap.num_grays = 256;
  bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
  return bitmap;
}

// Fills `mask` (its size set) from cairo, for text with colour glyphs, which only cairo
// draws: paint(cr) draws the text at the mask's origin in the source colour. The coverage is
// the text drawn in white; the colour glyphs' own pixels are where drawing it white and
// drawing it black agree, since they are the same whatever the text's colour.
template <typename Paint>
void PaintColourMask(GlyphMask& mask, Paint&& paint) {
  auto draw = [&](cairo_format_t format, double grey) {
    cairo_surface_t* surface = Lib().cairo_image_surface_create(format, mask.width, mask.height);
    cairo_t* cr = Lib().cairo_create(surface);
    Lib().cairo_set_source_rgb(cr, grey, grey, grey);
    paint(cr);
    Lib().cairo_destroy(cr);
    Lib().cairo_surface_flush(surface);
    return surface;
  };
  cairo_surface_t* coverage = draw(CAIRO_FORMAT_A8, 1.0);
  const int coverage_stride = Lib().cairo_image_surface_get_stride(coverage);
  for (int y = 0; y < mask.height; ++y) {
    std::copy_n(Lib().cairo_image_surface_get_data(coverage) + std::size_t(y) * coverage_stride, mask.width,
                mask.alpha.data() + std::size_t(y) * mask.width);
  }
  Lib().cairo_surface_destroy(coverage);
  cairo_surface_t* white = draw(CAIRO_FORMAT_ARGB32, 1.0);
  cairo_surface_t* black = draw(CAIRO_FORMAT_ARGB32, 0.0);
  mask.colour.assign(std::size_t(mask.width) * mask.height, 0);
  const int stride = Lib().cairo_image_surface_get_stride(white);
  for (int y = 0; y < mask.height; ++y) {
    const auto* w = reinterpret_cast<const std::uint32_t*>(Lib().cairo_image_surface_get_data(white) + y * stride);
    const auto* b = reinterpret_cast<const std::uint32_t*>(Lib().cairo_image_surface_get_data(black) + y * stride);
    for (int x = 0; x < mask.width; ++x) {
      if (w[x] == b[x] && (w[x] >> 24) != 0) mask.colour[std::size_t(y) * mask.width + x] = w[x];
    }
  }
  Lib().cairo_surface_destroy(white);
  Lib().cairo_surface_destroy(black);
}

}  // namespace

GlyphMask Font::RenderWhole(const std::string& clean) const {
  GlyphMask mask;
  if (clean.empty()) return mask;
  PangoLayout* layout = layout_->For(clean);
  const bool colour = HasColourRuns(layout);
  if (colour) layout = layout_->ColourFor(clean);
  PangoRectangle ink{};
  Lib().pango_layout_get_pixel_extents(layout, &ink, nullptr);
  if (ink.width <= 0 || ink.height <= 0) return mask;  // nothing drawable, such as blanks only
  // Every run on the requested face's baseline, wherever a taller fallback face would put it.
  const int layout_top = ascent_ - PANGO_PIXELS(Lib().pango_layout_get_baseline(layout));
  mask.left = ink.x;
  mask.top = layout_top + ink.y;
  mask.width = ink.width;
  mask.height = ink.height;
  mask.alpha.assign(std::size_t(mask.width) * mask.height, 0);
  if (!colour) {
    FT_Bitmap bitmap = CoverageOf(mask);
    Lib().pango_ft2_render_layout(&bitmap, layout, -ink.x, -ink.y);
    return mask;
  }
  PaintColourMask(mask, [&](cairo_t* cr) {
    Lib().cairo_move_to(cr, -ink.x, -ink.y);
    Lib().pango_cairo_show_layout(cr, layout);
  });
  return mask;
}

// The pieces that can reach [0, clip_width) from pen_x, margins included, drawn together:
// those with nothing to draw (zero-width characters) are only stepped over.
GlyphMask Font::RenderPieces(std::string_view text, const LinePieces& line, std::int64_t pen_x, int clip_width) const {
  GlyphMask mask;
  const std::int64_t lo = (-kClipMargin - pen_x) * PANGO_SCALE;
  const std::int64_t hi = (std::int64_t(clip_width) + kClipMargin - pen_x) * PANGO_SCALE;
  std::int64_t laid_left = lo, laid_right = hi;
  std::vector<PieceGlyphs> shown;
  std::vector<std::size_t> shown_index;
  std::vector<std::int64_t> shown_x;
  for (std::size_t i = 0; i < line.pieces.size(); ++i) {
    const LinePieces::Piece& piece = line.pieces[i];
    if (piece.x + piece.width < lo) {
      mask.cut_left = true;
    } else if (piece.x > hi) {
      mask.cut_right = true;
    } else {
      laid_left = std::min(laid_left, piece.x);
      laid_right = std::max(laid_right, piece.x + piece.width);
      if (!piece.ink) continue;
      shown.push_back(GlyphsOf(text, line, i, false));
      shown_index.push_back(i);
      shown_x.push_back(piece.x);
    }
  }
  mask.laid_left = (laid_left + PANGO_SCALE - 1) / PANGO_SCALE;
  mask.laid_right = laid_right / PANGO_SCALE;
  // Colour glyphs only cairo draws: then every piece is laid out on its font map.
  const bool colour = std::any_of(shown.begin(), shown.end(), [](const PieceGlyphs& p) { return p.colour; });
  if (colour) {
    for (std::size_t k = 0; k < shown.size(); ++k) shown[k] = GlyphsOf(text, line, shown_index[k], true);
  }
  // The ink of every run, from the line's left edge and its baseline.
  std::int64_t ink_left = INT64_MAX, ink_right = INT64_MIN, ink_top = INT64_MAX, ink_bottom = INT64_MIN;
  for (std::size_t k = 0; k < shown.size(); ++k) {
    for (const PieceGlyphs::Run& run : shown[k].runs) {
      PangoRectangle ink{};
      Lib().pango_glyph_string_extents(run.glyphs, run.font, &ink, nullptr);
      if (ink.width <= 0 || ink.height <= 0) continue;
      const std::int64_t x = shown_x[k] + run.x + ink.x;
      ink_left = std::min(ink_left, x);
      ink_right = std::max(ink_right, x + ink.width);
      ink_top = std::min<std::int64_t>(ink_top, ink.y);
      ink_bottom = std::max<std::int64_t>(ink_bottom, std::int64_t(ink.y) + ink.height);
    }
  }
  if (ink_left >= ink_right) return mask;
  auto floor_pixels = [](std::int64_t units) {
    return units >= 0 ? units / PANGO_SCALE : -((-units + PANGO_SCALE - 1) / PANGO_SCALE);
  };
  auto ceil_pixels = [&](std::int64_t units) { return -floor_pixels(-units); };
  mask.left = floor_pixels(ink_left);
  mask.top = int(ascent_ + floor_pixels(ink_top));
  mask.width = int(ceil_pixels(ink_right) - mask.left);
  mask.height = int(ascent_ + ceil_pixels(ink_bottom) - mask.top);
  mask.alpha.assign(std::size_t(mask.width) * mask.height, 0);
  // Each run's origin in the mask, in 1/1024 pixel: its baseline on the requested face's.
  auto origin_x = [&](std::size_t k, const PieceGlyphs::Run& run) {
    return shown_x[k] + run.x - mask.left * PANGO_SCALE;
  };
  const std::int64_t origin_y = std::int64_t(ascent_ - mask.top) * PANGO_SCALE;
  if (!colour) {
    FT_Bitmap bitmap = CoverageOf(mask);
    for (std::size_t k = 0; k < shown.size(); ++k) {
      for (const PieceGlyphs::Run& run : shown[k].runs) {
        Lib().pango_ft2_render_transformed(&bitmap, nullptr, run.font, run.glyphs, int(origin_x(k, run)),
                                           int(origin_y));
      }
    }
    return mask;
  }
  PaintColourMask(mask, [&](cairo_t* cr) {
    for (std::size_t k = 0; k < shown.size(); ++k) {
      for (const PieceGlyphs::Run& run : shown[k].runs) {
        Lib().cairo_move_to(cr, double(origin_x(k, run)) / PANGO_SCALE, double(origin_y) / PANGO_SCALE);
        Lib().pango_cairo_show_glyph_string(cr, run.font, run.glyphs);
      }
    }
  });
  return mask;
}

}  // namespace text
