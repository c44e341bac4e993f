/*
 * Lets a thread sleep on several descriptors at once, with an eventfd as the one that other
 * threads can make readable. WaitForAny only reports readiness; the caller must Take a wake-up, or
 * the next wait returns at once.
 */
#include "os/linux/wakeup.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "base/failure.h"

namespace os {

Wakeup::Wakeup() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (fd_ < 0) throw base::Failure("cannot make a wake-up for the window's events");
}

Wakeup::~Wakeup() { close(fd_); }

void Wakeup::Give() const {
  const std::uint64_t one = 1;
  (void)!write(fd_, &one, sizeof one);
}

// One read returns the whole count and sets it to zero: three Gives leave 3, and a single Take
// clears them. With nothing given, the non-blocking read returns at once.
void Wakeup::Take() const {
  std::uint64_t count = 0;
  (void)!read(fd_, &count, sizeof count);
}

bool WaitForAny(std::span<Watched> watched, std::optional<std::chrono::steady_clock::time_point> deadline) {
  // A wait a tick: no allocation for it.
  constexpr std::size_t kMost = 8;
  if (watched.size() > kMost) throw base::Failure("too many connections to wait on");
  pollfd fds[kMost];
  for (std::size_t i = 0; i < watched.size(); ++i) fds[i] = {watched[i].fd, POLLIN, 0};
  timespec timeout{};
  if (deadline) {
    // A deadline already past becomes a zero timeout, so the descriptors are still looked at once.
    const auto left =
        std::max(*deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero());
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    // 2.5 s left is 2500000000 ns, split into 2 s and 500000000 ns.
    timeout = timespec{time_t(ns / 1000000000), long(ns % 1000000000)};
  }
  const int ready = ppoll(fds, watched.size(), deadline ? &timeout : nullptr, nullptr);
  for (std::size_t i = 0; i < watched.size(); ++i) {
    watched[i].readable = watched[i].readable || (fds[i].revents & POLLIN) != 0;
    watched[i].hung_up = watched[i].hung_up || (fds[i].revents & (POLLHUP | POLLERR)) != 0;
  }
  return ready > 0;
}

}  // namespace os
