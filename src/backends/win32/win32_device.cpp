#include "backends/win32/win32_device.h"

#include <algorithm>
#include <cstring>

#include "base/failure.h"
#include "forms/form.h"

namespace platform {

Win32Device::Bitmap Win32Device::MakeBitmap(int width, int height) {
  Bitmap made;
  made.width = std::max(width, 1);
  made.height = std::max(height, 1);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = made.width;
  info.bmiHeader.biHeight = -made.height;  // top down, like an Image
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  made.dc = CreateCompatibleDC(nullptr);
  made.bitmap = made.dc != nullptr ? CreateDIBSection(made.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  if (made.bitmap == nullptr) {
    const DWORD error = GetLastError();
    if (made.dc != nullptr) DeleteDC(made.dc);
    throw Failure("cannot make a " + std::to_string(made.width) + " x " + std::to_string(made.height) +
                  " bitmap for the window (GDI error " + std::to_string(error) + ")");
  }
  made.old = SelectObject(made.dc, made.bitmap);
  made.bits = static_cast<Pixel*>(bits);
  return made;
}

void Win32Device::FreeBitmap(Bitmap& bitmap) {
  if (bitmap.dc == nullptr) return;
  SelectObject(bitmap.dc, bitmap.old);
  DeleteObject(bitmap.bitmap);
  DeleteDC(bitmap.dc);
  bitmap = Bitmap{};
}

Win32Device::Win32Device(HWND client, Form& form) : client_(client), form_(form) {
  const Image& image = *form_.hDC();
  image_ = MakeBitmap(image.Width(), image.Height());
}

Win32Device::~Win32Device() {
  for (Band& band : bands_) FreeBitmap(band.bitmap);
  FreeBitmap(image_);
}

void Win32Device::Copy(int x, int y, int width, int height, const Image& source, int source_x, int source_y) {
  // What the client drew before this copy reaches the window first, in the order it was done.
  SendClientDrawing();
  const BandSpan span = BandSpan::Of(source_y, source_y + height);
  room_ = std::max(room_, span.Room());
  // The tick's copy: into the window's device context, taken for it and given back.
  ::HDC window = GetDC(client_);
  for (int row = source_y; row < source_y + height;) {
    const int index = row / kBandRows;
    const int rows = std::min((index + 1) * kBandRows, source_y + height) - row;
    const Band& band = BandFor(source, index);
    const int to_y = y + (row - source_y);
    const int from_y = row - index * kBandRows;
    if (window != nullptr) ::BitBlt(window, x, to_y, width, rows, band.bitmap.dc, source_x, from_y, SRCCOPY);
    ::BitBlt(image_.dc, x, to_y, width, rows, band.bitmap.dc, source_x, from_y, SRCCOPY);
    row += rows;
  }
  if (window != nullptr) ReleaseDC(client_, window);
  if (const int ahead = span.Ahead(source.Height()); ahead >= 0) BandFor(source, ahead);
}

const Win32Device::Band& Win32Device::BandFor(const Image& source, int index) {
  ++uses_;
  for (Band& band : bands_) {
    if (band.source == &source && band.index == index && band.version == source.Version()) {
      band.last_use = uses_;
      return band;
    }
  }
  // Bands of a source that has changed since, and the one read longest ago, go.
  std::erase_if(bands_, [&](Band& band) {
    const bool stale = band.source == &source && band.version != source.Version();
    if (stale) FreeBitmap(band.bitmap);
    return stale;
  });
  while (bands_.size() >= room_) {
    auto oldest = std::min_element(bands_.begin(), bands_.end(),
                                   [](const Band& a, const Band& b) { return a.last_use < b.last_use; });
    FreeBitmap(oldest->bitmap);
    bands_.erase(oldest);
  }
  Band band;
  band.source = &source;
  band.version = source.Version();
  band.index = index;
  band.last_use = uses_;
  band.bitmap = MakeBitmap(source.Width(), kBandRows);
  const int top = index * kBandRows;
  const int rows = std::min(kBandRows, source.Height() - top);
  source.Reserve(top, top + rows);
  GdiFlush();
  for (int r = 0; r < rows; ++r) {
    std::memcpy(band.bitmap.bits + std::size_t(r) * std::size_t(band.bitmap.width), source.Row(top + r),
                std::size_t(source.Width()) * sizeof(Pixel));
  }
  bands_.push_back(band);
  return bands_.back();
}

void Win32Device::PrepareDrawing(int x, int y, int width, int height) {
  Image& image = *form_.hDC();
  const Rect area = Rect{x, y, width, height}.ClippedTo(image.Width(), image.Height());
  if (area.Empty()) return;
  // What the window shows there, so that text blends over the pixels the user sees.
  SendClientDrawing();
  GdiFlush();
  for (int row = area.top; row < area.Bottom(); ++row) {
    std::memcpy(image.Row(row) + area.left, image_.bits + std::size_t(row) * std::size_t(image_.width) + area.left,
                std::size_t(area.width) * sizeof(Pixel));
  }
  drawn_ = drawn_.Union(area);
}

void Win32Device::SendClientDrawing() {
  if (drawn_.Empty()) return;
  const Image& image = *form_.hDC();
  const Rect area = drawn_.ClippedTo(std::min(image.Width(), image_.width), std::min(image.Height(), image_.height));
  drawn_ = Rect{};
  if (area.Empty()) return;
  GdiFlush();
  for (int row = area.top; row < area.Bottom(); ++row) {
    std::memcpy(image_.bits + std::size_t(row) * std::size_t(image_.width) + area.left, image.Row(row) + area.left,
                std::size_t(area.width) * sizeof(Pixel));
  }
  if (::HDC window = GetDC(client_); window != nullptr) {
    ::BitBlt(window, area.left, area.top, area.width, area.height, image_.dc, area.left, area.top, SRCCOPY);
    ReleaseDC(client_, window);
  }
}

void Win32Device::Present(const Rect* changed) {
  if (changed == nullptr) {
    const Image& image = *form_.hDC();
    drawn_ = Rect{0, 0, image.Width(), image.Height()};
  }
  SendClientDrawing();
}

void Win32Device::Paint(::HDC dc, const RECT& area) const {
  ::BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, image_.dc, area.left, area.top,
           SRCCOPY);
}

Pixel Win32Device::ShownAt(int x, int y) const {
  GdiFlush();
  return image_.bits[std::size_t(y) * std::size_t(image_.width) + std::size_t(x)] | 0xFF000000u;
}

}  // namespace platform
