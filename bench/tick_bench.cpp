// A scroll tick's cost: Timer1_Timer's block copy of the canvas into the window at every
// PicTop of a whole scroll, beside a plain memcpy of the same visible bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_support.h"
#include "forms/block_copy.h"

namespace {

// The whole scroll of the sample: PicTop from 270 down to -PicHeight, one copy each.
void BM_TickBlockCopy(benchmark::State& state) {
  LoadedCredits credits(SampleCredits());
  frmVesk& form = credits.Form();
  for (auto _ : state) {
    for (int top = form.PicTop; top >= -form.PicHeight; --top) {
      forms::BitBlt(form.hDC(), form.PicLeft, top, form.PicWidth, form.PicHeight, form.P1.hDC(), 0, 0, forms::SRCCOPY);
    }
  }
  state.counters["ticks"] = double(form.PicTop + form.PicHeight + 1);
}
BENCHMARK(BM_TickBlockCopy)->Unit(benchmark::kMicrosecond);

// The same rows of the same width between two plain buffers with the same pitches.
void BM_TickMemcpy(benchmark::State& state) {
  LoadedCredits credits(SampleCredits());
  frmVesk& form = credits.Form();
  const int window_width = form.Picture().Width(), window_height = form.Picture().Height();
  std::vector<image::Pixel> window(std::size_t(window_width) * window_height);
  std::vector<image::Pixel> canvas(std::size_t(form.PicWidth) * form.PicHeight, 0xFF123456);
  for (auto _ : state) {
    for (int top = form.PicTop; top >= -form.PicHeight; --top) {
      const int from = std::max(top, 0), to = std::min(top + form.PicHeight, window_height);
      for (int y = from; y < to; ++y) {
        std::memcpy(&window[std::size_t(y) * window_width], &canvas[std::size_t(y - top) * form.PicWidth],
                    std::size_t(form.PicWidth) * sizeof(image::Pixel));
      }
    }
    benchmark::DoNotOptimize(window.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TickMemcpy)->Unit(benchmark::kMicrosecond);

}  // namespace
