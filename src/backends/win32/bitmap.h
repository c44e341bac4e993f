// A 32-bit top-down DIB section selected into a memory DC: its bytes are our pixels' (ARGB,
// premultiplied where they have alpha), which GDI copies from and the system reads.
#pragma once

#include <windows.h>

#include "image/image.h"

namespace backends::win32 {

// Freed with its holder.
struct Bitmap {
  ::HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  image::Pixel* bits = nullptr;
  int width = 0;
  int height = 0;

  // Throws base::Failure when GDI cannot make it.
  Bitmap(int width, int height);
  ~Bitmap();
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
};

}  // namespace backends::win32
