// The Windows program's pace in a real window (under Wine here): a whole run of a credits
// file, each tick's time taken as it runs, against the (270 + H + 1) x 10 ms it must last.
// Prints the run's length, its error, and the spread of the intervals between ticks.
//
//   wine win32_pace.exe FOLDER-WITH-about.txt
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "backends/win32/win32_platform.h"
#include "credits_window/frm_vesk.h"
#include "credits_window/layout.h"

namespace {

// Gathers the times the loop reports while it runs; main reads them only after its loop has ended.
class Clock : public forms::LoopObserver {
 public:
  void OnShown(forms::Platform::Clock::time_point at) override { shown = at; }
  // The time passed in is ignored: the clock is read again here, so the intervals run between the
  // moments this call is reached.
  void OnTick(forms::Platform::Clock::time_point) override { ticks.push_back(forms::Platform::Clock::now()); }
  void OnPresented(forms::Platform::Clock::time_point at) override {
    if (presents.size() < 4) presents.push_back(at);
  }
  forms::Platform::Clock::time_point shown;
  std::vector<forms::Platform::Clock::time_point> presents;
  std::vector<forms::Platform::Clock::time_point> ticks;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  backends::Win32Platform desktop("win32_pace");
  frmVesk* form = nullptr;
  forms::EventLoop loop(
      desktop,
      [&](const forms::Screen& screen) {
        auto made = std::make_unique<frmVesk>(argv[1], screen);
        // The loop is handed the window itself; form is only a plain pointer to it, good while
        // that window lives.
        form = made.get();
        return made;
      },
      credits_window::FontsUsed());
  Clock clock;
  loop.SetObserver(&clock);
  if (!loop.Start()) return 1;
  while (form->Timer1.Enabled() && loop.Step()) {
  }
  // PicTop runs from 270 down to -PicHeight with both ends counted: a PicHeight of 100 gives 371
  // ticks, due in 3710 ms.
  const int expected_ticks = 270 + form->PicHeight + 1;
  const auto& t = clock.ticks;
  // With fewer than two ticks there is no interval, and the mean would divide by zero and longest
  // would point at nothing.
  if (t.size() < 2) return 1;
  std::vector<double> intervals;
  for (std::size_t i = 1; i < t.size(); ++i) {
    intervals.push_back(std::chrono::duration<double, std::milli>(t[i] - t[i - 1]).count());
  }
  double mean = 0;
  for (double v : intervals) mean += v;
  mean /= double(intervals.size());
  double variance = 0;
  for (double v : intervals) variance += (v - mean) * (v - mean);
  // N ticks span only N - 1 intervals, so one 10 ms period is added: 371 ticks exactly on pace
  // span 3700 ms and count as 3710.
  const double length = std::chrono::duration<double, std::milli>(t.back() - t.front()).count() + 10.0;
  const double due = expected_ticks * 10.0;
  const auto longest = std::max_element(intervals.begin(), intervals.end());
  // Interval 0 lies between the first and second ticks, so the + 1 names the tick, counted from
  // one, that the longest gap follows.
  std::printf(
      "ticks %zu (due %d)  run %.1f ms (due %.1f ms, error %+.3f %%)  interval mean %.3f sd %.3f max %.2f ms "
      "(after tick %td)\n",
      t.size(), expected_ticks, length, due, 100.0 * (length - due) / due, mean,
      std::sqrt(variance / double(intervals.size())), *longest, longest - intervals.begin() + 1);
  auto ms = [&](forms::Platform::Clock::time_point at) {
    return std::chrono::duration<double, std::milli>(at - clock.shown).count();
  };
  int long_ones = 0;
  // The limit is one and a half periods, and a gap of exactly 15 ms is not counted.
  for (double v : intervals) long_ones += v > 15.0 ? 1 : 0;
  std::printf("intervals over 15 ms: %d; ", long_ones);
  std::printf("from the window's showing: presents at");
  for (const auto& at : clock.presents) std::printf(" %.1f", ms(at));
  std::printf(" ms; ticks at %.1f %.1f %.1f ms\n", ms(t[0]), ms(t[1]), ms(t[2]));
  return 0;
}
