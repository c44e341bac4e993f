// Start-up: Form_Load for credits files of 66, 1,000, 10,000 and 100,000 lines, with the bytes the
// canvas holds afterwards. Time should grow linearly with the lines.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_support.h"

namespace {

// Form_Load of `credits` for each iteration, with what the canvas holds after it.
void LoadEachTime(benchmark::State& state, const std::string& credits) {
  testing_support::ScratchFolder folder;
  folder.WriteCredits(credits);
  std::size_t canvas_bytes = 0;
  for (auto _ : state) {
    frmVesk form(folder.Path());
    form.Form_Load();
    canvas_bytes = form.P1.Picture().BytesHeld();
    benchmark::DoNotOptimize(form.PicHeight);
  }
  state.counters["canvas_MB"] = double(canvas_bytes) / 1e6;
}

void BM_FormLoad(benchmark::State& state) {
  const int lines = int(state.range(0));
  LoadEachTime(state, GeneratedCredits(lines));
  state.SetComplexityN(lines);
}
BENCHMARK(BM_FormLoad)
    ->Arg(66)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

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

// A change of resolution: the window built anew at 192 dpi from the one loaded at 96, its
// lines taken from the canvas's drawing record (the file is not read again), against a load.
void BM_FormReloadAtTwiceTheResolution(benchmark::State& state) {
  testing_support::ScratchFolder folder;
  folder.WriteCredits(GeneratedCredits(int(state.range(0))));
  frmVesk before(folder.Path());
  before.Form_Load();
  for (auto _ : state) {
    frmVesk form(folder.Path(), forms::Screen(192));
    form.Form_Reload(before);
    benchmark::DoNotOptimize(form.PicHeight);
  }
}
BENCHMARK(BM_FormReloadAtTwiceTheResolution)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// What `credits --check` is held to: the window's load of the same file, then each of its
// lines laid out once in the canvas's font (its width measured), which the window itself does
// only as the lines come into view.
void BM_FormLoadAndLayOutEveryLine(benchmark::State& state, bool international) {
  const int lines = int(state.range(0));
  testing_support::ScratchFolder folder;
  const std::string text = international ? InternationalCredits(lines) : GeneratedCredits(lines);
  folder.WriteCredits(text);
  std::vector<std::string> each;
  for (std::size_t at = text.find('\n') + 1; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    each.push_back(text.substr(at, end - at - (end > at && text[end - 1] == '\r' ? 1 : 0)));
    at = end + 1;
  }
  for (auto _ : state) {
    frmVesk form(folder.Path());
    form.Form_Load();
    for (const std::string& line : each) benchmark::DoNotOptimize(form.P1.CurrentFont().Width(line));
  }
}
BENCHMARK_CAPTURE(BM_FormLoadAndLayOutEveryLine, latin, false)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FormLoadAndLayOutEveryLine, international, true)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// Separators, blank lines and repeated headings, which real credits files have: each costs
// the canvas what a distinct line costs (compare canvas_MB with BM_FormLoad's).
void BM_FormLoadRepeated(benchmark::State& state) {
  const int lines = int(state.range(0));
  const bool alternating = state.range(1) != 0;
  std::string text = std::to_string(lines) + "\r\n";
  for (int i = 0; i < lines; ++i) text += alternating ? (i % 2 == 0 ? "Thanks\r\n" : "\r\n") : "-----\r\n";
  LoadEachTime(state, text);
}
BENCHMARK(BM_FormLoadRepeated)
    ->Args({2000, 0})
    ->Args({10000, 1})
    ->Args({1000000, 0})
    ->ArgNames({"lines", "alternating"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
