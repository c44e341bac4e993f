// Sleeping on file descriptors until one has something or a deadline comes, to the
// microsecond, and a wake-up that any thread can give such a sleep.
#pragma once

#include <chrono>
#include <optional>
#include <span>

namespace os {

// Readable from the first Give until Take; any number of Gives before a Take wake once.
class Wakeup {
 public:
  Wakeup();
  ~Wakeup();
  Wakeup(const Wakeup&) = delete;
  Wakeup& operator=(const Wakeup&) = delete;

  int Fd() const { return fd_; }
  // Safe from any thread.
  void Give() const;
  void Take() const;

 private:
  int fd_ = -1;
};

struct Watched {
  int fd = -1;
  bool readable = false;  // set by WaitForAny, never cleared by it
  bool hung_up = false;   // the other end closed it, or it failed
};

// Sleeps until one of `watched` is readable or hung up, or `deadline` has passed (none: no
// end). Returns whether any was.
bool WaitForAny(std::span<Watched> watched, std::optional<std::chrono::steady_clock::time_point> deadline);

}  // namespace os
