// A window the desktop shows through, on Windows: a layered window with per-pixel alpha,
// whose whole picture is handed to the system at each present (UpdateLayeredWindow). Where the
// form draws nothing its pixels are clear, and what it draws is premultiplied by its cover, as
// the system takes it. Clicks on clear pixels go to whatever lies below.
//
// The system shows only the picture it is handed, not the window's children: the native
// button stays for the keyboard, the focus and screen readers, and its look is composed in
// with the rest, as every other platform draws it.
#pragma once

#include <windows.h>

#include <string>

#include "backends/win32/bitmap.h"
#include "forms/presenter.h"

namespace backends::win32 {

// Whether the desktop composites (Desktop Window Manager's composition, always on from
// Windows 8, or CREDITS_DWM_COMPOSITION=1 in the environment); where not, `why_not` says so.
bool DesktopComposites(std::string* why_not);

class LayeredPresenter : public forms::Presenter {
 public:
  // Presents into `window`, a top-level window of that size made with WS_EX_LAYERED. Throws
  // base::Failure when GDI cannot make its picture.
  LayeredPresenter(HWND window, int width, int height);

  void Present(forms::Form& form, const image::Rect* changed) override;

 private:
  HWND window_;
  Bitmap picture_;
};

}  // namespace backends::win32
