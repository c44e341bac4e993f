// When each frame reached the screen, seen by another X client: it asks the server to tell
// it of every change to a window (XDamage) and notes the time each comes. The program's own
// clock would say when it sent a frame, which is not when the server shows it once ticks are
// sent ahead and held there.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace bench {

class ScreenWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // Watches `window` from now on; Watching() is false where the server cannot tell.
  explicit ScreenWatch(unsigned long window) {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) return;
    int error_base = 0;
    if (window == 0 || XDamageQueryExtension(display_, &event_base_, &error_base) == 0) return;
    damage_ = XDamageCreate(display_, window, XDamageReportNonEmpty);
    XSync(display_, False);  // watching before the caller goes on
    thread_ = std::thread([this] { Run(); });
  }
  ~ScreenWatch() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  ScreenWatch(const ScreenWatch&) = delete;
  ScreenWatch& operator=(const ScreenWatch&) = delete;

  bool Watching() const { return thread_.joinable(); }
  // CPU seconds the watcher has used, for the measurement to leave out of the program's.
  double CpuSeconds() {
    clockid_t clock{};
    timespec used{};
    if (!Watching() || pthread_getcpuclockid(thread_.native_handle(), &clock) != 0 || clock_gettime(clock, &used) != 0)
      return 0;
    return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
  }
  // The times the window changed, changes less than a millisecond apart taken as one (a tick's
  // copy may go as a few requests).
  std::vector<Clock::time_point> Frames() {
    std::lock_guard lock(mutex_);
    return frames_;
  }

 private:
  void Run() {
    pollfd fd{ConnectionNumber(display_), POLLIN, 0};
    while (!stop_) {
      if (XPending(display_) == 0) {
        poll(&fd, 1, 50);
        continue;
      }
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type != event_base_ + XDamageNotify) continue;
      const auto now = Clock::now();
      // Cleared, so that the next change tells again.
      XDamageSubtract(display_, damage_, None, None);
      XFlush(display_);
      std::lock_guard lock(mutex_);
      if (frames_.empty() || now - frames_.back() >= std::chrono::milliseconds(1)) frames_.push_back(now);
    }
  }

  Display* display_ = nullptr;
  int event_base_ = 0;
  Damage damage_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_ = false;
  std::mutex mutex_;
  std::vector<Clock::time_point> frames_;
};

}  // namespace bench
