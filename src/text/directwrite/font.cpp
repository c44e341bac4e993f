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
#include <tuple>

#include "base/failure.h"
#include "base/utf8.h"
#include "text/font.h"

namespace platform {

namespace {

constexpr int kClipMargin = 48;  // pixels rendered beyond each edge of the target
constexpr int kTabStop = 8;      // blank widths

// Holds one reference to a COM object.
template <typename T>
class Com {
 public:
  Com() = default;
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

std::map<std::string, std::string>& Substitutes() {
  static std::map<std::string, std::string> substitutes;
  return substitutes;
}

IDWriteFactory2* Factory() {
  static IDWriteFactory2* factory = [] {
    IDWriteFactory2* made = nullptr;
    const HRESULT result = DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory2),
                                               reinterpret_cast<IUnknown**>(&made));
    if (FAILED(result)) throw Failure("cannot start DirectWrite: " + HResult(result));
    return made;
  }();
  return factory;
}

std::wstring Wide(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t cp = NextCodePoint(utf8, at);
    if (cp < 0x10000) {
      out.push_back(wchar_t(cp));
    } else {
      cp -= 0x10000;
      out.push_back(wchar_t(0xD800 + (cp >> 10)));
      out.push_back(wchar_t(0xDC00 + (cp & 0x3FF)));
    }
  }
  return out;
}

std::string Narrow(const std::wstring& wide) {
  std::string out;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t cp = wide[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < wide.size()) cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[++i] - 0xDC00);
    AppendUtf8(out, cp);
  }
  return out;
}

// C0 but the tab, DEL and C1: nothing to draw and no room taken.
bool IsSilentControl(char32_t cp) { return (cp < 0x20 && cp != U'\t') || (cp >= 0x7F && cp <= 0x9F); }

// The text a layout gets: UTF-16, without the silent controls.
std::wstring LayoutText(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const char32_t cp = NextCodePoint(text, at);
    if (!IsSilentControl(cp)) AppendUtf8(clean, cp);
  }
  return Wide(clean);
}

// The paragraph's direction, from its first character of a strong direction, as the Unicode
// Bidirectional Algorithm has it (DirectWrite leaves that to its caller).
bool FirstStrongIsRightToLeft(const std::wstring& text) {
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
    throw Failure("cannot find a font for \"" + Narrow(asked) + "\": the system has none installed");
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
  if (font == nullptr) throw Failure("cannot open the font \"" + Narrow(family) + "\"");
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW text{};
  const bool measured = GetTextMetricsW(dc, &text) != 0;
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(font);
  if (!measured || text.tmHeight <= 0) throw Failure("cannot use the font \"" + Narrow(family) + "\": it gives no line height");
  return {int(text.tmHeight), int(text.tmAscent)};
}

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

}  // namespace

// One text format for the face, and the layout of the line last measured: measuring a line
// and then rendering it lays it out once.
struct Font::Layout {
  Com<IDWriteTextFormat> format;
  float tab = 0;
  std::string text;
  Com<IDWriteTextLayout> layout;

  IDWriteTextLayout* For(std::string_view line) {
    if (layout && line == text) return layout.Get();
    const std::wstring wide = LayoutText(line);
    const HRESULT made = Factory()->CreateGdiCompatibleTextLayout(
        wide.data(), UINT32(wide.size()), format.Get(), 1e30f, 1e6f, 1.0f, nullptr, FALSE, layout.Out());
    if (FAILED(made)) throw Failure("cannot lay out a line of text: " + HResult(made));
    layout->SetReadingDirection(FirstStrongIsRightToLeft(wide) ? DWRITE_READING_DIRECTION_RIGHT_TO_LEFT
                                                              : DWRITE_READING_DIRECTION_LEFT_TO_RIGHT);
    text.assign(line);
    return layout.Get();
  }
};

void Font::WarmUp(const std::vector<FontRequest>& requests, double dots_per_inch) noexcept {
  try {
    for (const FontRequest& request : requests) Open(request, dots_per_inch)->Width("Test Height");
  } catch (...) {
  }
}

