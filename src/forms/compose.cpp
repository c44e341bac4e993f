/*
 * Paints a form's window into rows of pixels from back to front: surroundings and frame, the
 * form's picture, visible picture boxes, then visible buttons. A full composition paints all of
 * it, while one for a changed part skips the surroundings and frame and copies pictures only
 * inside that part. The helpers work in client coordinates and add the frame's thickness when they
 * reach a row; the returned rectangle is in window coordinates.
 */
#include "forms/compose.h"

#include <algorithm>
#include <cstring>

#include "forms/form.h"
#include "image/glyph_blend.h"

namespace forms {

namespace {

constexpr image::Pixel kFace = 0xFFC0C0C0;
constexpr image::Pixel kLight = 0xFFFFFFFF;
constexpr image::Pixel kShade = 0xFF808080;
constexpr image::Pixel kDark = 0xFF000000;
constexpr image::Pixel kCaption = 0xFF000000;

// Draws into the client area only; the client area's origin is (origin, origin).
struct ClientPainter {
  const FrameTarget& target;
  int origin;
  int width;
  int height;

  void Fill(int left, int top, int w, int h, image::Pixel pixel) const {
    const int x0 = std::max(left, 0), x1 = std::min(left + w, width);
    const int y0 = std::max(top, 0), y1 = std::min(top + h, height);
    for (int y = y0; y < y1; ++y)
      std::fill(target.Row(origin + y) + origin + x0, target.Row(origin + y) + origin + x1, pixel);
  }
};

// Where the window was forced to a size of its own, what lies beyond its designed size.
void FillBeyond(const FrameTarget& target, int width, int height, image::Pixel pixel) {
  // Here width and height include the frame on both sides. Rows below the design are filled whole,
  // the others only to its right.
  for (int y = 0; y < target.height; ++y) {
    image::Pixel* row = target.Row(y);
    if (y >= height) {
      std::fill(row, row + target.width, pixel);
    } else if (target.width > width) {
      std::fill(row + width, row + target.width, pixel);
    }
  }
}

// One rectangle of one-pixel lines, `inset` pixels inside the edge of a width x height
// window, cut to the target.
void DrawRing(const FrameTarget& target, int width, int height, int inset, image::Pixel top_left,
              image::Pixel bottom_right) {
  // Each pixel is tested because the target may be smaller than the window the ring is measured
  // for.
  const auto put = [&](int x, int y, image::Pixel pixel) {
    if (x >= 0 && y >= 0 && x < target.width && y < target.height) target.Row(y)[x] = pixel;
  };
  const int left = inset, top = inset, right = width - 1 - inset, bottom = height - 1 - inset;
  for (int y = top; y <= bottom; ++y) {
    put(left, y, top_left);
    put(right, y, bottom_right);
  }
  // The columns above have drawn all four corners. This row stops before the right one and the
  // bottom row starts after the left one, so top right keeps the bottom_right colour and bottom
  // left the top_left colour.
  for (int x = left; x < right; ++x) put(x, top, top_left);
  for (int x = left + 1; x <= right; ++x) put(x, bottom, bottom_right);
}

// A thin raised frame: a light outer edge top and left, a sunken inner edge round the client.
void DrawFrame(const FrameTarget& target, int width, int height, int frame) {
  for (int inset = 0; inset < frame; ++inset) {
    // The outer ring is tested first, so a frame one pixel thick is only that ring. With 3, the
    // rings are light and dark, plain face, then shade and light.
    if (inset == 0) {
      DrawRing(target, width, height, inset, kLight, kDark);
    } else if (inset == frame - 1) {
      DrawRing(target, width, height, inset, kShade, kLight);
    } else {
      DrawRing(target, width, height, inset, kFace, kFace);
    }
  }
}

void DrawButton(const ClientPainter& paint, const CommandButton& button) {
  const image::Rect& r = button.Bounds();
  const bool down = button.Pressed();
  // The bevel comes from overlapping fills, each leaving a one-pixel edge of the one before, so
  // their order matters. A raised button 10 wide ends with light in column 0, face in 1 to 7,
  // shade in 8 and dark in 9.
  paint.Fill(r.left, r.top, r.width, r.height, kDark);
  if (down) {
    paint.Fill(r.left + 1, r.top + 1, r.width - 2, r.height - 2, kShade);
    // Pressed, the dark edge stays all round and the shade shows only along the top and left,
    // inside it.
    paint.Fill(r.left + 2, r.top + 2, r.width - 3, r.height - 3, kFace);
  } else {
    paint.Fill(r.left, r.top, r.width - 1, r.height - 1, kLight);
    paint.Fill(r.left + 1, r.top + 1, r.width - 2, r.height - 2, kShade);
    paint.Fill(r.left + 1, r.top + 1, r.width - 3, r.height - 3, kFace);
  }
  const text::Font& font = button.CaptionFont();
  const text::GlyphMask& mask = button.CaptionMask();
  // The caption moves a pixel right and down with the press.
  const int shift = down ? 1 : 0;
  const int pen_x = r.left + int(r.width - font.Width(button.Caption())) / 2 + shift;
  const int pen_y = r.top + (r.height - font.LineHeight()) / 2 + shift;
  image::BlendMask(mask, pen_x, pen_y, kCaption, paint.width, paint.height,
                   [&](int y) { return paint.target.Row(paint.origin + y) + paint.origin; });
}

// Copies `image`, placed at (left, top) of the client area, into the part `area` of it.
void CopyImage(const ClientPainter& paint, const image::Image& image, int left, int top, const image::Rect& area) {
  // The overlap of three rectangles: the placed image, the client area and the part asked for.
  const int x0 = std::max({left, 0, area.left}), x1 = std::min({left + image.Width(), paint.width, area.Right()});
  const int y0 = std::max({top, 0, area.top}), y1 = std::min({top + image.Height(), paint.height, area.Bottom()});
  if (x0 >= x1 || y0 >= y1) return;
  for (int y = y0; y < y1; ++y) {
    std::memcpy(paint.target.Row(paint.origin + y) + paint.origin + x0, image.Row(y - top) + (x0 - left),
                std::size_t(x1 - x0) * sizeof(image::Pixel));
  }
}

}  // namespace

image::Rect ComposeWindow(const Form& form, const FrameTarget& target, const image::Rect* changed) {
  const int frame = form.Layout().frame;
  const int width = form.Picture().Width();
  const int height = form.Picture().Height();
  // A window forced to another size keeps the client area's origin, cut to what it now has.
  const ClientPainter paint{target, frame, std::clamp(target.width - frame, 0, width),
                            std::clamp(target.height - frame, 0, height)};
  const image::Rect all{0, 0, paint.width, paint.height};
  const image::Rect area = changed != nullptr ? changed->ClippedTo(paint.width, paint.height) : all;
  if (changed == nullptr) {
    FillBeyond(target, width + 2 * frame, height + 2 * frame, form.Picture().Background());
    DrawFrame(target, width + 2 * frame, height + 2 * frame, frame);
  }
  CopyImage(paint, form.Picture(), 0, 0, area);
  // Boxes are copied in the form's list order, so a later one covers an earlier one where they
  // overlap.
  for (const PictureBox* picture : form.PictureBoxes()) {
    if (picture->Visible()) CopyImage(paint, picture->Picture(), picture->Left(), picture->Top(), area);
  }
  image::Rect touched = area;
  for (const CommandButton* button : form.Buttons()) {
    if (!button->Visible()) continue;
    // Buttons are drawn whole even when only part of the client area changed, since the copies
    // above may have painted over a piece of them. That is why their full bounds join the returned
    // area.
    DrawButton(paint, *button);
    const image::Rect& r = button->Bounds();
    touched = touched.Union(r);
  }
  if (changed == nullptr) return image::Rect{0, 0, target.width, target.height};
  touched = touched.ClippedTo(paint.width, paint.height);
  if (touched.Empty()) return image::Rect{};
  return image::Rect{frame + touched.left, frame + touched.top, touched.width, touched.height};
}

}  // namespace forms
