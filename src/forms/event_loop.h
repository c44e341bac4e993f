// The run time's one event loop: builds the form, runs its load procedure before the window
// shows, then dispatches ticks and clicks on this one thread and presents the window after
// each change, until the program ends.
//
// Ticks follow absolute deadlines: the k-th tick of a timer is due k intervals after it was
// started, so the pace never drifts. A late tick runs at once, but after a stall of more than
// a few intervals the schedule restarts from now rather than racing to catch up. The loop asks
// the presenter what it can do, never which it is:
// - where it shows a frame no earlier than a given time (a lead), the loop wakes a fifth of
//   that lead before the next tick and runs every tick due within the lead at once: what the
//   user sees keeps the pace, and the program wakes a fraction as often;
// - where its frames are paced by the display, ticks that fall due while a frame is awaited
//   wait for it (by at most kFrameGrace) and go together: the program wakes once a frame,
//   and shows the same frames as a present a tick would.
//
// A Failure thrown by any procedure ends the program here: the message goes to standard
// error and to the platform's failure report, and the exit status is 1.
#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "forms/accessibility_bridge.h"
#include "forms/form.h"
#include "forms/platform.h"

namespace forms {

// Told of what the loop does, for measurements; the program itself reports nothing.
class LoopObserver {
 public:
  virtual ~LoopObserver() = default;
  virtual void OnShown(Platform::Clock::time_point) {}
  // After the tick's procedure has run; the time is the one it was due at, which is when
  // what it drew shows (a tick that runs late shows at once: then it is when it began).
  virtual void OnTick(Platform::Clock::time_point) {}
  virtual void OnPresented(Platform::Clock::time_point) {}
};

class EventLoop {
 public:
  // Builds the form for the platform's screen.
  using FormFactory = std::function<std::unique_ptr<Form>(const Screen& screen)>;
  static constexpr int kMaxLateTicks = 4;
  // How long past its due time a tick waits for a frame the display paces: beyond a frame at
  // any common refresh, and short of the late ticks after which the schedule restarts (at
  // the 10 ms tick). A window that is not repainted (hidden) goes on at this lag.
  static constexpr std::chrono::milliseconds kFrameGrace{30};
  static_assert(kFrameGrace < kMaxLateTicks * std::chrono::milliseconds(10));

  // `fonts_ahead`: the fonts the form will ask for, opened and laid out ahead of need: while
  // the display opens, or, where the form is loaded meanwhile, once the window shows.
  EventLoop(Platform& platform, FormFactory make_form, std::vector<text::FontRequest> fonts_ahead = {});
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // Builds and loads the form and shows its window; false when the program has ended.
  bool Start();
  // Handles one input event or due tick; false once the program has ended.
  bool Step();
  // Start, then Step until the end. Returns the exit status.
  int Run();

  bool Ended() const { return ended_; }
  // The form the window shows now: one built anew, or read anew from its file, takes over.
  Form* Shown() const { return form_.get(); }
  int ExitStatus() const { return exit_status_; }
  void SetObserver(LoopObserver* observer) { observer_ = observer; }
  // Told what the window shows, once it shows; before Start.
  void SetAccessibilityBridge(AccessibilityBridge* bridge) { bridge_ = bridge; }

 private:
  template <typename Action>
  void Guard(Action&& action);
  std::string OutOfMemory() const;
  // Gives every timer started or changed since the last look its next tick, and returns when
  // the loop should wake next.
  std::optional<Platform::Clock::time_point> ScheduleTimers();
  void Handle(const InputEvent& event);
  void RunDueTimers();
  void KeyDown(KeyName key, bool repeat);
  void Click(CommandButton& button);
  void PresentIfChanged(bool force);
  std::unique_ptr<Form> MakeForm(const Screen& screen);
  void Rebuild(const Screen& screen);
  void Reread();
  void TakeOver(std::unique_ptr<Form> next);
  void FollowWindowWishes();

  Platform& platform_;
  Presenter* presenter_ = nullptr;  // once the window shows
  FormFactory make_form_;
  std::vector<text::FontRequest> fonts_ahead_;
  std::unique_ptr<Form> form_;
  Screen built_for_;  // the platform's screen the form was built for
  bool pointer_hidden_ = false;
  LoopObserver* observer_ = nullptr;
  AccessibilityBridge* bridge_ = nullptr;  // while someone listens
  // When each timer's next tick is due, and which of its settings that counts from.
  struct Schedule {
    Platform::Clock::time_point due;
    std::uint64_t settings_seen = ~std::uint64_t{0};
  };
  std::unordered_map<const Timer*, Schedule> schedules_;
  CommandButton* captured_ = nullptr;     // the button the mouse went down on
  CommandButton* key_pressed_ = nullptr;  // the button Space went down on
  std::uint64_t presented_version_ = ~std::uint64_t{0};
  bool presented_pressed_ = false;
  std::vector<bool> presented_visible_;  // each button's
  bool ended_ = false;
  int exit_status_ = 0;
  // What the loop is doing, for a report that has nothing else to say (out of memory).
  const char* doing_ = "starting";
};

}  // namespace forms
