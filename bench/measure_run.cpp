// A whole run of the credits window in a real window, measured: the program's own code on
// the run time, with an observer noting shows, ticks and presented frames. Prints the time
// to the first frame, the run's length against its nominal length, CPU while scrolling and
// after the end message, peak resident memory and the spread of the frame intervals.
//
// usage: credits_measure FOLDER [SECONDS]
//   FOLDER holds about.txt; needs a display. With SECONDS, a run longer than that is cut
//   there, and its pace is reported instead of its length (a 10,000-line scroll lasts 37 min).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "backends/sdl/sdl_driver.h"
#include "cpu_clock.h"
#include "credits_window/frm_vesk.h"
#include "forms/event_loop.h"
#include "forms/program.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kIdleSpan = std::chrono::seconds(3);

using bench::CpuSeconds;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The credits window with one timer more, which ends the run a while after the end message.
class MeasuredForm : public frmVesk {
 public:
  explicit MeasuredForm(std::filesystem::path folder) : frmVesk(std::move(folder)), stopper(*this) {
    stopper.OnTimer = [] { platform::End(); };
  }
  platform::Timer stopper;
};

class Measurement : public platform::LoopObserver {
 public:
  MeasuredForm* form = nullptr;
  Clock::time_point started = Clock::now(), shown, first_frame, ended;
  double cpu_at_show = 0, cpu_at_end = 0;
  std::vector<Clock::time_point> frames;
  bool scrolling = true;
  bool cut = false;
  int ticks = 0;
  Clock::duration limit = Clock::duration::max();

  void OnShown(Clock::time_point t) override {
    shown = t;
    cpu_at_show = CpuSeconds();
  }
  void OnPresented(Clock::time_point t) override {
    if (first_frame == Clock::time_point{}) first_frame = t;
    // Scroll frames: from the first tick that shows anything (the second) to the end. The
    // presents before it (the first frame, the expose that follows the window's mapping)
    // are not steps of the scroll.
    if (scrolling && ticks >= 2) frames.push_back(t);
  }
  void OnTick(Clock::time_point t) override {
    if (!scrolling) return;
    ++ticks;
    cut = t - shown >= limit;
    if (form->Timer1.Enabled() && !cut) return;
    form->Timer1.SetEnabled(false);
    scrolling = false;
    ended = t;
    cpu_at_end = CpuSeconds();
    form->stopper.SetInterval(int(std::chrono::milliseconds(kIdleSpan).count()));
    form->stopper.SetEnabled(true);
  }
};

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s FOLDER [SECONDS]\n", argv[0]);
    return 2;
  }
  Measurement m;
  if (argc == 3) m.limit = std::chrono::seconds(std::atoi(argv[2]));
  platform::SdlDriver driver;
  platform::EventLoop loop(driver, [&] {
    auto form = std::make_unique<MeasuredForm>(argv[1]);
    m.form = form.get();
    return form;
  });
  loop.SetObserver(&m);
  const int status = loop.Run();
  const double cpu_idle = CpuSeconds() - m.cpu_at_end;
  if (status != 0 || m.scrolling) return 1;

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const int height = m.form->PicHeight;
  const double nominal = (270.0 + height + 1) * 10.0;
  const double length = Ms(m.ended - m.shown);
  std::vector<double> intervals;
  for (std::size_t i = 1; i < m.frames.size(); ++i) intervals.push_back(Ms(m.frames[i] - m.frames[i - 1]));

  std::printf("canvas height            %d px (%d ticks)\n", height, m.ticks);
  std::printf("start to first frame     %.1f ms\n", Ms(m.first_frame - m.started));
  if (m.cut) {
    const double pace = m.ticks / (length / 1e3);
    std::printf("pace over the first %.0f s %.2f ticks a second, nominal 100 (%+.2f %%)\n", length / 1e3, pace,
                pace - 100);
  } else {
    std::printf("run length               %.0f ms, nominal %.0f ms (%+.2f %%)\n", length, nominal,
                (length / nominal - 1) * 100);
  }
  std::printf("frame interval           median %.2f ms, 99th percentile %.2f ms, max %.2f ms\n",
              Percentile(intervals, 0.5), Percentile(intervals, 0.99), Percentile(intervals, 1.0));
  std::printf("CPU while scrolling      %.2f %% of one core\n",
              (m.cpu_at_end - m.cpu_at_show) / (Ms(m.ended - m.shown) / 1e3) * 100);
  std::printf("CPU after the end        %.3f %% of one core (over %lld s)\n",
              cpu_idle / double(kIdleSpan.count()) * 100, static_cast<long long>(kIdleSpan.count()));
  std::printf("peak resident memory     %.1f MB\n", double(usage.ru_maxrss) / 1024.0);
  return 0;
}
