// A platform with no display: a manual clock, scripted input, and a frame sink for its
// presenter, whose frames can be read back. Tests load a form, step its ticks and look at
// what the user would see.
//
// The clock only moves when the loop waits: to the next scripted event or deadline, but
// never past the limit the test has set with RunUntil.
#pragma once

#include <deque>
#include <filesystem>
#include <mutex>
#include <vector>

#include "backends/offscreen/frame_sink.h"
#include "forms/event_loop.h"
#include "forms/platform.h"
#include "image/image.h"

namespace backends {

class OffscreenPlatform : public forms::Platform {
 public:
  OffscreenPlatform();

  Clock::time_point Now() override { return now_; }
  void Open(const std::function<void()>& alongside) override {
    if (alongside) alongside();
  }
  forms::Screen DisplayScreen() const override { return screen_; }
  forms::Presenter& Show(forms::Form& form) override;
  forms::Presenter& ShowAgain(forms::Form& form) override { return Show(form); }
  forms::InputEvent Wait(std::optional<Clock::time_point> deadline) override;
  // Taken by the next Wait, at the clock's time then.
  void PostFromElsewhere(const forms::InputEvent& event) override;
  void ShowFailure(const std::string& message) override { failures_.push_back(message); }
  std::string ProgramName() const override { return "credits"; }
  // Empty unless set: the forms built here are given their folder by whoever builds them.
  std::filesystem::path ProgramFolder() const override { return program_folder_; }
  void SetProgramFolder(std::filesystem::path folder) { program_folder_ = std::move(folder); }
  std::optional<forms::Point> WindowOrigin() const override { return origin_; }
  // Fills the monitor set with SetMonitor, where one is.
  std::optional<forms::Screen> FillMonitor(bool fill) override;
  void HidePointer(bool hidden) override { pointer_hidden_ = hidden; }
  // Takes a file to watch only where a test says so (it then scripts kFileSaved itself): the
  // render watches nothing.
  bool WatchFile(const std::filesystem::path& file) override {
    if (!watches_files_) return false;
    watched_ = file;
    return true;
  }
  void SetWatchesFiles(bool watches) { watches_files_ = watches; }
  const std::filesystem::path& Watched() const { return watched_; }

  // The desktop the form is built for: 96 dpi unless set.
  void SetScreen(const forms::Screen& screen) { screen_ = screen; }
  void SetWindowOrigin(std::optional<forms::Point> origin) { origin_ = origin; }
  // The monitor a window may fill, in pixels; none unless set.
  void SetMonitor(std::optional<forms::Size> monitor) { monitor_ = monitor; }
  bool PointerHidden() const { return pointer_hidden_; }
  FrameSink& Sink() { return sink_; }
  const FrameSink& Sink() const { return sink_; }
  // Lets ticks run up to `lead` ahead, as a display that holds them back until due would.
  void SetTicksHandedOverAhead(Clock::duration lead) { sink_.SetLead(lead); }
  // The times the loop asked what followed to be held until, past the clock's start.
  std::vector<Clock::duration> Holds() const;

  // Queues an input event for `after` past the clock's start.
  void Script(Clock::duration after, forms::InputEvent event);
  // Steps `loop` until the clock reaches `after` past its start or the program ends.
  void RunUntil(forms::EventLoop& loop, Clock::duration after);
  Clock::duration Elapsed() const { return now_ - start_; }
  // Moves the clock on without stepping the loop, as a stalled machine would.
  void Stall(Clock::duration duration) { now_ += duration; }

  bool Shown() const { return shown_; }
  // What the sink holds: the number of presents, and the last presented window.
  int Presents() const { return sink_.Presents(); }
  const std::vector<image::Pixel>& Frame() const { return sink_.Frame(); }
  image::Pixel FrameAt(int x, int y) const { return sink_.At(x, y); }
  int FrameWidth() const { return sink_.Width(); }
  int FrameHeight() const { return sink_.Height(); }
  const std::vector<std::string>& Failures() const { return failures_; }

 private:
  forms::Screen screen_;
  struct Scripted {
    Clock::time_point at;
    forms::InputEvent event;
  };

  Clock::time_point start_;
  Clock::time_point now_;
  Clock::time_point limit_;
  std::deque<Scripted> script_;
  bool shown_ = false;
  FrameSink sink_;
  std::vector<std::string> failures_;
  std::optional<forms::Point> origin_;
  std::optional<forms::Size> monitor_;
  bool pointer_hidden_ = false;
  std::filesystem::path program_folder_;
  std::mutex posted_lock_;
  std::deque<forms::InputEvent> posted_;
  bool watches_files_ = false;
  std::filesystem::path watched_;
};

}  // namespace backends
