#include "text/font.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <pango/pangocairo.h>
#include <pango/pangoft2.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

#include "base/failure.h"
#include "base/utf8.h"

namespace platform {

namespace {

// Pixels laid out beyond each edge of the target, so that glyphs straddling it are whole
// and a mask still covers the target after the pen moves a few pixels.
constexpr int kClipMargin = 48;
constexpr int kTabStop = 8;  // blank widths

std::map<std::string, std::string>& Substitutes() {
  static std::map<std::string, std::string> substitutes;
  return substitutes;
}

struct FontFile {
  std::string path;
  int index = 0;
};

// The face fontconfig gives for the request: the one whose metrics make the line.
FontFile LocateFont(const std::string& family, bool bold) {
  static std::map<std::pair<std::string, bool>, FontFile> located;
  const auto key = std::make_pair(family, bold);
  if (auto found = located.find(key); found != located.end()) return found->second;

  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  FcChar8* file = nullptr;
  FontFile font_file;
  if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    font_file.path = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &font_file.index);
  }
  if (match != nullptr) FcPatternDestroy(match);
  if (font_file.path.empty()) {
    throw Failure("cannot find a font for \"" + family + "\"" + (bold ? " bold" : "") +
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
    if (FT_Init_FreeType(&made) != 0) throw Failure("cannot start font rendering: FreeType did not start");
    return made;
  }();
  FT_Face face = nullptr;
  if (FT_New_Face(library, file.path.c_str(), file.index, &face) != 0) {
    throw Failure("cannot open the font file " + file.path);
  }
  LineMetrics metrics;
  auto ceil_pixels = [](FT_Long value) { return int((value + 63) / 64); };
  if (FT_IS_SCALABLE(face) && FT_Set_Char_Size(face, 0, FT_F26Dot6(pixels) * 64, 0, 0) == 0) {
    const FT_Fixed scale = face->size->metrics.y_scale;
    metrics.ascent = ceil_pixels(FT_MulFix(face->ascender, scale));
    metrics.height = ceil_pixels(FT_MulFix(face->ascender - face->descender, scale));
  } else if (face->num_fixed_sizes > 0 && FT_Select_Size(face, 0) == 0) {
    metrics.ascent = ceil_pixels(face->size->metrics.ascender);
    metrics.height = ceil_pixels(face->size->metrics.ascender - face->size->metrics.descender);
  }
  FT_Done_Face(face);
  if (metrics.height <= 0) throw Failure("cannot use the font file " + file.path + ": it gives no line height");
  return metrics;
}

// C0 but the tab, DEL and C1: nothing to draw and no room taken.
bool IsSilentControl(char32_t cp) { return (cp < 0x20 && cp != U'\t') || (cp >= 0x7F && cp <= 0x9F); }

// Valid UTF-8 without the silent controls: what the layout gets.
std::string LayoutText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const char32_t cp = NextCodePoint(text, at);
    if (!IsSilentControl(cp)) AppendUtf8(out, cp);
  }
  return out;
}

// Coverage comes from Pango's FreeType renderer, which draws gray glyphs straight into a
// byte mask; cairo only for lines with colour glyphs, which the FreeType renderer cannot draw.
PangoFontMap* FreeTypeFontMap() {
  static PangoFontMap* map = pango_ft2_font_map_new();
  if (map == nullptr) throw Failure("cannot start font rendering: Pango has no FreeType font map");
  return map;
}

PangoFontMap* CairoFontMap() {
  static PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (map == nullptr) throw Failure("cannot start font rendering: Pango has no cairo font map");
  return map;
}

bool IsColourFont(PangoFont* font) {
  static std::unordered_map<PangoFont*, bool> known;  // fonts live as long as the font map
  if (auto found = known.find(font); found != known.end()) return found->second;
  hb_face_t* face = hb_font_get_face(pango_font_get_hb_font(font));
  const bool colour = hb_ot_color_has_png(face) || hb_ot_color_has_layers(face) || hb_ot_color_has_svg(face);
  known.emplace(font, colour);
  return colour;
}

