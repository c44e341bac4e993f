// SIGINT and SIGTERM, owned by the program rather than left to a library: blocked in every
// thread and read from a signalfd, so that a wait on the display can wait on them too and no
// quit is ever lost between two looks.
//
// Make one before any thread starts (threads inherit the blocked set). While a call that
// reads no events blocks (the failure box), ExitOnSignal lets a quit signal end the program
// at once with a status of the caller's choosing.
#pragma once

#include <functional>
#include <thread>

namespace os {

class QuitSignals {
 public:
  QuitSignals();
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

  // Readable while a quit signal is pending.
  int Fd() const { return fd_; }
  // Takes every pending quit signal; true if there was one.
  bool Take();
  // From now on a quit signal ends the program with `status`, without unwinding: there is
  // nothing left to save once a failure has been reported.
  void ExitOnSignal(int status);

  // Ends the process at once with `status`, from any thread: no destructor runs.
  [[noreturn]] static void ExitNow(int status);

 private:
  int fd_ = -1;
};

// A thread that waits for quit signals and calls `on_quit` for each that comes, while the
// thread that reads events is busy elsewhere or waits where signals cannot reach it (SDL's
// own wait, loading a long file).
class QuitWatcher {
 public:
  QuitWatcher(QuitSignals& signals, std::function<void()> on_quit);
  ~QuitWatcher();
  QuitWatcher(const QuitWatcher&) = delete;
  QuitWatcher& operator=(const QuitWatcher&) = delete;

 private:
  void Watch(QuitSignals& signals) const;

  int stop_ = -1;
  std::function<void()> on_quit_;
  std::thread thread_;
};

}  // namespace os
