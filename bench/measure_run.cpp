// A whole run of the credits window in a real window, measured: the program's own code on
// the run time, with an observer noting shows, ticks and presented frames, and on X11 a
// watcher noting when each frame reached the screen. Prints the time to the first frame, the
// run's length against its nominal length, CPU while scrolling and after the end message,
// peak resident memory and the spread of the frame intervals (on the screen where it can be
// watched, else as presented).
//
// usage: credits_measure [--unwatched] FOLDER [SECONDS]
//   --unwatched: no watcher, whose own requests and events would count in the X server's CPU.
//   FOLDER holds about.txt; needs a display. With SECONDS, a run longer than that is cut
//   there, and its pace is reported instead of its length (a 10,000-line scroll lasts 37 min).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "backends/sdl/sdl_platform.h"
#include "cpu_clock.h"
#include "credits_window/frm_vesk.h"
#include "forms/event_loop.h"
#include "forms/program.h"
#include "screen_watch.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kIdleSpan = std::chrono::seconds(3);

// CPU seconds this process has used, but for a screen watcher's.
double CpuSeconds(bench::ScreenWatch* watch) { return bench::CpuSeconds() - (watch ? watch->CpuSeconds() : 0); }

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The credits window with one timer more, which ends the run a while after the end message.
class MeasuredForm : public frmVesk {
 public:
  MeasuredForm(std::filesystem::path folder, const forms::Screen& screen)
      : frmVesk(std::move(folder), screen), stopper(*this) {
    stopper.OnTimer = [] { forms::End(); };
  }
  forms::Timer stopper;
};

class Measurement : public forms::LoopObserver {
 public:
  Measurement(backends::SdlPlatform& desktop, bool watched) : desktop_(desktop), watched_(watched) {}
  MeasuredForm* form = nullptr;
  std::unique_ptr<bench::ScreenWatch> watch;
  Clock::time_point started = Clock::now(), shown, first_frame, ended;
  Clock::duration watch_setup{};
  double cpu_at_show = 0, cpu_at_end = 0;
  std::vector<Clock::time_point> frames;
  bool scrolling = true;
  bool cut = false;
  int ticks = 0;
  Clock::duration limit = Clock::duration::max();

  void OnShown(Clock::time_point t) override {
    // Set up before the first frame, so as to see it; the time that takes is not the program's.
    const auto watch_from = Clock::now();
    if (watched_) watch = std::make_unique<bench::ScreenWatch>(desktop_.X11Window());
    watch_setup = Clock::now() - watch_from;
    shown = t;
    cpu_at_show = CpuSeconds(watch.get());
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
    cpu_at_end = CpuSeconds(watch.get());
    form->stopper.SetInterval(int(std::chrono::milliseconds(kIdleSpan).count()));
    form->stopper.SetEnabled(true);
  }

  // The scroll's frames as the screen showed them, from the second tick's to the end: the
  // first frame and the expose that follows the window's mapping are not steps of the scroll.
  // Off X11, as presented.
  std::vector<Clock::time_point> ScrollFrames() const {
    if (watch == nullptr || !watch->Watching()) return frames;
    std::vector<Clock::time_point> shown_frames;
    const auto from = shown + std::chrono::microseconds(19'500);
    const auto to = ended + std::chrono::milliseconds(20);  // the last tick, however late
    for (const Clock::time_point t : watch->Frames()) {
      if (t >= from && t <= to) shown_frames.push_back(t);
    }
    return shown_frames;
  }

 private:
  backends::SdlPlatform& desktop_;
  bool watched_;
};

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
  const bool watched = argc < 2 || std::string_view(argv[1]) != "--unwatched";
  if (!watched) {
    --argc;
    ++argv;
  }
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s [--unwatched] FOLDER [SECONDS]\n", argv[0]);
    return 2;
  }
  backends::SdlPlatform desktop("credits");
  Measurement m(desktop, watched);
  if (argc == 3) m.limit = std::chrono::seconds(std::atoi(argv[2]));
  forms::EventLoop loop(desktop, [&](const forms::Screen& screen) {
    auto form = std::make_unique<MeasuredForm>(argv[1], screen);
    m.form = form.get();
    return form;
  });
  loop.SetObserver(&m);
  const int status = loop.Run();
  const double cpu_idle = CpuSeconds(m.watch.get()) - m.cpu_at_end;
  if (status != 0 || m.scrolling) return 1;

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const int height = m.form->PicHeight;
  const double nominal = (270.0 + height + 1) * 10.0;
  const std::vector<Clock::time_point> frames = m.ScrollFrames();
  // To the last tick's frame: on the screen where that is watched.
  const double length = Ms((frames.empty() ? m.ended : frames.back()) - m.shown);
  std::vector<double> intervals;
  for (std::size_t i = 1; i < frames.size(); ++i) intervals.push_back(Ms(frames[i] - frames[i - 1]));

  std::printf("canvas height            %d px (%d ticks)\n", height, m.ticks);
  std::printf("start to first frame     %.1f ms\n", Ms(m.first_frame - m.started - m.watch_setup));
  if (m.cut) {
    // Frames a second between the first scroll frame and the last, as they were seen.
    const double pace = frames.size() < 2 ? 0 : double(frames.size() - 1) / (Ms(frames.back() - frames.front()) / 1e3);
    std::printf("pace over the first %.0f s %.2f ticks a second, nominal 100 (%+.2f %%)\n", length / 1e3, pace,
                pace - 100);
  } else {
    std::printf("run length               %.0f ms, nominal %.0f ms (%+.2f %%)\n", length, nominal,
                (length / nominal - 1) * 100);
  }
  std::printf("frames seen on           %s\n", m.watch != nullptr && m.watch->Watching() ? "the screen" : "presents");
  std::printf("frame interval           median %.2f ms, 99th percentile %.2f ms, max %.2f ms\n",
              Percentile(intervals, 0.5), Percentile(intervals, 0.99), Percentile(intervals, 1.0));
  std::printf("CPU while scrolling      %.2f %% of one core\n",
              (m.cpu_at_end - m.cpu_at_show) / (Ms(m.ended - m.shown) / 1e3) * 100);
  std::printf("CPU after the end        %.3f %% of one core (over %lld s)\n",
              cpu_idle / double(kIdleSpan.count()) * 100, static_cast<long long>(kIdleSpan.count()));
  std::printf("peak resident memory     %.1f MB\n", double(usage.ru_maxrss) / 1024.0);
  return 0;
}
