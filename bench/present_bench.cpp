// Presenting one frame of the window on the SDL platform: composing it into the window surface
// and handing it to the display. Needs a display (the measure script starts an Xvfb).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "backends/sdl/sdl_platform.h"
#include "bench_support.h"

namespace {

void BM_PresentFrame(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no DISPLAY: run it under Xvfb (bench/measure.sh does)");
    return;
  }
  LoadedCredits credits(SampleCredits());
  backends::SdlPlatform desktop("credits");
  desktop.Open({});
  forms::Presenter& presenter = desktop.Show(credits.Form());
  for (auto _ : state) presenter.Present(credits.Form(), nullptr);
}
BENCHMARK(BM_PresentFrame)->Unit(benchmark::kMicrosecond);

// What a tick costs on screen mid-scroll: Timer1_Timer's copy, then presenting what changed.
void BM_TickAndPresent(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no DISPLAY: run it under Xvfb (bench/measure.sh does)");
    return;
  }
  LoadedCredits credits(SampleCredits());
  frmVesk& form = credits.Form();
  backends::SdlPlatform desktop("credits");
  desktop.Open({});
  forms::Presenter& presenter = desktop.Show(form);
  presenter.Present(form, nullptr);
  for (auto _ : state) {
    form.PicTop = 0;  // the canvas covers the window: the dearest tick
    form.Timer1_Timer();
    const image::Rect changed = form.WritablePicture().TakeChanged();
    presenter.Present(form, &changed);
  }
}
BENCHMARK(BM_TickAndPresent)->Unit(benchmark::kMicrosecond);

}  // namespace
