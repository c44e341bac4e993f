// Fonts on Windows, by DirectWrite: the system's font fallback for every script (whatever
// fonts the requested face links to), bidi and shaping in one text layout per line, and glyph
// coverage from DirectWrite's own rasteriser in grayscale. The line height and the baseline
// are the requested face's as GDI reports them, which is what a form's TextHeight has always
// meant on Windows.
//
// A family the system lacks is not substituted by DirectWrite, which would draw nothing: the
// lookup falls back to the system's message font, then to the first family installed.
#include <windows.h>
// windows.h first.
#include <dwrite_2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <tuple>

#include "base/failure.h"
#include "base/utf8.h"
#include "os/module.h"
#include "os/win32/wide.h"
#include "text/font.h"
#include "text/line_rules.h"

namespace text {

namespace {

using os::win32::Narrow;
using os::win32::Wide;

constexpr int kClipMargin = 48;  // pixels rendered beyond each edge of the target
constexpr int kTabStop = 8;      // blank widths

// Holds one reference to a COM object.
template <typename T>
class Com {
 public:
  Com() = default;
  // Takes a reference of its own to `p`.
  explicit Com(T* p) : p_(p) {
    if (p_ != nullptr) p_->AddRef();
  }
  ~Com() { Reset(); }
  Com(const Com& other) : p_(other.p_) {
    if (p_ != nullptr) p_->AddRef();
  }
  Com& operator=(Com other) {
    std::swap(p_, other.p_);
    return *this;
  }
  void Reset() {
    if (p_ != nullptr) p_->Release();
    p_ = nullptr;
  }
  T** Out() {
    Reset();
    return &p_;
  }
  T* operator->() const { return p_; }
  T* Get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

std::string HResult(HRESULT result) {
  char text[32];
  std::snprintf(text, sizeof text, "HRESULT 0x%08lX", static_cast<unsigned long>(result));
  return text;
}

IDWriteFactory2* Factory() {
  static IDWriteFactory2* factory = [] {
    // From the system's folder only, never the program's (where anyone who can write a file
    // beside it could plant a dwrite.dll): the program imports no DLL that is not a known one.
    os::Module dwrite("dwrite.dll");
    const auto create = dwrite.Find<decltype(&DWriteCreateFactory)>("DWriteCreateFactory");
    if (create == nullptr) throw base::Failure("cannot start DirectWrite: " + dwrite.Why());
    IDWriteFactory2* made = nullptr;
    const HRESULT result =
        create(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory2), reinterpret_cast<IUnknown**>(&made));
    if (FAILED(result)) throw base::Failure("cannot start DirectWrite: " + HResult(result));
    return made;
  }();
  return factory;
}

// The text a layout gets: UTF-16, without the silent controls.
std::wstring LayoutText(std::string_view text) { return Wide(line_rules::WithoutSilentControls(text)); }

// The paragraph's direction, from its first character of a strong direction, as the Unicode
// Bidirectional Algorithm has it (DirectWrite leaves that to its caller).
// Nothing strong yet: none; else whether it is right to left.
std::optional<bool> FirstStrongIn(const std::wstring& text) {
  constexpr std::size_t kChunk = 4096;
  std::vector<WORD> types(kChunk);
  for (std::size_t from = 0; from < text.size(); from += kChunk) {
    const int count = int(std::min(kChunk, text.size() - from));
    if (!GetStringTypeW(CT_CTYPE2, text.data() + from, count, types.data())) return false;
    for (int i = 0; i < count; ++i) {
      if (types[std::size_t(i)] == C2_LEFTTORIGHT) return false;
      if (types[std::size_t(i)] == C2_RIGHTTOLEFT) return true;
    }
  }
  return std::nullopt;
}

bool FirstStrongIsRightToLeft(const std::wstring& text) { return FirstStrongIn(text).value_or(false); }

// The same for a line of any length, looked through a piece at a time, as far as its first
// strong character: a long line's may come after megabytes of digits and blanks.
bool FirstStrongIsRightToLeft(std::string_view line) {
  constexpr std::size_t kPiece = 4096;
  for (std::size_t from = 0; from < line.size();) {
    std::size_t to = std::min(line.size(), from + kPiece);
    while (to < line.size() && (static_cast<unsigned char>(line[to]) & 0xC0) == 0x80) ++to;  // whole characters
    if (const std::optional<bool> found = FirstStrongIn(LayoutText(line.substr(from, to - from)))) return *found;
    from = to;
  }
  return false;
}

// Whether the system's font collection has `family`.
bool HasFamily(IDWriteFontCollection* fonts, const std::wstring& family) {
  UINT32 index = 0;
  BOOL exists = FALSE;
  return SUCCEEDED(fonts->FindFamilyName(family.c_str(), &index, &exists)) && exists;
}

// The family to lay text out in: the one asked for where the system has it, else the system's
// message font, else the first one installed.
std::wstring ResolveFamily(IDWriteFontCollection* fonts, const std::wstring& asked) {
  if (HasFamily(fonts, asked)) return asked;
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) &&
      HasFamily(fonts, metrics.lfMessageFont.lfFaceName)) {
    return metrics.lfMessageFont.lfFaceName;
  }
  for (const wchar_t* family : {L"Segoe UI", L"Tahoma", L"Arial", L"Liberation Sans", L"DejaVu Sans"}) {
    if (HasFamily(fonts, family)) return family;
  }
  Com<IDWriteFontFamily> first;
  Com<IDWriteLocalizedStrings> names;
  UINT32 length = 0;
  if (fonts->GetFontFamilyCount() == 0 || FAILED(fonts->GetFontFamily(0, first.Out())) ||
      FAILED(first->GetFamilyNames(names.Out())) || FAILED(names->GetStringLength(0, &length))) {
    throw base::Failure("cannot find a font for \"" + Narrow(asked) + "\": the system has none installed");
  }
  std::wstring name(length + 1, L'\0');
  names->GetString(0, name.data(), length + 1);
  name.resize(length);
  return name;
}

