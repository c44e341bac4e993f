// What a long credits line costs to measure and to render: each should grow linearly with
// the line's length.
#include <benchmark/benchmark.h>

#include "text/font.h"

namespace {

const text::FontRequest kCanvasFont{"Verdana", true, 12.0f};

void BM_TextWidth(benchmark::State& state) {
  const auto font = text::Font::Open(kCanvasFont, 96);
  // Three texts in turn, more than the font keeps cut, so that every call measures afresh.
  std::string texts[3];
  for (int i = 0; i < 3; ++i) texts[i] = std::string(std::size_t(state.range(0)) - 1, 'H') + char('I' + i);
  int turn = 0;
  for (auto _ : state) benchmark::DoNotOptimize(font->Width(texts[turn = (turn + 1) % 3]));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TextWidth)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_RenderVisiblePart(benchmark::State& state) {
  const auto font = text::Font::Open(kCanvasFont, 96);
  const std::string text(std::size_t(state.range(0)), 'H');
  const std::int64_t pen_x = 216 - font->Width(text) / 2;
  for (auto _ : state) benchmark::DoNotOptimize(font->Render(text, pen_x, 433));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RenderVisiblePart)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

namespace {

// One credits line of 24 characters in a script, measured and rendered as Form_Load does it
// (its width, then its mask): a CJK or Arabic line should cost at most twice a Latin one.
void BM_LineByScript(benchmark::State& state, const char* line) {
  const auto font = text::Font::Open(kCanvasFont, 96);
  // Two texts in turn, so that every call lays out afresh.
  const std::string texts[2] = {std::string(line) + "1", std::string(line) + "2"};
  int turn = 0;
  for (auto _ : state) {
    const std::string& text = texts[turn ^= 1];
    const std::int64_t width = font->Width(text);
    benchmark::DoNotOptimize(font->Render(text, 216 - width / 2, 433));
  }
  state.counters["width_px"] = font->Width(texts[0]);
}
BENCHMARK_CAPTURE(BM_LineByScript, latin, "Credits line number twen")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LineByScript, cjk, "山田太郎やまだカタカナ王小明张伟李娜刘洋陈静杨")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LineByScript, cjk_as_wide_as_latin, "山田太郎やまだカタカナ王小")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LineByScript, arabic, "محمد أحمد علي حسن فاطمة ز")->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// A line of a million characters of one script, as loading and the first band meet it: its
// width measured afresh, then its visible part rendered. Under a second for any script.
void BM_MillionCharacterLine(benchmark::State& state, const char* unit) {
  const auto font = text::Font::Open(kCanvasFont, 96);
  std::string line;
  for (int characters = 0; characters < 1000000;) {
    line += unit;
    for (const char* c = unit; *c != '\0'; ++c) characters += (static_cast<unsigned char>(*c) & 0xC0) != 0x80;
  }
  // Three in turn, more than the font keeps cut.
  const std::string texts[3] = {line + "1", line + "2", line + "3"};
  int turn = 0;
  for (auto _ : state) {
    const std::string& text = texts[turn = (turn + 1) % 3];
    const std::int64_t width = font->Width(text);
    benchmark::DoNotOptimize(font->Render(text, 216 - width / 2, 433));
  }
  state.counters["bytes"] = double(texts[0].size());
  state.counters["width_px"] = double(font->Width(texts[0]));
}
BENCHMARK_CAPTURE(BM_MillionCharacterLine, latin, "H")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MillionCharacterLine, latin_words, "Ada Marsh, ")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MillionCharacterLine, arabic, "\xD9\x85")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MillionCharacterLine, devanagari, "\xE0\xA4\xA8")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MillionCharacterLine, cjk, "\xE5\xB1\xB1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MillionCharacterLine, emoji, "\xF0\x9F\x98\x80")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MillionCharacterLine, combining_marks, "\xCC\x81")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MillionCharacterLine, zero_width_space, "\xE2\x80\x8B")->Unit(benchmark::kMillisecond);

}  // namespace