// One Pango layout on one font map, reused: measuring a line and then rendering it lays it
// out once.
class PangoLine {
 public:
  PangoLine(PangoFontMap* map, const std::string& family, bool bold, int pixels, bool cairo) {
    context_ = pango_font_map_create_context(map);
    if (cairo) {
      cairo_font_options_t* options = cairo_font_options_create();
      cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
      cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
      pango_cairo_context_set_font_options(context_, options);
      cairo_font_options_destroy(options);
    }
    pango_context_set_base_dir(context_, PANGO_DIRECTION_WEAK_LTR);
    layout_ = pango_layout_new(context_);
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, family.c_str());
    pango_font_description_set_weight(description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description, PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(description, double(pixels) * PANGO_SCALE);
    pango_layout_set_font_description(layout_, description);
    pango_font_description_free(description);
    pango_layout_set_auto_dir(layout_, TRUE);
  }
  ~PangoLine() {
    g_object_unref(layout_);
    g_object_unref(context_);
  }
  PangoLine(const PangoLine&) = delete;
  PangoLine& operator=(const PangoLine&) = delete;

  // Text that has been through LayoutText.
  PangoLayout* For(const std::string& clean) {
    if (!set_ || clean != text_) {
      pango_layout_set_text(layout_, clean.data(), int(clean.size()));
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

  std::string family;
  bool bold;
  int pixels;
  PangoLine line;                     // measuring, and the coverage of every line
  std::unique_ptr<PangoLine> colour;  // lines with colour glyphs, made at the first
};

void Font::SubstituteFamily(const std::string& family, const std::string& replacement) {
  Substitutes()[family] = replacement;
}

std::shared_ptr<const Font> Font::Open(const FontRequest& request, double dots_per_inch) {
  // Points at the screen's resolution, rasterised at that size in whole pixels, as a screen
  // font is: crisp at any scale.
  const int pixels = std::max(1, int(std::lround(request.points * dots_per_inch / 72.0)));
  // A font never changes once open, so every surface asking for the same one shares it.
  static std::map<std::tuple<std::string, bool, int>, std::shared_ptr<const Font>> open_fonts;
  auto& shared = open_fonts[{request.family, request.bold, pixels}];
  if (shared) return shared;
  std::string family = request.family;
  if (auto sub = Substitutes().find(family); sub != Substitutes().end()) family = sub->second;
  const FontFile file = LocateFont(family, request.bold);
  const LineMetrics metrics = MetricsOf(file, pixels);
  // Cached only once whole: a font that failed to open is not kept half made.
  shared = std::shared_ptr<const Font>(new Font(request, file.path, pixels, metrics.height, metrics.ascent,
                                                std::make_unique<Layout>(family, request.bold, pixels)));
  return shared;
}

Font::Font(FontRequest request, std::string file, int pixel_size, int line_height, int ascent,
           std::unique_ptr<Layout> layout)
    : request_(std::move(request)),
      file_(std::move(file)),
      pixel_size_(pixel_size),
      line_height_(line_height),
      ascent_(ascent),
      layout_(std::move(layout)) {}

Font::~Font() = default;

int Font::Height(const std::string&) const { return line_height_; }

int Font::Advance(char32_t cp) const {
  if (cp < kCachedAdvances && advances_.empty()) advances_.assign(kCachedAdvances, -1);
  if (cp < kCachedAdvances && advances_[cp] >= 0) return advances_[cp];
  if (cp >= kCachedAdvances) {
    if (auto found = other_advances_.find(cp); found != other_advances_.end()) return found->second;
  }
  std::string one;
  if (!IsSilentControl(cp)) AppendUtf8(one, cp);
  PangoRectangle logical{};
  pango_layout_get_pixel_extents(layout_->For(one), nullptr, &logical);
  if (cp < kCachedAdvances) {
    advances_[cp] = logical.width;
  } else {
    other_advances_.emplace(cp, logical.width);
  }
  return logical.width;
}

// Summed advances, tabs to their stops: linear in the length, however long.
int Font::LongWidth(const std::string& text) const {
  const int tab = kTabStop * Advance(U' ');
  int width = 0;
  for (std::size_t at = 0; at < text.size();) {
    const char32_t cp = NextCodePoint(text, at);
    width = cp == U'\t' && tab > 0 ? (width / tab + 1) * tab : width + Advance(cp);
  }
  return width;
}

int Font::Width(const std::string& text) const {
  if (text.size() > kShapedBytes) return LongWidth(text);
  PangoRectangle logical{};
  pango_layout_get_pixel_extents(layout_->For(LayoutText(text)), nullptr, &logical);
  return logical.width;
}

int Font::MissingGlyphs(const std::string& text) const {
  return pango_layout_get_unknown_glyphs_count(layout_->For(LayoutText(text)));
}

GlyphMask Font::Render(const std::string& text, int pen_x, int clip_width) const {
  if (text.size() <= kShapedBytes) return RenderWhole(LayoutText(text), 0);
  // Walk the advances to the part that can reach the target, margins included: first past
  // the characters that end left of it, then on to the first that starts right of it.
  std::size_t start = 0;
  int start_x = pen_x;
  while (start < text.size()) {
    std::size_t next = start;
    const int advance = Advance(NextCodePoint(text, next));
    if (start_x + advance >= -kClipMargin) break;
    start_x += advance;
    start = next;
  }
  std::size_t at = start;
  for (int x = start_x; at < text.size() && x <= clip_width + kClipMargin;) x += Advance(NextCodePoint(text, at));
  GlyphMask mask = RenderWhole(LayoutText(text.substr(start, at - start)), start_x - pen_x);
  mask.cut_left = start > 0;
  mask.cut_right = at < text.size();
  return mask;
}

namespace {

// Draws `layout` into a new cairo image of `format` so that ink rectangle `ink` fills it.
cairo_surface_t* Draw(PangoLayout* layout, const PangoRectangle& ink, cairo_format_t format, double grey) {
  cairo_surface_t* surface = cairo_image_surface_create(format, ink.width, ink.height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, grey, grey, grey);
  cairo_move_to(cr, -ink.x, -ink.y);
  pango_cairo_show_layout(cr, layout);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

bool HasColourRuns(PangoLayout* layout) {
  bool colour = false;
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    const PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
    if (run != nullptr && run->item->analysis.font != nullptr && IsColourFont(run->item->analysis.font)) colour = true;
  } while (!colour && pango_layout_iter_next_run(iter));
  pango_layout_iter_free(iter);
  return colour;
}

// The pixels of colour glyphs are the same whatever the text's colour: drawn once white and
// once black, they are where the two agree.
std::vector<std::uint32_t> ColourPixels(PangoLayout* layout, const PangoRectangle& ink) {
  cairo_surface_t* white = Draw(layout, ink, CAIRO_FORMAT_ARGB32, 1.0);
  cairo_surface_t* black = Draw(layout, ink, CAIRO_FORMAT_ARGB32, 0.0);
  std::vector<std::uint32_t> colour(std::size_t(ink.width) * ink.height, 0);
  const int stride = cairo_image_surface_get_stride(white);
  for (int y = 0; y < ink.height; ++y) {
    const auto* w = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(white) + y * stride);
    const auto* b = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(black) + y * stride);
    for (int x = 0; x < ink.width; ++x) {
      if (w[x] == b[x] && (w[x] >> 24) != 0) colour[std::size_t(y) * ink.width + x] = w[x];
    }
  }
  cairo_surface_destroy(white);
  cairo_surface_destroy(black);
  return colour;
}

}  // namespace

