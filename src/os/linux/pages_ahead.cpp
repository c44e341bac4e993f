#include "os/linux/pages_ahead.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace platform {

namespace {

// One thread for every request, started with the first. Its state is never destroyed, so a
// request still waiting when the program ends is simply dropped with it.
class Giver {
 public:
  static Giver& Only() {
    static Giver* const giver = new Giver();  // NOLINT: outlives every static destructor
    return *giver;
  }

  void Ask(std::uintptr_t from, std::uintptr_t to) {
    std::lock_guard lock(mutex_);
    if (given_up_) return;
    // A writer far behind its requests gains nothing from more of them.
    if (asked_.size() >= kMostWaiting) return;
    asked_.emplace_back(from, to);
    if (!started_) {
      started_ = true;
      std::thread([this] { Serve(); }).detach();
    }
    wake_.notify_one();
  }

 private:
  static constexpr std::size_t kMostWaiting = 16;

  void Serve() {
    for (;;) {
      std::pair<std::uintptr_t, std::uintptr_t> range;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return !asked_.empty(); });
        range = asked_.front();
        asked_.pop_front();
      }
      // Fails on a system older than the advice (Linux 5.14), where there is nothing to do;
      // on memory let go meanwhile, where there is nothing to do either.
      if (madvise(reinterpret_cast<void*>(range.first), range.second - range.first, MADV_POPULATE_WRITE) != 0 &&
          errno == EINVAL) {
        std::lock_guard lock(mutex_);
        given_up_ = true;
        asked_.clear();
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<std::uintptr_t, std::uintptr_t>> asked_;
  bool started_ = false;
  bool given_up_ = false;
};

}  // namespace

void PopulateAhead(void* from, std::size_t bytes) noexcept {
  static const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(from);
  const std::uintptr_t first = (start + page - 1) / page * page;
  const std::uintptr_t end = (start + bytes) / page * page;
  if (end <= first) return;
  try {
    Giver::Only().Ask(first, end);
  } catch (...) {
    // No thread or no room: the writer takes the faults itself, as without this.
  }
}

}  // namespace platform
