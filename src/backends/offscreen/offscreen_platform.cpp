/*
 * Simulates time and input for an event loop: RunUntil sets a limit and steps the loop, and Wait
 * moves the clock. Wait hands out posted events first, then scripted ones that are due, and
 * otherwise runs the clock to the deadline or limit. Only the posted queue is locked, so
 * everything else belongs to the loop's thread.
 */
#include "backends/offscreen/offscreen_platform.h"

#include <algorithm>

#include "forms/form.h"

namespace backends {

OffscreenPlatform::OffscreenPlatform()
    : start_(Clock::time_point{} + std::chrono::hours(1)), now_(start_), limit_(start_) {}

forms::Presenter& OffscreenPlatform::Show(forms::Form& form) {
  sink_.Resize(form);
  shown_ = true;
  return sink_;
}

std::optional<forms::Screen> OffscreenPlatform::FillMonitor(bool fill) {
  if (!monitor_) return std::nullopt;
  screen_ = screen_.Filling(fill ? monitor_ : std::nullopt);
  return screen_;
}

std::vector<forms::Platform::Clock::duration> OffscreenPlatform::Holds() const {
  std::vector<Clock::duration> holds;
  for (const Clock::time_point due : sink_.Holds()) holds.push_back(due - start_);
  return holds;
}

void OffscreenPlatform::Script(Clock::duration after, forms::InputEvent event) {
  const Scripted entry{start_ + after, event};
  // Finds the place after entries of equal time, so events scripted for one moment arrive in the
  // order scripted.
  auto at = std::upper_bound(script_.begin(), script_.end(), entry.at,
                             [](Clock::time_point t, const Scripted& s) { return t < s.at; });
  script_.insert(at, entry);
}

void OffscreenPlatform::PostFromElsewhere(const forms::InputEvent& event) {
  const std::lock_guard lock(posted_lock_);
  posted_.push_back(event);
}

forms::InputEvent OffscreenPlatform::Wait(std::optional<Clock::time_point> deadline) {
  {
    const std::lock_guard lock(posted_lock_);
    if (!posted_.empty()) {
      const forms::InputEvent event = posted_.front();
      posted_.pop_front();
      return event;
    }
  }
  // With a deadline at 40 ms and the limit at 100, an event at 30 stops the clock at 30; without
  // one it reaches 40.
  const Clock::time_point until = deadline ? std::min(*deadline, limit_) : limit_;
  if (!script_.empty() && script_.front().at <= until) {
    // After a Stall the event may lie in the past; the clock must not run back to it.
    now_ = std::max(now_, script_.front().at);
    const forms::InputEvent event = script_.front().event;
    script_.pop_front();
    if (event.kind == forms::InputKind::kScreenChanged) screen_ = screen_.WithDotsPerInch(event.dots_per_inch);
    return event;
  }
  now_ = std::max(now_, until);
  return {};
}

void OffscreenPlatform::RunUntil(forms::EventLoop& loop, Clock::duration after) {
  limit_ = start_ + after;
  while (now_ < limit_ && loop.Step()) {
  }
  // Events scripted for the limit itself are still delivered.
  while (!script_.empty() && script_.front().at <= limit_ && loop.Step()) {
  }
}

}  // namespace backends