void Font::SubstituteFamily(const std::string& family, const std::string& replacement) {
  Substitutes()[family] = replacement;
}

std::shared_ptr<const Font> Font::Open(const FontRequest& request, double dots_per_inch) {
  // Points at the screen's resolution, in whole pixels, as a screen font is.
  const int pixels = std::max(1, int(std::lround(request.points * dots_per_inch / 72.0)));
  static std::map<std::tuple<std::string, bool, int>, std::shared_ptr<const Font>> open_fonts;
  auto& shared = open_fonts[{request.family, request.bold, pixels}];
  if (shared) return shared;
  std::string family = request.family;
  if (auto sub = Substitutes().find(family); sub != Substitutes().end()) family = sub->second;

  Com<IDWriteFontCollection> fonts;
  if (const HRESULT listed = Factory()->GetSystemFontCollection(fonts.Out(), FALSE); FAILED(listed)) {
    throw Failure("cannot list the system's fonts: " + HResult(listed));
  }
  const std::wstring resolved = ResolveFamily(fonts.Get(), Wide(family));
  const GdiMetrics metrics = MetricsOf(resolved, request.bold, pixels);

  auto layout = std::make_unique<Layout>();
  const HRESULT made = Factory()->CreateTextFormat(
      resolved.c_str(), fonts.Get(), request.bold ? DWRITE_FONT_WEIGHT_BOLD : DWRITE_FONT_WEIGHT_NORMAL,
      DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, float(pixels), L"en-us", layout->format.Out());
  if (FAILED(made)) throw Failure("cannot open the font \"" + family + "\": " + HResult(made));
  layout->format->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
  shared = std::shared_ptr<const Font>(new Font(request, pixels, metrics.height, metrics.ascent, std::move(layout)));
  // A tab goes to the next stop of eight blank widths.
  DWRITE_TEXT_METRICS blank{};
  shared->layout_->For(" ")->GetMetrics(&blank);
  shared->layout_->tab = float(kTabStop) * blank.widthIncludingTrailingWhitespace;
  if (shared->layout_->tab > 0) shared->layout_->format->SetIncrementalTabStop(shared->layout_->tab);
  shared->layout_->layout.Reset();  // laid out before the tab stop was set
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

std::int64_t Font::Width(std::string_view text) const {
  DWRITE_TEXT_METRICS metrics{};
  layout_->For(text)->GetMetrics(&metrics);
  return std::llround(double(metrics.widthIncludingTrailingWhitespace));
}

// Lines are laid out whole here, however long: DirectWrite itself keeps its runs in reach.
std::shared_ptr<const LinePieces> Font::PiecesOf(std::string_view) const { return nullptr; }

int Font::MissingGlyphs(std::string_view text) const {
  int missing = 0;
  RunCollector count([&](const PlacedRun& placed) {
    for (UINT32 i = 0; i < placed.run->glyphCount; ++i) missing += placed.run->glyphIndices[i] == 0 ? 1 : 0;
  });
  layout_->For(text)->Draw(nullptr, &count, 0, 0);
  return missing;
}

GlyphMask Font::Render(std::string_view text, std::int64_t pen_x, int clip_width, const LinePieces*) const {
  // Each run's glyphs that can reach the target, as coverage textures placed on the line;
  // every run on the requested face's baseline.
  struct Texture {
    RECT bounds;  // pixels, from the pen at the line's top left
    std::vector<std::uint8_t> alpha;
  };
  std::vector<Texture> textures;
  GlyphMask mask;
  const double reach_left = double(-pen_x - kClipMargin);
  const double reach_right = double(-pen_x + clip_width + kClipMargin);
  std::exception_ptr failed;
  RunCollector render([&](const PlacedRun& placed) {
    if (failed) return;
    const DWRITE_GLYPH_RUN& run = *placed.run;
    const bool rtl = (run.bidiLevel & 1) != 0;
    // Glyphs go right to left from the origin in a right-to-left run.
    UINT32 first = run.glyphCount;
    UINT32 last = 0;
    double x = placed.x;
    double first_x = 0;
    for (UINT32 i = 0; i < run.glyphCount; ++i) {
      const double advance = run.glyphAdvances[i];
      const double left = rtl ? x - advance : x;
      if (left + advance + run.fontEmSize >= reach_left && left - run.fontEmSize <= reach_right) {
        if (first == run.glyphCount) {
          first = i;
          first_x = x;
        }
        last = i;
      } else if (first == run.glyphCount) {
        mask.cut_left = mask.cut_left || !rtl;
        mask.cut_right = mask.cut_right || rtl;
      } else {
        mask.cut_right = mask.cut_right || !rtl;
        mask.cut_left = mask.cut_left || rtl;
      }
      x += rtl ? -advance : advance;
    }
    if (first == run.glyphCount) return;
    DWRITE_GLYPH_RUN part = run;
    part.glyphCount = last - first + 1;
    part.glyphIndices = run.glyphIndices + first;
    part.glyphAdvances = run.glyphAdvances + first;
    part.glyphOffsets = run.glyphOffsets != nullptr ? run.glyphOffsets + first : nullptr;
    Com<IDWriteGlyphRunAnalysis> analysis;
    HRESULT result = Factory()->CreateGlyphRunAnalysis(
        &part, nullptr, DWRITE_RENDERING_MODE_GDI_CLASSIC, DWRITE_MEASURING_MODE_GDI_CLASSIC,
        DWRITE_GRID_FIT_MODE_DEFAULT, DWRITE_TEXT_ANTIALIAS_MODE_GRAYSCALE, FLOAT(first_x), FLOAT(0), analysis.Out());
    if (FAILED(result)) {
      failed = std::make_exception_ptr(Failure("cannot render a line of text: " + HResult(result)));
      return;
    }
    Texture texture{};
    if (FAILED(analysis->GetAlphaTextureBounds(DWRITE_TEXTURE_ALIASED_1x1, &texture.bounds)) ||
        texture.bounds.right <= texture.bounds.left || texture.bounds.bottom <= texture.bounds.top) {
      return;  // nothing drawable, such as blanks
    }
    texture.alpha.resize(std::size_t(texture.bounds.right - texture.bounds.left) *
                         std::size_t(texture.bounds.bottom - texture.bounds.top));
    result = analysis->CreateAlphaTexture(DWRITE_TEXTURE_ALIASED_1x1, &texture.bounds, texture.alpha.data(),
                                          UINT32(texture.alpha.size()));
    if (FAILED(result)) {
      failed = std::make_exception_ptr(Failure("cannot render a line of text: " + HResult(result)));
      return;
    }
    texture.bounds.top += ascent_;
    texture.bounds.bottom += ascent_;
    textures.push_back(std::move(texture));
  });
  layout_->For(text)->Draw(nullptr, &render, 0, 0);
  if (failed) std::rethrow_exception(failed);
  if (textures.empty()) return mask;

  RECT all = textures.front().bounds;
  for (const Texture& texture : textures) {
    all.left = std::min(all.left, texture.bounds.left);
    all.top = std::min(all.top, texture.bounds.top);
    all.right = std::max(all.right, texture.bounds.right);
    all.bottom = std::max(all.bottom, texture.bounds.bottom);
  }
  mask.left = all.left;
  mask.top = all.top;
  mask.width = all.right - all.left;
  mask.height = all.bottom - all.top;
  mask.alpha.assign(std::size_t(mask.width) * std::size_t(mask.height), 0);
  for (const Texture& texture : textures) {
    const int width = texture.bounds.right - texture.bounds.left;
    for (int y = texture.bounds.top; y < texture.bounds.bottom; ++y) {
      const std::uint8_t* from = texture.alpha.data() + std::size_t(y - texture.bounds.top) * std::size_t(width);
      std::uint8_t* to = mask.alpha.data() + std::size_t(y - all.top) * std::size_t(mask.width) +
                         std::size_t(texture.bounds.left - all.left);
      for (int x = 0; x < width; ++x) to[x] = std::max(to[x], from[x]);
    }
  }
  mask.laid_left = mask.cut_left ? all.left : 0;
  mask.laid_right = mask.cut_right ? all.right : 0;
  return mask;
}

}  // namespace platform
