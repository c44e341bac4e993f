// Start-up: Form_Load for credits files of 66, 1,000, 10,000 and 100,000 lines, with the bytes the
// canvas holds afterwards. Time should grow linearly with the lines.
#include <benchmark/benchmark.h>

#include "bench_support.h"

namespace {

void BM_FormLoad(benchmark::State& state) {
  const int lines = int(state.range(0));
  testing_support::ScratchFolder folder;
  folder.WriteCredits(GeneratedCredits(lines));
  std::size_t canvas_bytes = 0;
  for (auto _ : state) {
    frmVesk form(folder.Path());
    form.Form_Load();
    canvas_bytes = form.P1.Picture().BytesHeld();
    benchmark::DoNotOptimize(form.PicHeight);
  }
  state.counters["canvas_MB"] = double(canvas_bytes) / 1e6;
  state.SetComplexityN(lines);
}
BENCHMARK(BM_FormLoad)->Arg(66)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The start-up bench's longest file: names in many scripts, some of them long.
void BM_FormLoadInternational(benchmark::State& state) {
  testing_support::ScratchFolder folder;
  folder.WriteCredits(InternationalCredits(int(state.range(0))));
  for (auto _ : state) {
    frmVesk form(folder.Path());
    form.Form_Load();
    benchmark::DoNotOptimize(form.PicHeight);
  }
}
BENCHMARK(BM_FormLoadInternational)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
