// A drawing surface: the window's client area and the canvas are both one.
//
// It keeps its own image, which a device handle reaches. Positions and sizes are in the
// surface's scale unit, twips until the form code switches it to pixels. Across, they are
// single-precision values; down, double precision: a canvas of millions of lines is taller
// than single precision counts exactly (2^24 rows), and a line placed past that would land a
// row or many away from where the form code put it. A text's width is a DeferredFloat that measures the text only when
// it is read: a pen placed by it, on a surface that keeps a record, is read when the record's rows are first drawn
// (text/deferred_float.h). Printing paints the glyphs only, in the text colour, and leaves every other pixel as it was.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "forms/block_copy.h"
#include "forms/printed_text.h"
#include "forms/screen.h"
#include "image/image.h"
#include "text/deferred_float.h"
#include "text/font.h"

namespace forms {

// Scale units a surface can work in.
inline constexpr int kScaleTwips = 1;
inline constexpr int kScalePixels = 3;

class Surface {
 public:
  Surface(int width_px, int height_px, image::Colour back_colour, const text::FontRequest& font, const Screen& screen);
  virtual ~Surface() = default;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  void SetScaleMode(int mode);
  // Units per pixel of the current scale mode.
  float UnitsPerPixel() const { return scale_mode_ == kScaleTwips ? float(screen_.TwipsPerPixel()) : 1.0f; }
  const Screen& OnScreen() const { return screen_; }

  float ScaleWidth() const { return float(image_.Width()) * UnitsPerPixel(); }
  double ScaleHeight() const { return double(image_.Height()) * UnitsPerPixel(); }

  text::DeferredFloat CurrentX() const { return current_x_px_ * UnitsPerPixel(); }
  double CurrentY() const { return current_y_px_ * UnitsPerPixel(); }
  void SetCurrentX(text::DeferredFloat x) { current_x_px_ = std::move(x) / UnitsPerPixel(); }
  void SetCurrentY(double y) { current_y_px_ = y / UnitsPerPixel(); }

  image::Colour ForeColor() const { return fore_colour_; }
  void SetForeColor(image::Colour colour) { fore_colour_ = colour; }
  image::Colour BackColor() const { return back_colour_; }
  // Clears the image to the new colour, which also fills rows added later.
  void SetBackColor(image::Colour colour);
  // A clear background in place of the back colour, from now on and at once (a Cls): where
  // nothing is drawn the pixels are clear, and what is drawn is premultiplied by its cover.
  void SetClearBackground();

  const text::Font& CurrentFont() const { return *font_; }
  void SetFontSize(float points);
  void SetFontBold(bool bold);

  // Measured when it is read, if the text is short enough to be laid out whole; a longer one
  // is measured now, rather than copied to be measured later.
  text::DeferredFloat TextWidth(const std::string& text) const {
    if (text.size() > text::Font::kShapedBytes) return float(font_->Width(text)) * UnitsPerPixel();
    return text::DeferredFloat::WidthOf(font_, text) * UnitsPerPixel();
  }
  float TextHeight(const std::string& text) const { return float(font_->Height(text)) * UnitsPerPixel(); }
  // One text line of this font on a screen of another resolution, in that screen's pixels:
  // what a window enlarged to fill a monitor measures its lines by.
  float TextHeightAt(double dots_per_inch) const;

  // Draws `text` with its top-left corner at the current position, then moves the position
  // to the start of the next text line.
  void Print(const std::string& text);
  // Clears the image to the background colour, and the position to the top left.
  void Cls();
  // Fills a rectangle of the image (pixels) with the background colour, as Cls does all of it.
  void ClearRect(const image::Rect& rect);

  // Every text printed since the surface was last cleared (Cls), in order, each once though
  // printed over itself. A list taken stays as it was when the surface prints again.
  std::shared_ptr<const PrintedTexts> Texts() const;

  // Where block copies into this surface may write: all of it unless set. A window filling a
  // monitor keeps what it copies inside its client area, as a window of its own size would.
  void SetClipRect(std::optional<image::Rect> clip) { clip_ = clip; }

  HDC hDC() { return this; }
  const image::Image& Picture() const { return image_; }
  // For what presents the surface, or draws into it beside the form code.
  image::Image& WritablePicture() { return image_; }

  // Where the last block copy from another surface put that surface's rows, until this one
  // is cleared: what someone reading the window out is told shows there.
  struct CopiedIn {
    const Surface* source = nullptr;
    image::Rect to;  // in this surface, pixels, clipped
    int source_left = 0;
    int source_top = 0;
  };
  const CopiedIn& LastCopiedIn() const { return copied_in_; }

 private:
  void DrawMask(const text::GlyphMask& mask, std::int64_t pen_x, int pen_y);
  static void Keep(PrintedTexts& kept, std::string_view text, double top, double bottom, bool copy);
  const text::GlyphMask& MaskFor(const std::string& text, std::int64_t pen_x);

  friend std::int32_t BitBlt(HDC, std::int32_t, std::int32_t, std::int32_t, std::int32_t, HDC, std::int32_t,
                             std::int32_t, std::uint32_t);

  image::Image image_;
  std::optional<image::Rect> clip_;
  CopiedIn copied_in_;
  Screen screen_;
  int scale_mode_ = kScaleTwips;
  text::DeferredFloat current_x_px_ = 0.0f;
  double current_y_px_ = 0.0;
  image::Colour fore_colour_ = 0x000000;
  image::Colour back_colour_;
  std::shared_ptr<const text::Font> font_;
  std::shared_ptr<PrintedTexts> texts_ = std::make_shared<PrintedTexts>();  // drawn straight onto pixels

  // The last line rendered: a shadowed line prints the same text four times over.
  std::string cached_text_;
  std::shared_ptr<const text::Font> cached_font_;  // held, so a freed font can never look the same
  text::GlyphMask cached_mask_;
};

}  // namespace forms