struct GdiMetrics {
  int height = 0;
  int ascent = 0;
};

// The face's line as GDI measures it: ascent and descent in whole pixels.
GdiMetrics MetricsOf(const std::wstring& family, bool bold, int pixels) {
  HFONT font = CreateFontW(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, family.c_str());
  if (font == nullptr) throw base::Failure("cannot open the font \"" + Narrow(family) + "\"");
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW text{};
  const bool measured = GetTextMetricsW(dc, &text) != 0;
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(font);
  if (!measured || text.tmHeight <= 0)
    throw base::Failure("cannot use the font \"" + Narrow(family) + "\": it gives no line height");
  return {int(text.tmHeight), int(text.tmAscent)};
}

using line_rules::CodePointStart;

// Where the piece of a line that starts at `begin` ends: a tab stands alone, since where it
// goes depends on all before it; otherwise about kPieceBytes on, after the last blank of the
// second half, else at a code point.
std::size_t PieceEnd(std::string_view text, std::size_t begin, std::size_t piece_bytes) {
  if (text[begin] == '\t') return begin + 1;
  const std::size_t limit = std::min(text.size(), begin + piece_bytes);
  if (const std::size_t tab = text.find('\t', begin); tab < limit) return tab;
  if (limit == text.size()) return limit;
  for (std::size_t at = limit; at > begin + piece_bytes / 2; --at) {
    if (text[at - 1] == ' ') return at;
  }
  const std::size_t cut = CodePointStart(text, limit);
  return cut > begin ? cut : limit;
}

bool AllBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// A glyph run as the layout hands it over, placed on the line.
struct PlacedRun {
  double x = 0;  // its origin along the line, pixels
  const DWRITE_GLYPH_RUN* run = nullptr;
};

