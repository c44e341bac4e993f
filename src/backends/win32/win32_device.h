// The window's image on Windows: a tick's block copy from the canvas becomes GDI's own BitBlt
// into the window's device context, taken afresh for the copy and released after it.
//
// Implements: the canvas as GDI bitmaps (DIB sections in memory DCs) of 64-row bands, made
// as they come within reach of the window (the next one ahead of need) and freed once out of
// reach, so GDI holds a few bands whatever the canvas's height; the window's client image as
// one more bitmap, so that a repaint (WM_PAINT) after the window was covered shows what it
// showed; the client's own drawing (the end message) blended over the pixels the user sees.
// A tick is one BitBlt into the window: the copies reach the window's own bitmap only when
// something reads it (a repaint, the client's drawing, a band let go, a test), and then only
// the rows that no later copy covers, so that the scroll's ticks cost the bitmap a row each.
// Lacks: anything of the buttons: they are native windows over the client area, which the
// client window's clipping (WS_CLIPCHILDREN) leaves alone.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "backends/win32/bitmap.h"
#include "forms/presenter.h"
#include "image/band_cache.h"
#include "image/bands.h"
#include "image/image.h"
#include "image/retained_image.h"

namespace forms {
class Form;
}  // namespace forms

namespace backends {

class Win32Device : public image::RetainedImage, public forms::Presenter {
 public:
  // A device for `form`'s image shown in `client`, a window of the form's client size.
  // Throws Failure when GDI cannot make the window's image.
  Win32Device(HWND client, forms::Form& form);
  ~Win32Device() override;
  Win32Device(const Win32Device&) = delete;
  Win32Device& operator=(const Win32Device&) = delete;

  void Copy(int x, int y, int width, int height, const image::Image& source, int source_x, int source_y) override;
  void PullPixelsForDrawing(int x, int y, int width, int height) override;

  // Puts what the client drew in front of the user: all of the form's image when `changed`
  // is null, else what it drew since the last present. The frame is the frame window's, and
  // the buttons are native.
  void Present(forms::Form& form, const image::Rect* changed) override;
  // Draws `area` of the window's image into `dc` (a WM_PAINT's).
  void Paint(::HDC dc, const RECT& area);
  // GDI bitmaps held for the canvas's bands now.
  std::size_t BandsHeld() const { return bands_.Count(); }

 private:
  using Bitmap = win32::Bitmap;
  // A copy from a band into the window, not yet in the window's bitmap: it keeps the band
  // until the window's bitmap has taken it in.
  struct PendingCopy {
    std::shared_ptr<const Bitmap> band;
    int x, y, width, height;
    int source_x, source_y;
  };
  // Past this many, the window's bitmap catches up: a few seconds of ticks.
  static constexpr std::size_t kMaxPending = 256;
  std::shared_ptr<const Bitmap> MakeBand(const image::Image& source, int index);
  // Brings the window's bitmap up to date with the copies made since it last was.
  void CatchUp();
  void SendClientDrawing();

  HWND client_;
  forms::Form& form_;
  Bitmap image_;  // the client area as the user sees it
  image::BandCache<std::shared_ptr<const Bitmap>> bands_{
      [this](const image::Image& source, int index) { return MakeBand(source, index); }};
  image::Rect drawn_;  // what the client drew since the last present
  std::vector<PendingCopy> pending_;
};

}  // namespace backends