GlyphMask Font::RenderWhole(const std::string& clean, int left) const {
  GlyphMask mask;
  mask.left = left;
  if (clean.empty()) return mask;
  PangoLayout* layout = layout_->For(clean);
  const bool colour = HasColourRuns(layout);
  if (colour) layout = layout_->ColourFor(clean);
  PangoRectangle ink{};
  pango_layout_get_pixel_extents(layout, &ink, nullptr);
  if (ink.width <= 0 || ink.height <= 0) return mask;  // nothing drawable, such as blanks only
  // Every run on the requested face's baseline, wherever a taller fallback face would put it.
  const int layout_top = ascent_ - PANGO_PIXELS(pango_layout_get_baseline(layout));
  mask.left = left + ink.x;
  mask.top = layout_top + ink.y;
  mask.width = ink.width;
  mask.height = ink.height;
  mask.alpha.assign(std::size_t(mask.width) * mask.height, 0);
  if (!colour) {
    FT_Bitmap bitmap{};
    bitmap.rows = unsigned(mask.height);
    bitmap.width = unsigned(mask.width);
    bitmap.pitch = mask.width;
    bitmap.buffer = mask.alpha.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    pango_ft2_render_layout(&bitmap, layout, -ink.x, -ink.y);
    return mask;
  }
  cairo_surface_t* coverage = Draw(layout, ink, CAIRO_FORMAT_A8, 1.0);
  const int stride = cairo_image_surface_get_stride(coverage);
  const unsigned char* data = cairo_image_surface_get_data(coverage);
  for (int y = 0; y < mask.height; ++y) {
    std::copy_n(data + std::size_t(y) * stride, mask.width, mask.alpha.data() + std::size_t(y) * mask.width);
  }
  cairo_surface_destroy(coverage);
  mask.colour = ColourPixels(layout, ink);
  return mask;
}

}  // namespace platform
