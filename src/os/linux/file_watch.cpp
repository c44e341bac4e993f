#include "os/linux/file_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace os {

std::unique_ptr<FileWatch> FileWatch::Make(const std::filesystem::path& file, std::function<void()> saved) {
  const int inotify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (inotify < 0) return nullptr;
  std::error_code error;
  std::filesystem::path folder = std::filesystem::absolute(file, error).parent_path();
  // Saved in place (closed after writing), or another file renamed over it, or made anew.
  if (error || inotify_add_watch(inotify, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE) < 0) {
    close(inotify);
    return nullptr;
  }
  const int stop = eventfd(0, EFD_CLOEXEC);
  if (stop < 0) {
    close(inotify);
    return nullptr;
  }
  return std::unique_ptr<FileWatch>(new FileWatch(inotify, stop, file.filename().string(), std::move(saved)));
}

FileWatch::FileWatch(int inotify, int stop, std::string name, std::function<void()> saved)
    : inotify_(inotify), stop_(stop), name_(std::move(name)), saved_(std::move(saved)) {
  thread_ = std::thread([this] { Run(); });
}

FileWatch::~FileWatch() {
  const std::uint64_t one = 1;
  if (write(stop_, &one, sizeof one) < 0) {
  }
  thread_.join();
  close(inotify_);
  close(stop_);
}

void FileWatch::Run() {
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    pollfd watched[2] = {{inotify_, POLLIN, 0}, {stop_, POLLIN, 0}};
    if (poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (watched[1].revents != 0) return;
    bool ours = false;
    for (;;) {
      const ssize_t got = read(inotify_, buffer, sizeof buffer);
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && name_ == event->name) ours = true;
        at += ssize_t(sizeof(inotify_event) + event->len);
      }
    }
    if (ours) saved_();
  }
}

}  // namespace os
