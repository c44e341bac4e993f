/*
 * Finds fonts through fontconfig and measures and renders UTF-8 text with SDL_ttf. Open takes a
 * request through any family substitute to a font file and a pixel size, and shares one Font for
 * each such combination. Text of up to kShapedBytes bytes is measured and rendered whole by
 * SDL_ttf; longer text is measured as a sum of advances, and Render draws only the stretch near
 * the target. The caches are filled without a lock, even from const methods.
 */
#include "platform/font.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/failure.h"
#include "platform/screen.h"

namespace platform {

// Owns the SDL_ttf font. The pointer is still null when opening fails and Open throws, hence the
// test in the destructor.
struct Font::Handle {
  TTF_Font* font = nullptr;
  ~Handle() {
    if (font != nullptr) TTF_CloseFont(font);
  }
};

namespace {

// Advances of code points below this go into a table of 12288 entries, one for each; from here up
// SDL_ttf is asked every time.
constexpr char32_t kCachedAdvances = 0x3000;
// Pixels rendered beyond each edge of the target, so that glyphs straddling it are whole
// and a mask still covers the target after the pen moves a few pixels.
constexpr int kClipMargin = 48;

std::map<std::string, std::string>& Substitutes() {
  static std::map<std::string, std::string> substitutes;
  return substitutes;
}

void InitTtf() {
  // Runs once. If it throws, the static stays uninitialised and the next call tries again.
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

// fontconfig answers with its nearest match, so a family that is not installed gives another
// font's file rather than an error. Results are kept by family and weight; a failure throws before
// anything is kept, so it is looked up afresh next time.
FontFile LocateFont(const std::string& family, bool bold) {
  static std::map<std::pair<std::string, bool>, FontFile> located;
  const auto key = std::make_pair(family, bold);
  if (auto found = located.find(key); found != located.end()) return found->second;

  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  // Both substitutions have to come before FcFontMatch, which expects a pattern already completed
  // by them.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  FcChar8* file = nullptr;
  FontFile font_file;
  if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    // The string belongs to `match`, so it is copied before the pattern is destroyed.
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

// Decodes the character at `at` and moves past it; bytes that are not UTF-8 read as U+FFFD.
char32_t NextCodePoint(const std::string& text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead == 0 ? U' ' : lead;
  // Counts the bytes that follow the lead, and the mask below keeps the lead's own bits. For E2 82
  // AC the length is 2 and the lead gives 2; the next bytes make it 0x82, then 0x20AC.
  int length = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t cp = lead & (0x3F >> length);
  if (length == 0) return 0xFFFD;
  while (length-- > 0) {
    // The byte that breaks the sequence is not consumed, so the next call starts with it and a
    // good character after a broken one is kept.
    if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) return 0xFFFD;
    cp = cp << 6 | (static_cast<unsigned char>(text[at++]) & 0x3F);
  }
  return cp;
}

}  // namespace

// Read when a font is opened, so a Font already handed out keeps its file. The replacement is not
// itself looked up for a further substitute.
void Font::SubstituteFamily(const std::string& family, const std::string& replacement) {
  Substitutes()[family] = replacement;
}

std::shared_ptr<const Font> Font::Open(const FontRequest& request) {
  InitTtf();
  std::string family = request.family;
  if (auto sub = Substitutes().find(family); sub != Substitutes().end()) family = sub->second;
  const FontFile file = LocateFont(family, request.bold);
  // Points at the screen's resolution, rasterised at that size: crisp at any scale.
  const int pixels = std::max(1, Screen::PixelsFromPoints(request.points));
  // A font never changes once open, so every surface asking for the same one shares it.
  static std::map<std::tuple<std::string, int, int>, std::shared_ptr<const Font>> open_fonts;
  // The key is the file found, not the family asked for, so two families that resolve to one file
  // share a Font, which holds the first one's request. A failed open leaves an empty entry here,
  // and the test below lets the next call try again.
  auto& shared = open_fonts[{file.path, file.index, pixels}];
  if (shared) return shared;
  auto handle = std::make_unique<Handle>();
  handle->font = TTF_OpenFontIndex(file.path.c_str(), pixels, file.index);
  if (handle->font == nullptr) {
    throw Failure("cannot open the font file " + file.path + ": " + TTF_GetError());
  }
  shared = std::shared_ptr<const Font>(new Font(request, file.path, pixels, std::move(handle)));
  return shared;
}

Font::Font(FontRequest request, std::string file, int pixel_size, std::unique_ptr<Handle> handle)
    : request_(std::move(request)), file_(std::move(file)), pixel_size_(pixel_size), handle_(std::move(handle)) {}

Font::~Font() = default;

int Font::LineHeight() const { return TTF_FontHeight(handle_->font); }

int Font::Advance(char32_t cp) const {
  // The table is made on first use, with -1 for an advance not yet asked for. A glyph whose
  // metrics cannot be had counts as 0, and that is remembered too.
  if (cp < kCachedAdvances && advances_.empty()) advances_.assign(kCachedAdvances, -1);
  if (cp < kCachedAdvances && advances_[cp] >= 0) return advances_[cp];
  int min_x = 0, max_x = 0, min_y = 0, max_y = 0, advance = 0;
  if (TTF_GlyphMetrics32(handle_->font, Uint32(cp), &min_x, &max_x, &min_y, &max_y, &advance) != 0) advance = 0;
  if (cp < kCachedAdvances) advances_[cp] = advance;
  return advance;
}

void Font::MeasureShaped(const std::string& text) const {
  // Width and Height of the same text in turn measure it once. Empty text is never taken as
  // already measured, because it also equals the field's state before any measuring, when no
  // height has been set.
  if (text == measured_text_ && !measured_text_.empty()) return;
  measured_text_ = text;
  measured_width_ = 0;
  measured_height_ = LineHeight();
  // Adding up single advances leaves kerning out of the width, and the height is that of one line.
  if (text.size() > kShapedBytes) {
    std::size_t at = 0;
    while (at < text.size()) measured_width_ += Advance(NextCodePoint(text, at));
    return;
  }
  int width = 0, height = 0;
  if (!text.empty() && TTF_SizeUTF8(handle_->font, TtfText(text).c_str(), &width, &height) == 0) {
    measured_width_ = width;
    measured_height_ = std::max(height, LineHeight());
  }
}

int Font::Width(const std::string& text) const {
  MeasureShaped(text);
  return measured_width_;
}

int Font::Height(const std::string& text) const {
  MeasureShaped(text);
  return measured_height_;
}

GlyphMask Font::Render(const std::string& text, int pen_x, int clip_width) const {
  if (text.size() <= kShapedBytes) return RenderWhole(TtfText(text), 0);
  // Walk the advances to the part that can reach the target, margins included: first past
  // the characters that end left of it, then on to the first that starts right of it.
  std::size_t start = 0;
  int start_x = pen_x;
  while (start < text.size()) {
    std::size_t next = start;
    const int advance = Advance(NextCodePoint(text, next));
    // With pen_x -1000, advances of 10 and a clip_width of 200, the walk stops at start_x -50,
    // after 95 characters. The second walk takes 30 more, the last starting at 240, and the mask's
    // left becomes 950.
    if (start_x + advance >= -kClipMargin) break;
    start_x += advance;
    start = next;
  }
  std::size_t at = start;
  for (int x = start_x; at < text.size() && x <= clip_width + kClipMargin;) x += Advance(NextCodePoint(text, at));
  // The offset is relative to the pen, so it still holds when the mask is drawn with the pen
  // elsewhere.
  GlyphMask mask = RenderWhole(TtfText(text.substr(start, at - start)), start_x - pen_x);
  mask.cut_left = start > 0;
  mask.cut_right = at < text.size();
  return mask;
}

GlyphMask Font::RenderWhole(const std::string& text, int left) const {
  GlyphMask mask;
  mask.left = left;
  if (text.empty()) return mask;
  // Drawn in white because only the coverage in the alpha channel is kept; the colour is chosen
  // when the mask is blended.
  SDL_Surface* rendered = TTF_RenderUTF8_Blended(handle_->font, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (rendered == nullptr) return mask;  // nothing drawable, such as text of zero width
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rendered);
  if (argb == nullptr) throw Failure(std::string("cannot render text: ") + SDL_GetError());
  mask.width = argb->w;
  mask.height = argb->h;
  mask.alpha.resize(std::size_t(mask.width) * mask.height);
  for (int y = 0; y < mask.height; ++y) {
    // Rows are found by pitch, in bytes, as a surface may pad them beyond its width; the mask
    // itself is packed without gaps.
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                             std::size_t(y) * argb->pitch);
    for (int x = 0; x < mask.width; ++x) mask.alpha[std::size_t(y) * mask.width + x] = std::uint8_t(row[x] >> 24);
  }
  SDL_FreeSurface(argb);
  return mask;
}

}  // namespace platform
