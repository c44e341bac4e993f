/*
 * Pairs a memory DC with a pixel section for the object's lifetime: construction yields both or
 * throws.
 */
#include "backends/win32/bitmap.h"

#include <algorithm>
#include <string>

#include "base/failure.h"

namespace backends::win32 {

// Sides below 1 become 1, since GDI makes no empty section: 0 x 40 gives 1 x 40.
Bitmap::Bitmap(int w, int h) : width(std::max(w, 1)), height(std::max(h, 1)) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top down, like an Image
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  dc = CreateCompatibleDC(nullptr);
  bitmap = dc != nullptr ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0) : nullptr;
  if (bitmap == nullptr) {
    // Read before DeleteDC can change it.
    const DWORD error = GetLastError();
    // The destructor does not run after a throwing constructor.
    if (dc != nullptr) DeleteDC(dc);
    throw base::Failure("cannot make a " + std::to_string(width) + " x " + std::to_string(height) +
                        " bitmap for the window (GDI error " + std::to_string(error) + ")");
  }
  old = SelectObject(dc, bitmap);
  bits = static_cast<image::Pixel*>(pixels);
}

Bitmap::~Bitmap() {
  // GDI does not delete a bitmap still selected into a DC.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace backends::win32
