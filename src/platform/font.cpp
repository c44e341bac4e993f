#include "platform/font.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/failure.h"

namespace platform {

struct Font::Handle {
  TTF_Font* font = nullptr;
  ~Handle() {
    if (font != nullptr) TTF_CloseFont(font);
  }
};

namespace {

constexpr double kDotsPerInch = 96.0;
// Text longer than this many bytes is cut to what can reach the target before rendering;
// shorter text is rendered whole, which keeps shaping across the whole line.
constexpr std::size_t kWholeRenderBytes = 512;
// Pixels rendered beyond each edge of the target, so that glyphs straddling it are whole
// and a mask still covers the target after the pen moves a few pixels.
constexpr int kClipMargin = 48;

std::map<std::string, std::string>& Substitutes() {
  static std::map<std::string, std::string> substitutes;
  return substitutes;
}

void InitTtf() {
  static const bool ready = [] {
    if (TTF_Init() != 0) throw Failure(std::string("cannot start font rendering: ") + TTF_GetError());
    return true;
  }();
  (void)ready;
}

struct FontFile {
  std::string path;
  int index = 0;
};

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

// SDL_ttf reads C strings: a NUL inside a line would end it early, so it is drawn as a blank.
std::string TtfText(const std::string& text) {
  std::string copy = text;
  std::replace(copy.begin(), copy.end(), '\0', ' ');
  return copy;
}

// Byte offset of the character `count` characters after `from` in UTF-8 text.
std::size_t Utf8Advance(const std::string& text, std::size_t from, int count) {
  std::size_t at = from;
  while (at < text.size() && count > 0) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    --count;
  }
  return at;
}

}  // namespace

void Font::SubstituteFamily(const std::string& family, const std::string& replacement) {
  Substitutes()[family] = replacement;
}

std::shared_ptr<const Font> Font::Open(const FontSpec& spec) {
  InitTtf();
  std::string family = spec.family;
  if (auto sub = Substitutes().find(family); sub != Substitutes().end()) family = sub->second;
  const FontFile file = LocateFont(family, spec.bold);
  // Points at 96 dots per inch, rounded to whole pixels as a screen font is.
  const int pixels = std::max(1, int(std::lround(spec.points * kDotsPerInch / 72.0)));
  auto handle = std::make_unique<Handle>();
  handle->font = TTF_OpenFontIndex(file.path.c_str(), pixels, file.index);
  if (handle->font == nullptr) {
    throw Failure("cannot open the font file " + file.path + ": " + TTF_GetError());
  }
  return std::shared_ptr<const Font>(new Font(spec, file.path, pixels, std::move(handle)));
}

Font::Font(FontSpec spec, std::string file, int pixel_size, std::unique_ptr<Handle> handle)
    : spec_(std::move(spec)), file_(std::move(file)), pixel_size_(pixel_size), handle_(std::move(handle)) {}

Font::~Font() = default;

int Font::LineHeight() const { return TTF_FontHeight(handle_->font); }

int Font::Width(const std::string& text) const {
  if (text.empty()) return 0;
  int width = 0, height = 0;
  if (TTF_SizeUTF8(handle_->font, TtfText(text).c_str(), &width, &height) != 0) return 0;
  return width;
}

int Font::Height(const std::string& text) const {
  int width = 0, height = 0;
  if (text.empty() || TTF_SizeUTF8(handle_->font, TtfText(text).c_str(), &width, &height) != 0) {
    return LineHeight();
  }
  return std::max(height, LineHeight());
}

GlyphMask Font::Render(const std::string& text, int pen_x, int clip_width) const {
  if (text.size() <= kWholeRenderBytes) return RenderWhole(TtfText(text), 0);

  const std::string all = TtfText(text);
  std::size_t start = 0;
  int start_px = 0;
  const int hidden_left = -pen_x - kClipMargin;
  if (hidden_left > 0) {
    int extent = 0, count = 0;
    TTF_MeasureUTF8(handle_->font, all.c_str(), hidden_left, &extent, &count);
    start = Utf8Advance(all, 0, count);
    start_px = extent;
  }
  const int room = clip_width + kClipMargin - (pen_x + start_px);
  if (room <= 0 || start >= all.size()) return GlyphMask{};
  const std::string rest = all.substr(start);
  int extent = 0, count = 0;
  TTF_MeasureUTF8(handle_->font, rest.c_str(), room, &extent, &count);
  // One character more than fits, so that a glyph cut by the margin is still drawn whole.
  const std::size_t end = Utf8Advance(rest, 0, count + 1);
  GlyphMask mask = RenderWhole(rest.substr(0, end), start_px);
  mask.cut_left = start > 0;
  mask.cut_right = end < rest.size();
  return mask;
}

GlyphMask Font::RenderWhole(const std::string& text, int left) const {
  GlyphMask mask;
  mask.left = left;
  if (text.empty()) return mask;
  SDL_Surface* rendered = TTF_RenderUTF8_Blended(handle_->font, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (rendered == nullptr) return mask;  // nothing drawable, such as text of zero width
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rendered);
  if (argb == nullptr) throw Failure(std::string("cannot render text: ") + SDL_GetError());
  mask.width = argb->w;
  mask.height = argb->h;
  mask.alpha.resize(std::size_t(mask.width) * mask.height);
  for (int y = 0; y < mask.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) + std::size_t(y) * argb->pitch);
    for (int x = 0; x < mask.width; ++x) mask.alpha[std::size_t(y) * mask.width + x] = std::uint8_t(row[x] >> 24);
  }
  SDL_FreeSurface(argb);
  return mask;
}

}  // namespace platform
