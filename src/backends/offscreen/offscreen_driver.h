// A driver with no display: a manual clock, scripted input, and the presented window kept as
// pixels to read back. Tests load a form, step its ticks and look at what the user would see.
//
// The clock only moves when the loop waits: to the next scripted event or deadline, but
// never past the limit the test has set with RunUntil.
#pragma once

#include <deque>
#include <mutex>
#include <vector>

#include "forms/driver.h"
#include "forms/event_loop.h"
#include "image/image.h"

namespace platform {

class OffscreenDriver : public Driver {
 public:
  OffscreenDriver();

  Clock::time_point Now() override { return now_; }
  void Prepare(const std::function<void()>& alongside) override {
    if (alongside) alongside();
  }
  void Show(Form& form) override;
  InputEvent Wait(std::optional<Clock::time_point> deadline) override;
  void Present(Form& form, const Rect* changed) override;
  void ShowFailure(const std::string& message) override { failures_.push_back(message); }
  std::string ProgramName() const override { return "credits"; }
  Screen DisplayScreen() const override { return screen_; }
  std::optional<Point> WindowOrigin() const override { return origin_; }
  // Taken by the next Wait, at the clock's time then.
  void PostFromElsewhere(const InputEvent& event) override;
  // The desktop the form is built for: 96 dpi unless set.
  void SetScreen(const Screen& screen) { screen_ = screen; }
  Clock::duration TicksHandedOverAhead() override { return lead_; }
  void ShowNoEarlierThan(Clock::time_point due) override { holds_.push_back(due - start_); }

  void SetWindowOrigin(std::optional<Point> origin) { origin_ = origin; }
  // Lets ticks run up to `lead` ahead, as a display that holds them back until due would.
  void SetTicksHandedOverAhead(Clock::duration lead) { lead_ = lead; }
  // The times the loop asked what followed to be held until, past the clock's start.
  const std::vector<Clock::duration>& Holds() const { return holds_; }

  // Queues an input event for `after` past the clock's start.
  void Script(Clock::duration after, InputEvent event);
  // Steps `loop` until the clock reaches `after` past its start or the program ends.
  void RunUntil(EventLoop& loop, Clock::duration after);
  Clock::duration Elapsed() const { return now_ - start_; }
  // Moves the clock on without stepping the loop, as a stalled machine would.
  void Stall(Clock::duration duration) { now_ += duration; }

  bool Shown() const { return shown_; }
  int Presents() const { return presents_; }
  // The last presented window, frame included.
  const std::vector<Pixel>& Frame() const { return frame_; }
  Pixel FrameAt(int x, int y) const { return frame_[std::size_t(y) * frame_width_ + x]; }
  int FrameWidth() const { return frame_width_; }
  int FrameHeight() const { return frame_height_; }
  const std::vector<std::string>& Failures() const { return failures_; }

 private:
  Screen screen_;
  struct Scripted {
    Clock::time_point at;
    InputEvent event;
  };

  Clock::time_point start_;
  Clock::time_point now_;
  Clock::time_point limit_;
  std::deque<Scripted> script_;
  bool shown_ = false;
  int presents_ = 0;
  int frame_width_ = 0;
  int frame_height_ = 0;
  std::vector<Pixel> frame_;
  std::vector<std::string> failures_;
  Clock::duration lead_{};
  std::vector<Clock::duration> holds_;
  std::optional<Point> origin_;
  std::mutex posted_lock_;
  std::deque<InputEvent> posted_;
};

}  // namespace platform