// Sees the glyph runs of a layout as it draws them, in whatever order it draws them.
class RunCollector : public IDWriteTextRenderer {
 public:
  template <typename Visit>
  explicit RunCollector(Visit&& visit) : visit_(std::forward<Visit>(visit)) {}
  virtual ~RunCollector() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (id == __uuidof(IUnknown) || id == __uuidof(IDWritePixelSnapping) || id == __uuidof(IDWriteTextRenderer)) {
      *object = this;
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }  // lives on the stack of its one use
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE IsPixelSnappingDisabled(void*, BOOL* disabled) override {
    *disabled = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCurrentTransform(void*, DWRITE_MATRIX* transform) override {
    *transform = DWRITE_MATRIX{1, 0, 0, 1, 0, 0};
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPixelsPerDip(void*, FLOAT* pixels) override {
    *pixels = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DrawGlyphRun(void*, FLOAT x, FLOAT, DWRITE_MEASURING_MODE, const DWRITE_GLYPH_RUN* run,
                                         const DWRITE_GLYPH_RUN_DESCRIPTION*, IUnknown*) override {
    visit_(PlacedRun{double(x), run});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DrawUnderline(void*, FLOAT, FLOAT, const DWRITE_UNDERLINE*, IUnknown*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DrawStrikethrough(void*, FLOAT, FLOAT, const DWRITE_STRIKETHROUGH*, IUnknown*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DrawInlineObject(void*, FLOAT, FLOAT, IDWriteInlineObject*, BOOL, BOOL,
                                             IUnknown*) override {
    return S_OK;
  }

 private:
  std::function<void(const PlacedRun&)> visit_;
};

// A layout's glyph runs in whole pixels, as a screen font places them: each advance rounded
// on its own (so a word draws alike wherever it stands), the runs side by side from the
// left in the order they show. Owns what it copied out of the layout's callbacks.
struct LineRun {
  Com<IDWriteFontFace> face;
  float em_size = 0;
  bool sideways = false;
  bool right_to_left = false;
  std::vector<UINT16> glyphs;
  std::vector<FLOAT> advances;  // whole pixels
  std::vector<DWRITE_GLYPH_OFFSET> offsets;
  double natural_left = 0;
  std::int64_t left = 0;   // its left edge from the line's, in whole pixels
  std::int64_t width = 0;  // the sum of its advances
};

std::vector<LineRun> RunsOf(IDWriteTextLayout* layout) {
  std::vector<LineRun> runs;
  RunCollector collect([&](const PlacedRun& placed) {
    const DWRITE_GLYPH_RUN& run = *placed.run;
    LineRun line_run;
    line_run.face = Com<IDWriteFontFace>(run.fontFace);
    line_run.em_size = run.fontEmSize;
    line_run.sideways = run.isSideways != 0;
    line_run.right_to_left = (run.bidiLevel & 1) != 0;
    line_run.glyphs.assign(run.glyphIndices, run.glyphIndices + run.glyphCount);
    double natural = 0;
    for (UINT32 i = 0; i < run.glyphCount; ++i) {
      natural += run.glyphAdvances[i];
      line_run.advances.push_back(FLOAT(std::lround(run.glyphAdvances[i])));
      line_run.width += std::lround(run.glyphAdvances[i]);
    }
    if (run.glyphOffsets != nullptr) line_run.offsets.assign(run.glyphOffsets, run.glyphOffsets + run.glyphCount);
    line_run.natural_left = line_run.right_to_left ? placed.x - natural : placed.x;
    runs.push_back(std::move(line_run));
  });
  layout->Draw(nullptr, &collect, 0, 0);
  std::stable_sort(runs.begin(), runs.end(),
                   [](const LineRun& a, const LineRun& b) { return a.natural_left < b.natural_left; });
  std::int64_t x = 0;
  for (LineRun& run : runs) {
    run.left = x;
    x += run.width;
  }
  return runs;
}

std::int64_t WidthOf(const std::vector<LineRun>& runs) {
  return runs.empty() ? 0 : runs.back().left + runs.back().width;
}

}  // namespace

// One text format for the face, and the layout of the line last measured: measuring a line
// and then rendering it lays it out once.
struct Font::Layout {
  Com<IDWriteTextFormat> format;
  int tab = 0;    // pixels from one tab stop to the next
  int blank = 0;  // a blank's advance, whole pixels

  // A line's width in whole pixels. Blanks at its end are counted here: a layout draws no
  // glyphs for them, and under Wine only some.
  std::int64_t WidthOf(std::string_view line, std::optional<bool> right_to_left = std::nullopt) {
    const std::size_t kept = line.find_last_not_of(' ') + 1;  // npos + 1 is 0
    const auto trailing = std::int64_t(line.size() - kept);
    if (kept == 0) return trailing * blank;
    return text::WidthOf(RunsOf(For(line.substr(0, kept), right_to_left))) + trailing * blank;
  }
  std::string text;
  std::optional<bool> direction;
  Com<IDWriteTextLayout> layout;

  // `right_to_left`: the paragraph's direction where the line it is a piece of says; else
  // from its own first strong character.
  IDWriteTextLayout* For(std::string_view line, std::optional<bool> right_to_left = std::nullopt) {
    if (layout && line == text && right_to_left == direction) return layout.Get();
    const std::wstring wide = LayoutText(line);
    // Natural (fractional) advances: a GDI-compatible layout measures the same to the pixel
    // and takes twenty times as long under Wine.
    const HRESULT made =
        Factory()->CreateTextLayout(wide.data(), UINT32(wide.size()), format.Get(), 1e30f, 1e6f, layout.Out());
    if (FAILED(made)) throw base::Failure("cannot lay out a line of text: " + HResult(made));
    // The layout's box is the line's own width: a right-to-left line starts at its right
    // edge, which must be the line's, not a far-off edge of the box.
    DWRITE_TEXT_METRICS metrics{};
    layout->GetMetrics(&metrics);
    layout->SetMaxWidth(std::max(metrics.widthIncludingTrailingWhitespace, 0.0f));
    layout->SetReadingDirection(right_to_left.value_or(FirstStrongIsRightToLeft(wide))
                                    ? DWRITE_READING_DIRECTION_RIGHT_TO_LEFT
                                    : DWRITE_READING_DIRECTION_LEFT_TO_RIGHT);
    text.assign(line);
    direction = right_to_left;
    return layout.Get();
  }
};

// DirectWrite reads the system's font collection when the first font is opened.
void Font::Prepare() noexcept {}

void Font::WarmUp(const std::vector<FontRequest>& requests, double dots_per_inch) noexcept {
  try {
    // Rendered too: the rasteriser reads a face's outlines the first time it draws from it,
    // which would otherwise stall the first tick that brings text into view.
    for (const FontRequest& request : requests) Open(request, dots_per_inch)->Render("Test Height", 0, 100);
  } catch (...) {
  }
}

std::shared_ptr<const Font> Font::Made(const FontRequest& request, int pixels) {
  const std::string family = line_rules::SubstitutedFamily(request.family);

  Com<IDWriteFontCollection> fonts;
  if (const HRESULT listed = Factory()->GetSystemFontCollection(fonts.Out(), FALSE); FAILED(listed)) {
    throw base::Failure("cannot list the system's fonts: " + HResult(listed));
  }
  const std::wstring resolved = ResolveFamily(fonts.Get(), Wide(family));
  const GdiMetrics metrics = MetricsOf(resolved, request.bold, pixels);

  auto layout = std::make_unique<Layout>();
  const HRESULT made = Factory()->CreateTextFormat(
      resolved.c_str(), fonts.Get(), request.bold ? DWRITE_FONT_WEIGHT_BOLD : DWRITE_FONT_WEIGHT_NORMAL,
      DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, float(pixels), L"en-us", layout->format.Out());
  if (FAILED(made)) throw base::Failure("cannot open the font \"" + family + "\": " + HResult(made));
  layout->format->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
  auto shared =
      std::shared_ptr<const Font>(new Font(request, pixels, metrics.height, metrics.ascent, std::move(layout)));
  // A blank is measured between two letters, where every layout draws it; a tab goes to the
  // next stop of eight blank widths.
  Layout& laid = *shared->layout_;
  laid.blank = int(WidthOf(RunsOf(laid.For("a a"))) - WidthOf(RunsOf(laid.For("aa"))));
  laid.tab = kTabStop * laid.blank;
  return shared;
}

Font::Font(FontRequest request, int pixel_size, int line_height, int ascent, std::unique_ptr<Layout> layout)
    : request_(std::move(request)),
      pixel_size_(pixel_size),
      line_height_(line_height),
      ascent_(ascent),
      layout_(std::move(layout)) {}

Font::~Font() = default;

int Font::Height(std::string_view) const { return line_height_; }

// A line with a tab, or too long to lay out whole, is laid out in pieces (LinePieces).
bool Font::LaidOutInPieces(std::string_view text) {
  return text.size() > kShapedBytes || text.find('\t') != std::string_view::npos;
}

std::int64_t Font::Width(std::string_view text) const {
  const auto libraries = LockTextLibraries();
  if (LaidOutInPieces(text)) return (PiecesOf(text)->width + 512) >> 10;
  return layout_->WidthOf(text);
}

// Each piece laid out on its own, in the line's direction; a tab goes to the next stop from
// where the line stands in reading order. Shaping does not cross a cut, which is after a
// blank wherever the line has one.
std::shared_ptr<const LinePieces> Font::Cut(std::string_view text) const {
  auto line = std::make_shared<LinePieces>();
  line->right_to_left = FirstStrongIsRightToLeft(text);
  const std::int64_t tab = std::int64_t(layout_->tab) * 1024;
  std::int64_t along = 0;  // in reading order
  for (std::size_t begin = 0; begin < text.size();) {
    LinePieces::Piece piece;
    piece.end = PieceEnd(text, begin, kPieceBytes);
    const std::string_view part = text.substr(begin, piece.end - begin);
    if (part == "\t") {
      piece.tab = true;
      piece.width = std::int32_t(tab > 0 ? (along / tab + 1) * tab - along : 0);
    } else {
      piece.width = std::int32_t(layout_->WidthOf(part, line->right_to_left) * 1024);
      piece.ink = piece.width > 0 && !AllBlank(part);
    }
    along += piece.width;
    line->pieces.push_back(piece);
    begin = piece.end;
  }
  line_rules::PlacePieces(*line);
  return line;
}

std::vector<std::string> Font::FacesOf(std::string_view text) const {
  const auto libraries = LockTextLibraries();
  Com<IDWriteFontCollection> fonts;
  std::vector<std::string> faces;
  if (FAILED(Factory()->GetSystemFontCollection(fonts.Out(), FALSE))) return faces;
  for (const LineRun& run : RunsOf(layout_->For(text.substr(0, std::min(text.size(), kShapedBytes))))) {
    Com<IDWriteFont> font;
    Com<IDWriteFontFamily> family;
    Com<IDWriteLocalizedStrings> names;
    UINT32 length = 0;
    if (FAILED(fonts->GetFontFromFontFace(run.face.Get(), font.Out())) || FAILED(font->GetFontFamily(family.Out())) ||
        FAILED(family->GetFamilyNames(names.Out())) || FAILED(names->GetStringLength(0, &length))) {
      continue;  // a face from outside the system's collection
    }
    std::wstring name(length + 1, L'\0');
    names->GetString(0, name.data(), length + 1);
    name.resize(length);
    const std::string utf8 = Narrow(name);
    if (std::find(faces.begin(), faces.end(), utf8) == faces.end()) faces.push_back(utf8);
  }
  return faces;
}

int Font::MissingGlyphs(std::string_view text) const {
  const auto libraries = LockTextLibraries();
  int missing = 0;
  for (const LineRun& run : RunsOf(layout_->For(text)))
    missing += int(std::count(run.glyphs.begin(), run.glyphs.end(), 0));
  return missing;
}

namespace {

// Coverage of one run's glyphs, placed from the pen at the line's top left; `shift` is how
// far along the line its bounds are, in whole pixels (a line may pass 2^31 of them).
struct Texture {
  RECT bounds;
  std::int64_t shift = 0;
  std::vector<std::uint8_t> alpha;
  std::int64_t Left() const { return shift + bounds.left; }
  std::int64_t Right() const { return shift + bounds.right; }
};

// One glyph's coverage, from its pen on the baseline.
struct GlyphTexture {
  RECT bounds{};
  std::vector<std::uint8_t> alpha;
};

GlyphTexture RenderGlyph(const LineRun& run, UINT16 glyph, DWRITE_GLYPH_OFFSET offset) {
  const FLOAT advance = 0;
  DWRITE_GLYPH_RUN one{};
  one.fontFace = run.face.Get();
  one.fontEmSize = run.em_size;
  one.glyphCount = 1;
  one.glyphIndices = &glyph;
  one.glyphAdvances = &advance;
  one.glyphOffsets = &offset;
  one.isSideways = run.sideways;
  one.bidiLevel = 0;  // drawn from its left edge, whatever the run's direction
  Com<IDWriteGlyphRunAnalysis> analysis;
  HRESULT result = Factory()->CreateGlyphRunAnalysis(&one, nullptr, DWRITE_RENDERING_MODE_GDI_CLASSIC,
                                                     DWRITE_MEASURING_MODE_GDI_CLASSIC, DWRITE_GRID_FIT_MODE_ENABLED,
                                                     DWRITE_TEXT_ANTIALIAS_MODE_GRAYSCALE, 0, 0, analysis.Out());
  if (FAILED(result)) throw base::Failure("cannot render a line of text: " + HResult(result));
  GlyphTexture texture;
  if (FAILED(analysis->GetAlphaTextureBounds(DWRITE_TEXTURE_ALIASED_1x1, &texture.bounds)) ||
      texture.bounds.right <= texture.bounds.left || texture.bounds.bottom <= texture.bounds.top) {
    return texture;
  }
  texture.alpha.resize(std::size_t(texture.bounds.right - texture.bounds.left) *
                       std::size_t(texture.bounds.bottom - texture.bounds.top));
  result = analysis->CreateAlphaTexture(DWRITE_TEXTURE_ALIASED_1x1, &texture.bounds, texture.alpha.data(),
                                        UINT32(texture.alpha.size()));
  if (FAILED(result)) throw base::Failure("cannot render a line of text: " + HResult(result));
  return texture;
}

// Glyphs rendered so far, by face (held, so that its address stays its own), size and index.
// Bounded: a file of endless distinct glyphs starts it afresh now and then.
const GlyphTexture& CachedGlyph(const LineRun& run, UINT16 glyph) {
  struct Key {
    IDWriteFontFace* face;
    float em_size;
    UINT16 glyph;
    bool sideways;
    bool operator<(const Key& other) const {
      return std::tie(face, em_size, glyph, sideways) <
             std::tie(other.face, other.em_size, other.glyph, other.sideways);
    }
  };
  constexpr std::size_t kMaxGlyphs = 16384;
  static std::map<Key, GlyphTexture> glyphs;
  static std::map<IDWriteFontFace*, Com<IDWriteFontFace>> faces;
  const Key key{run.face.Get(), run.em_size, glyph, run.sideways};
  if (auto found = glyphs.find(key); found != glyphs.end()) return found->second;
  if (glyphs.size() >= kMaxGlyphs) {
    glyphs.clear();
    faces.clear();
  }
  faces.emplace(run.face.Get(), run.face);
  return glyphs.emplace(key, RenderGlyph(run, glyph, DWRITE_GLYPH_OFFSET{})).first->second;
}

// What of a layout's runs can reach [reach_left, reach_right) along the line, as coverage
// textures on the requested face's baseline, the layout standing `origin` whole pixels along
// the line; `cut_left` and `cut_right` say whether glyphs were left out on either side.
void CollectTextures(IDWriteTextLayout* layout, std::int64_t origin, double reach_left, double reach_right, int ascent,
                     std::vector<Texture>& textures, bool& cut_left, bool& cut_right) {
  for (const LineRun& run : RunsOf(layout)) {
    // Where each glyph's pen stands, from the run's own left edge, in the order it draws.
    const std::size_t count = run.glyphs.size();
    std::size_t first = count;
    std::size_t last = 0;
    std::int64_t pen = run.right_to_left ? run.width : 0;
    std::int64_t first_pen = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const auto advance = std::int64_t(run.advances[i]);
      const std::int64_t left = origin + run.left + (run.right_to_left ? pen - advance : pen);
      if (double(left + advance) + run.em_size >= reach_left && double(left) - run.em_size <= reach_right) {
        if (first == count) {
          first = i;
          first_pen = pen;
        }
        last = i;
      } else if ((first == count) != run.right_to_left) {
        cut_left = true;
      } else {
        cut_right = true;
      }
      pen += run.right_to_left ? -advance : advance;
    }
    if (first == count) continue;
    // Glyph by glyph, each at its whole-pixel pen: a glyph looks the same wherever it stands,
    // so its coverage is rendered once (hinting it is most of the cost) and kept.
    std::int64_t at = first_pen;
    for (std::size_t i = first; i <= last; ++i) {
      const auto advance = std::int64_t(run.advances[i]);
      const std::int64_t glyph_left = run.right_to_left ? at - advance : at;
      const DWRITE_GLYPH_OFFSET offset = run.offsets.empty() ? DWRITE_GLYPH_OFFSET{} : run.offsets[i];
      at += run.right_to_left ? -advance : advance;
      const GlyphTexture* glyph = nullptr;
      GlyphTexture placed;  // a glyph moved off its pen (a mark) is rendered where it is
      if (offset.advanceOffset == 0 && offset.ascenderOffset == 0) {
        glyph = &CachedGlyph(run, run.glyphs[i]);
      } else {
        placed = RenderGlyph(run, run.glyphs[i], offset);
        glyph = &placed;
      }
      if (glyph->alpha.empty()) continue;  // nothing drawable, such as a blank
      Texture texture{};
      texture.bounds = glyph->bounds;
      texture.bounds.top += ascent;
      texture.bounds.bottom += ascent;
      texture.shift = origin + run.left + glyph_left;
      texture.alpha = glyph->alpha;
      textures.push_back(std::move(texture));
    }
  }
}

GlyphMask Composed(const std::vector<Texture>& textures, bool cut_left, bool cut_right) {
  GlyphMask mask;
  mask.cut_left = cut_left;
  mask.cut_right = cut_right;
  if (textures.empty()) return mask;
  std::int64_t left = textures.front().Left();
  std::int64_t right = textures.front().Right();
  LONG top = textures.front().bounds.top;
  LONG bottom = textures.front().bounds.bottom;
  for (const Texture& texture : textures) {
    left = std::min(left, texture.Left());
    right = std::max(right, texture.Right());
    top = std::min(top, texture.bounds.top);
    bottom = std::max(bottom, texture.bounds.bottom);
  }
  mask.left = left;
  mask.top = top;
  mask.width = int(right - left);
  mask.height = bottom - top;
  mask.alpha.assign(std::size_t(mask.width) * std::size_t(mask.height), 0);
  for (const Texture& texture : textures) {
    const int width = texture.bounds.right - texture.bounds.left;
    for (int y = texture.bounds.top; y < texture.bounds.bottom; ++y) {
      const std::uint8_t* from = texture.alpha.data() + std::size_t(y - texture.bounds.top) * std::size_t(width);
      std::uint8_t* to =
          mask.alpha.data() + std::size_t(y - top) * std::size_t(mask.width) + std::size_t(texture.Left() - left);
      for (int x = 0; x < width; ++x) to[x] = std::max(to[x], from[x]);
    }
  }
  mask.laid_left = left;
  mask.laid_right = right;
  return mask;
}

}  // namespace

GlyphMask Font::Render(std::string_view text, std::int64_t pen_x, int clip_width, const LinePieces* pieces) const {
  const auto libraries = LockTextLibraries();
  const double reach_left = double(-pen_x - kClipMargin);
  const double reach_right = double(-pen_x + clip_width + kClipMargin);
  std::vector<Texture> textures;
  bool cut_left = false;
  bool cut_right = false;
  if (!LaidOutInPieces(text)) {
    CollectTextures(layout_->For(text), 0, reach_left, reach_right, ascent_, textures, cut_left, cut_right);
    return Composed(textures, cut_left, cut_right);
  }
  std::shared_ptr<const LinePieces> cut;
  if (pieces == nullptr) {
    cut = PiecesOf(text);
    pieces = cut.get();
  }
  // Only the pieces that can reach the target are laid out again.
  for (std::size_t i = 0; i < pieces->pieces.size(); ++i) {
    const LinePieces::Piece& piece = pieces->pieces[i];
    const std::int64_t left = piece.x >> 10;  // whole pixels: every width is
    const std::int64_t right = left + (piece.width >> 10);
    if (double(right + kClipMargin) < reach_left) {
      cut_left = true;
      continue;
    }
    if (double(left - kClipMargin) > reach_right) {
      cut_right = true;
      continue;
    }
    if (!piece.ink) continue;
    const std::string_view part = text.substr(pieces->Begin(i), piece.end - pieces->Begin(i));
    CollectTextures(layout_->For(part, pieces->right_to_left), left, reach_left, reach_right, ascent_, textures,
                    cut_left, cut_right);
  }
  return Composed(textures, cut_left, cut_right);
}

}  // namespace text
