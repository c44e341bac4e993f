// What a long credits line costs to measure and to render: each should grow linearly with
// the line's length.
#include <benchmark/benchmark.h>

#include "platform/font.h"

namespace {

const platform::FontRequest kCanvasFont{"Verdana", true, 12.0f};

void BM_TextWidth(benchmark::State& state) {
  const auto font = platform::Font::Open(kCanvasFont);
  // Two texts in turn, so that every call measures afresh.
  std::string texts[2] = {std::string(std::size_t(state.range(0)), 'H'), std::string(std::size_t(state.range(0)), 'H')};
  texts[1].back() = 'I';
  int turn = 0;
  for (auto _ : state) benchmark::DoNotOptimize(font->Width(texts[turn ^= 1]));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TextWidth)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_RenderVisiblePart(benchmark::State& state) {
  const auto font = platform::Font::Open(kCanvasFont);
  const std::string text(std::size_t(state.range(0)), 'H');
  const int pen_x = 216 - font->Width(text) / 2;
  for (auto _ : state) benchmark::DoNotOptimize(font->Render(text, pen_x, 433));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RenderVisiblePart)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
