#include "backends/win32/win32_layered.h"

#include <algorithm>
#include <string>

#include "base/failure.h"
#include "forms/compose.h"
#include "forms/form.h"

namespace backends::win32 {

bool DesktopComposites(std::string* why_not) {
  // Wine's says it never does, though Wine shows per-pixel alpha where an X compositing
  // manager runs: CREDITS_DWM_COMPOSITION=1 says the desktop composites.
  wchar_t said[2] = {};
  if (GetEnvironmentVariableW(L"CREDITS_DWM_COMPOSITION", said, 2) == 1 && said[0] == L'1') return true;
  // dwmapi is the system's own, looked for only where the window is asked to be see-through.
  using IsCompositionEnabled = HRESULT(WINAPI*)(BOOL*);
  HMODULE dwm = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  auto enabled = dwm != nullptr ? reinterpret_cast<IsCompositionEnabled>(
                                      reinterpret_cast<void*>(GetProcAddress(dwm, "DwmIsCompositionEnabled")))
                                : nullptr;
  BOOL on = FALSE;
  if (enabled == nullptr || FAILED(enabled(&on))) {
    if (why_not != nullptr) *why_not = "the desktop has no window manager that composites (no dwmapi)";
    return false;
  }
  if (!on && why_not != nullptr) *why_not = "the desktop does not composite (the window manager's composition is off)";
  return on != FALSE;
}

LayeredPresenter::LayeredPresenter(HWND window, int width, int height)
    : window_(window), width_(std::max(width, 1)), height_(std::max(height, 1)) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width_;
  info.bmiHeader.biHeight = -height_;  // top down, like an Image
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  dc_ = CreateCompatibleDC(nullptr);
  bitmap_ = dc_ != nullptr ? CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &pixels, nullptr, 0) : nullptr;
  if (bitmap_ == nullptr) {
    const DWORD error = GetLastError();
    if (dc_ != nullptr) DeleteDC(dc_);
    throw base::Failure("cannot make the see-through window's " + std::to_string(width_) + " x " +
                        std::to_string(height_) + " picture (GDI error " + std::to_string(error) + ")");
  }
  old_ = SelectObject(dc_, bitmap_);
  bits_ = static_cast<std::uint32_t*>(pixels);
}

LayeredPresenter::~LayeredPresenter() {
  SelectObject(dc_, old_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

void LayeredPresenter::Present(forms::Form& form, const imaging::Rect* changed) {
  GdiFlush();
  const imaging::Rect touched = forms::ComposeWindow(form, forms::FrameTarget{bits_, width_, height_, width_}, changed);
  if (changed != nullptr && touched.Empty()) return;
  // Our pixels are premultiplied ARGB, which is what a DIB's bytes are read as.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  SIZE size{width_, height_};
  POINT origin{0, 0};
  UpdateLayeredWindow(window_, nullptr, nullptr, &size, dc_, &origin, 0, &blend, ULW_ALPHA);
}

}  // namespace backends::win32
