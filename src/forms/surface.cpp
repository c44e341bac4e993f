#include "forms/surface.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>

#include "image/block_copy.h"
#include "image/glyph_blend.h"
#include "image/retained_image.h"

namespace forms {

Surface::Surface(int width_px, int height_px, image::Colour back_colour, const text::FontRequest& font,
                 const Screen& screen)
    : image_(width_px, height_px, image::PixelFromColour(back_colour)),
      screen_(screen),
      back_colour_(back_colour),
      font_(text::Font::Open(font, screen.DotsPerInch())) {}

void Surface::SetScaleMode(int mode) {
  assert((mode == kScaleTwips || mode == kScalePixels) && "only twips and pixels are supported");
  scale_mode_ = mode;
}

void Surface::SetClearBackground() {
  image_.SetBackground(0x00000000);
  Cls();
}

void Surface::SetBackColor(image::Colour colour) {
  back_colour_ = colour;
  image_.SetBackground(image::PixelFromColour(colour));
  image_.Clear();
}

void Surface::SetFontSize(float points) {
  text::FontRequest request = font_->Request();
  if (request.points == points) return;  // a table's pieces set their size piece by piece
  request.points = points;
  font_ = text::Font::Open(request, screen_.DotsPerInch());
}

void Surface::SetFontBold(bool bold) {
  text::FontRequest request = font_->Request();
  if (request.bold == bold) return;
  request.bold = bold;
  font_ = text::Font::Open(request, screen_.DotsPerInch());
}

float Surface::TextHeightAt(double dots_per_inch) const {
  return float(text::Font::Open(font_->Request(), dots_per_inch)->LineHeight());
}

namespace {

// The whole pixel a position falls in, for positions within an int's range: what
// int(std::floor(y)) gives, without the library call that x86-64's baseline makes of it.
int FloorToInt(double y) {
  const int toward_zero = int(y);
  return toward_zero - (double(toward_zero) > y ? 1 : 0);
}

}  // namespace

void Surface::Print(const std::string& text) {
  const int pen_y = FloorToInt(current_y_px_);
  if (text.empty()) {
  } else if (image_.Recording()) {
    // A pen placed by this text's width stays unmeasured until the record draws it.
    image_.RecordText(text, current_x_px_, pen_y, image::PixelFromColour(fore_colour_), font_);
    // Where its glyphs may land, generously: the rows a tall fallback face can reach.
    const int line = font_->LineHeight();
    image_.MarkRows(pen_y - 2 * line, 5 * line);
  } else {
    if (texts_.use_count() > 1) texts_ = std::make_shared<PrintedTexts>(*texts_);
    Keep(*texts_, text, pen_y, pen_y + font_->LineHeight(), /*copy=*/true);
    const std::int64_t pen_x = text::PenPixel(current_x_px_);
    DrawMask(MaskFor(text, pen_x), pen_x, pen_y);
  }
  current_x_px_ = 0.0f;
  current_y_px_ += double(font_->LineHeight());
}

// Over itself: a text's own rows, not the next line's, which may say the same. A new text is
// held where it is (a recording's) or, with `copy`, in the list's own store.
void Surface::Keep(PrintedTexts& kept, std::string_view text, double top, double bottom, bool copy) {
  std::deque<PrintedText>& texts = kept.texts;
  if (!texts.empty() && texts.back().text == text && top >= texts.back().top && top < texts.back().bottom) {
    texts.back().bottom = std::max(texts.back().bottom, bottom);
    return;
  }
  if (copy) {
    kept.drawn->emplace_back(text);
    text = kept.drawn->back();
  }
  texts.push_back({text, top, bottom});
}

// A recording holds what it drew, so the list is made from it when asked for: a canvas of
// millions of lines keeps no second list for a reader who may never come.
std::shared_ptr<const PrintedTexts> Surface::Texts() const {
  if (!image_.Recording()) return texts_;
  auto kept = std::make_shared<PrintedTexts>();
  kept->recorded = image_.RecordedTexts();
  image_.ForEachRecordedText(
      [&](std::string_view text, std::int64_t y, int line) { Keep(*kept, text, double(y), double(y + line), false); });
  return kept;
}

void Surface::Cls() {
  texts_ = std::make_shared<PrintedTexts>();
  copied_in_ = CopiedIn();
  image_.Clear();
  current_x_px_ = 0.0f;
  current_y_px_ = 0.0;
}

const text::GlyphMask& Surface::MaskFor(const std::string& text, std::int64_t pen_x) {
  const bool reusable = cached_font_ == font_ && cached_mask_.Covers(pen_x, image_.Width()) && cached_text_ == text;
  if (!reusable) {
    cached_mask_ = font_->Render(text, pen_x, image_.Width());
    cached_text_ = text;
    cached_font_ = font_;
  }
  return cached_mask_;
}

void Surface::DrawMask(const text::GlyphMask& mask, std::int64_t pen_x, int pen_y) {
  // The part of the mask over the image: along a long line the mask's place is 64-bit.
  const std::int64_t far_left = pen_x + mask.left;
  const int left = int(std::clamp<std::int64_t>(far_left, -1, image_.Width()));
  const int width = int(std::clamp<std::int64_t>(far_left + mask.width, -1, image_.Width())) - left;
  if (width <= 0) return;
  if (image::RetainedImage* device = image_.GetRetainedImage())
    device->PullPixelsForDrawing(left, pen_y + mask.top, width, mask.height);
  image::BlendMask(mask, pen_x, pen_y, image::PixelFromColour(fore_colour_), image_.Width(), image_.Height(),
                   [this](int y) { return image_.Row(y); });
  image_.MarkChanged(left, pen_y + mask.top, width, mask.height);
}

void Surface::ClearRect(const image::Rect& rect) {
  const image::Rect area = rect.ClippedTo(image_.Width(), image_.Height());
  if (area.Empty()) return;
  if (image::RetainedImage* device = image_.GetRetainedImage())
    device->PullPixelsForDrawing(area.left, area.top, area.width, area.height);
  const image::Pixel background = image_.Background();
  for (int y = area.top; y < area.Bottom(); ++y) {
    std::fill(image_.Row(y) + area.left, image_.Row(y) + area.Right(), background);
  }
  image_.MarkChanged(area.left, area.top, area.width, area.height);
}

std::int32_t BitBlt(HDC hDestDC, std::int32_t x, std::int32_t y, std::int32_t nWidth, std::int32_t nHeight, HDC hSrcDC,
                    std::int32_t xSrc, std::int32_t ySrc, std::uint32_t dwRop) {
  if (hDestDC == nullptr || hSrcDC == nullptr || dwRop != SRCCOPY) return 0;
  if (const std::optional<image::Rect>& clip = hDestDC->clip_) {
    // What falls outside the clip is never asked of the source: both corners move together.
    // Worked in 64 bits, as the arguments may be anything.
    const std::int64_t left = std::max<std::int64_t>(x, clip->left), top = std::max<std::int64_t>(y, clip->top);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t(x) + nWidth, clip->Right());
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(y) + nHeight, clip->Bottom());
    if (right <= left || bottom <= top) return 1;
    xSrc = std::int32_t(std::clamp<std::int64_t>(xSrc + (left - x), INT32_MIN, INT32_MAX));
    ySrc = std::int32_t(std::clamp<std::int64_t>(ySrc + (top - y), INT32_MIN, INT32_MAX));
    x = std::int32_t(left);
    y = std::int32_t(top);
    nWidth = std::int32_t(right - left);
    nHeight = std::int32_t(bottom - top);
  }
  const image::Rect to = image::CopyBlock(hDestDC->image_, x, y, nWidth, nHeight, hSrcDC->image_, xSrc, ySrc);
  if (hDestDC != hSrcDC && !to.Empty()) {
    // The source's corner lies as far from the rectangle asked for as the written part does.
    hDestDC->copied_in_ = {hSrcDC, to, int(std::int64_t(xSrc) + to.left - x), int(std::int64_t(ySrc) + to.top - y)};
  }
  return 1;
}

}  // namespace forms
