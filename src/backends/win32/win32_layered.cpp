#include "backends/win32/win32_layered.h"

#include <string>

#include "forms/compose.h"
#include "forms/form.h"
#include "os/module.h"

namespace backends::win32 {

bool DesktopComposites(std::string* why_not) {
  // Wine's says it never does, though Wine shows per-pixel alpha where an X compositing
  // manager runs: CREDITS_DWM_COMPOSITION=1 says the desktop composites.
  wchar_t said[2] = {};
  if (GetEnvironmentVariableW(L"CREDITS_DWM_COMPOSITION", said, 2) == 1 && said[0] == L'1') return true;
  // dwmapi is the system's own, looked for only where the window is asked to be see-through.
  using IsCompositionEnabled = HRESULT(WINAPI*)(BOOL*);
  const auto enabled = os::Module("dwmapi.dll").Find<IsCompositionEnabled>("DwmIsCompositionEnabled");
  BOOL on = FALSE;
  if (enabled == nullptr || FAILED(enabled(&on))) {
    if (why_not != nullptr) *why_not = "the desktop has no window manager that composites (no dwmapi)";
    return false;
  }
  if (!on && why_not != nullptr) *why_not = "the desktop does not composite (the window manager's composition is off)";
  return on != FALSE;
}

LayeredPresenter::LayeredPresenter(HWND window, int width, int height) : window_(window), picture_(width, height) {}

void LayeredPresenter::Present(forms::Form& form, const image::Rect* changed) {
  GdiFlush();
  const image::Rect touched = forms::ComposeWindow(
      form, forms::FrameTarget{picture_.bits, picture_.width, picture_.height, picture_.width}, changed);
  if (changed != nullptr && touched.Empty()) return;
  // Our pixels are premultiplied ARGB, which is what a DIB's bytes are read as.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  SIZE size{picture_.width, picture_.height};
  POINT origin{0, 0};
  UpdateLayeredWindow(window_, nullptr, nullptr, &size, picture_.dc, &origin, 0, &blend, ULW_ALPHA);
}

}  // namespace backends::win32
