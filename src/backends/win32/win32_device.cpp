#include "backends/win32/win32_device.h"

#include <algorithm>
#include <cstring>

#include "base/failure.h"
#include "forms/form.h"

namespace backends {

Win32Device::Win32Device(HWND client, forms::Form& form)
    : client_(client), form_(form), image_(form.WritablePicture().Width(), form.WritablePicture().Height()) {}

Win32Device::~Win32Device() = default;

// Last copy first: of each, only the rows that no later copy covers. A scroll's copies each
// cover the one before but for its bottom row, so catching up after n ticks is one whole copy
// and n - 1 rows. Copies of other columns than the last's are made whole, in order.
void Win32Device::CatchUp() {
  if (pending_.empty()) return;
  const PendingCopy& last = pending_.back();
  const bool same_columns = std::all_of(pending_.begin(), pending_.end(),
                                        [&](const PendingCopy& p) { return p.x == last.x && p.width == last.width; });
  if (!same_columns) {
    for (const PendingCopy& p : pending_)
      ::BitBlt(image_.dc, p.x, p.y, p.width, p.height, p.band->dc, p.source_x, p.source_y, SRCCOPY);
    pending_.clear();
    return;
  }
  std::vector<std::pair<int, int>> covered;  // rows [top, bottom) that later copies wrote, sorted, apart
  for (auto copy = pending_.rbegin(); copy != pending_.rend(); ++copy) {
    const int top = copy->y, bottom = copy->y + copy->height;
    int from = top;
    for (const auto& [covered_top, covered_bottom] : covered) {
      if (covered_bottom <= from) continue;
      if (covered_top >= bottom) break;
      if (covered_top > from) {
        ::BitBlt(image_.dc, copy->x, from, copy->width, covered_top - from, copy->band->dc, copy->source_x,
                 copy->source_y + (from - top), SRCCOPY);
      }
      from = std::max(from, covered_bottom);
    }
    if (from < bottom) {
      ::BitBlt(image_.dc, copy->x, from, copy->width, bottom - from, copy->band->dc, copy->source_x,
               copy->source_y + (from - top), SRCCOPY);
    }
    // This copy's rows join the covered ones (as a rule one span: the last copy's, grown).
    covered.emplace_back(top, bottom);
    std::sort(covered.begin(), covered.end());
    std::size_t kept = 0;
    for (std::size_t i = 1; i < covered.size(); ++i) {
      if (covered[i].first <= covered[kept].second) {
        covered[kept].second = std::max(covered[kept].second, covered[i].second);
      } else {
        covered[++kept] = covered[i];
      }
    }
    covered.resize(kept + 1);
  }
  pending_.clear();
}

void Win32Device::Copy(int x, int y, int width, int height, const image::Image& source, int source_x, int source_y) {
  // What the client drew before this copy reaches the window first, in the order it was done.
  SendClientDrawing();
  const image::BandSpan span = image::BandSpan::Of(source_y, source_y + height);
  bands_.Reserve(span);
  // The tick's copy: into the window's device context, taken for it and given back.
  ::HDC window = GetDC(client_);
  for (int row = source_y; row < source_y + height;) {
    const int index = row / image::kBandRows;
    const int rows = std::min((index + 1) * image::kBandRows, source_y + height) - row;
    const std::shared_ptr<const Bitmap>& band = bands_.For(source, index);
    const int to_y = y + (row - source_y);
    const int from_y = row - index * image::kBandRows;
    if (window != nullptr) ::BitBlt(window, x, to_y, width, rows, band->dc, source_x, from_y, SRCCOPY);
    pending_.push_back(PendingCopy{band, x, to_y, width, rows, source_x, from_y});
    row += rows;
  }
  if (window != nullptr) ReleaseDC(client_, window);
  if (pending_.size() > kMaxPending) CatchUp();
  bands_.MakeAhead(source, span);
}

std::shared_ptr<const Win32Device::Bitmap> Win32Device::MakeBand(const image::Image& source, int index) {
  auto band = std::make_shared<Bitmap>(source.Width(), image::kBandRows);
  const int top = index * image::kBandRows;
  const int rows = std::min(image::kBandRows, source.Height() - top);
  source.WillReadRows(top, top + rows);
  GdiFlush();
  for (int r = 0; r < rows; ++r) {
    std::memcpy(band->bits + std::size_t(r) * std::size_t(band->width), source.Row(top + r),
                std::size_t(source.Width()) * sizeof(image::Pixel));
  }
  return band;
}

void Win32Device::PullPixelsForDrawing(int x, int y, int width, int height) {
  image::Image& image = form_.WritablePicture();
  const image::Rect area = image::Rect{x, y, width, height}.ClippedTo(image.Width(), image.Height());
  if (area.Empty()) return;
  // What the window shows there, so that text blends over the pixels the user sees.
  SendClientDrawing();
  CatchUp();
  GdiFlush();
  for (int row = area.top; row < area.Bottom(); ++row) {
    std::memcpy(image.Row(row) + area.left, image_.bits + std::size_t(row) * std::size_t(image_.width) + area.left,
                std::size_t(area.width) * sizeof(image::Pixel));
  }
  drawn_ = drawn_.Union(area);
}

void Win32Device::SendClientDrawing() {
  if (drawn_.Empty()) return;
  const image::Image& image = form_.WritablePicture();
  const image::Rect area =
      drawn_.ClippedTo(std::min(image.Width(), image_.width), std::min(image.Height(), image_.height));
  drawn_ = image::Rect{};
  if (area.Empty()) return;
  CatchUp();  // the copies before it come first
  GdiFlush();
  for (int row = area.top; row < area.Bottom(); ++row) {
    std::memcpy(image_.bits + std::size_t(row) * std::size_t(image_.width) + area.left, image.Row(row) + area.left,
                std::size_t(area.width) * sizeof(image::Pixel));
  }
  if (::HDC window = GetDC(client_); window != nullptr) {
    ::BitBlt(window, area.left, area.top, area.width, area.height, image_.dc, area.left, area.top, SRCCOPY);
    ReleaseDC(client_, window);
  }
}

void Win32Device::Present(forms::Form&, const image::Rect* changed) {
  if (changed == nullptr) {
    const image::Image& image = form_.WritablePicture();
    drawn_ = image::Rect{0, 0, image.Width(), image.Height()};
  }
  SendClientDrawing();
}

void Win32Device::Paint(::HDC dc, const RECT& area) {
  CatchUp();
  ::BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, image_.dc, area.left, area.top,
           SRCCOPY);
}

}  // namespace backends
