// SIGINT and SIGTERM, owned by the program rather than left to a library: blocked in every
// thread and read from a signalfd, so that a wait on the display can wait on them too and no
// quit is ever lost between two looks.
//
// Make one before any thread starts (threads inherit the blocked set). While a call that
// reads no events blocks (the failure box), ExitOnSignal lets a quit signal end the program
// at once with a status of the caller's choosing.
#pragma once

namespace platform {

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

 private:
  int fd_ = -1;
};

}  // namespace platform
