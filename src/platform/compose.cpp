/*
 * Paints a form into a target's pixels from back to front: the frame, the form's picture, the
 * visible picture boxes in list order, then the buttons. Without a changed area ComposeWindow
 * paints everything; with one it copies just that part of the images, but still draws the buttons
 * whole. The drawing helpers take client coordinates and add the frame's thickness on the way to
 * the target, while the rectangle returned is in target coordinates.
 */
#include "platform/compose.h"

#include <algorithm>
#include <cstring>

#include "platform/form.h"
#include "platform/glyph_blend.h"

namespace platform {

namespace {

constexpr Pixel kFace = 0xFFC0C0C0;
constexpr Pixel kLight = 0xFFFFFFFF;
constexpr Pixel kShade = 0xFF808080;
constexpr Pixel kDark = 0xFF000000;
constexpr Pixel kCaption = 0xFF000000;

// Draws into the client area only; the client area's origin is (origin, origin).
struct ClientPainter {
  const FrameTarget& target;
  int origin;
  int width;
  int height;

  // The right and bottom edges are exclusive: left -2 with w 10 fills columns 0 to 7 of a wider
  // client area.
  void Fill(int left, int top, int w, int h, Pixel pixel) const {
    const int x0 = std::max(left, 0), x1 = std::min(left + w, width);
    const int y0 = std::max(top, 0), y1 = std::min(top + h, height);
    for (int y = y0; y < y1; ++y)
      std::fill(target.Row(origin + y) + origin + x0, target.Row(origin + y) + origin + x1, pixel);
  }
};

// One rectangle of one-pixel lines, `inset` pixels inside the target's edge.
void DrawRing(const FrameTarget& target, int inset, Pixel top_left, Pixel bottom_right) {
  const int left = inset, top = inset, right = target.width - 1 - inset, bottom = target.height - 1 - inset;
  for (int y = top; y <= bottom; ++y) {
    target.Row(y)[left] = top_left;
    target.Row(y)[right] = bottom_right;
  }
  // Both rows stop one pixel short of a corner the columns have drawn: the top right corner keeps
  // bottom_right and the bottom left keeps top_left.
  std::fill(target.Row(top) + left, target.Row(top) + right, top_left);
  std::fill(target.Row(bottom) + left + 1, target.Row(bottom) + right + 1, bottom_right);
}

// A thin raised frame: a light outer edge top and left, a sunken inner edge round the client.
void DrawFrame(const FrameTarget& target, int frame) {
  for (int inset = 0; inset < frame; ++inset) {
    // The outer edge is tested first, so a frame one pixel thick gets the raised edge and no
    // sunken one. A frame of 3 has one plain ring between the two.
    if (inset == 0) {
      DrawRing(target, inset, kLight, kDark);
    } else if (inset == frame - 1) {
      DrawRing(target, inset, kShade, kLight);
    } else {
      DrawRing(target, inset, kFace, kFace);
    }
  }
}

void DrawButton(const ClientPainter& paint, const CommandButton& button) {
  const Rect& r = button.Bounds();
  const bool down = button.Pressed();
  // Each fill covers part of the one before, and what stays visible is the bevel. For a raised
  // button 20 wide at left 0, column 0 is light, 1 to 17 face, 18 shade and 19 dark; pressed,
  // columns 0 and 19 are dark, 1 is shade and 2 to 18 are face.
  paint.Fill(r.left, r.top, r.width, r.height, kDark);
  if (down) {
    paint.Fill(r.left + 1, r.top + 1, r.width - 2, r.height - 2, kShade);
    paint.Fill(r.left + 2, r.top + 2, r.width - 3, r.height - 3, kFace);
  } else {
    paint.Fill(r.left, r.top, r.width - 1, r.height - 1, kLight);
    paint.Fill(r.left + 1, r.top + 1, r.width - 2, r.height - 2, kShade);
    paint.Fill(r.left + 1, r.top + 1, r.width - 3, r.height - 3, kFace);
  }
  const Font& font = button.CaptionFont();
  const GlyphMask& mask = button.CaptionMask();
  const int shift = down ? 1 : 0;
  // A caption wider than its button begins left of it: a width of 40 and a text of 50 give r.left
  // - 5.
  const int pen_x = r.left + (r.width - font.Width(button.Caption())) / 2 + shift;
  const int pen_y = r.top + (r.height - font.LineHeight()) / 2 + shift;
  BlendMask(mask, pen_x, pen_y, kCaption, paint.width, paint.height,
            [&](int y) { return paint.target.Row(paint.origin + y) + paint.origin; });
}

// Copies `image`, placed at (left, top) of the client area, into the part `area` of it.
void CopyImage(const ClientPainter& paint, const Image& image, int left, int top, const Image::Area& area) {
  // The part copied is what the image, the client area and `area` have in common; an image wholly
  // outside `area` leaves nothing and returns below.
  const int x0 = std::max({left, 0, area.left}), x1 = std::min({left + image.Width(), paint.width, area.right});
  const int y0 = std::max({top, 0, area.top}), y1 = std::min({top + image.Height(), paint.height, area.bottom});
  if (x0 >= x1 || y0 >= y1) return;
  // An image that lives in the target already is in place.
  if (paint.target.Row(paint.origin + y0) + paint.origin + x0 == image.Row(y0 - top) + (x0 - left)) return;
  for (int y = y0; y < y1; ++y) {
    std::memcpy(paint.target.Row(paint.origin + y) + paint.origin + x0, image.Row(y - top) + (x0 - left),
                std::size_t(x1 - x0) * sizeof(Pixel));
  }
}

}  // namespace

Rect ComposeWindow(const Form& form, const FrameTarget& target, const Image::Area* changed) {
  const int frame = form.Layout().frame;
  const ClientPainter paint{target, frame, form.Picture().Width(), form.Picture().Height()};
  const Image::Area all{0, 0, paint.width, paint.height};
  const Image::Area area = changed != nullptr ? *changed : all;
  if (changed == nullptr && frame > 0) DrawFrame(target, frame);
  CopyImage(paint, form.Picture(), 0, 0, area);
  for (const PictureBox* picture : form.Pictures()) {
    if (picture->Visible()) CopyImage(paint, picture->Picture(), picture->Left(), picture->Top(), area);
  }
  Image::Area touched = area;
  for (const CommandButton* button : form.Buttons()) {
    // Images copied above may have covered a button, so it is drawn again after them. Its face is
    // filled before the caption is blended, so the glyphs' soft edges do not build up over
    // repeated draws.
    DrawButton(paint, *button);
    const Rect& r = button->Bounds();
    touched = touched.Union(Image::Area{r.left, r.top, r.left + r.width, r.top + r.height});
  }
  if (changed == nullptr) return Rect{0, 0, target.width, target.height};
  touched = touched.ClippedTo(paint.width, paint.height);
  // With a frame of 3, touched columns 10 to 30 come back as left 13, width 20.
  return Rect{frame + touched.left, frame + touched.top, touched.right - touched.left, touched.bottom - touched.top};
}

}  // namespace platform
