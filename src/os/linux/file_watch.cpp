/*
 * Watches one file for saves by putting an inotify watch on its folder. Make opens the
 * descriptors, adds the watch and starts a thread on Run, which sleeps in poll until the folder
 * changes or the stop eventfd is written. Run picks out the events that bear the file's name and
 * calls the callback on that same thread. Destroying the state wakes the thread, joins it, and
 * only then closes the descriptors it was using.
 */
#include "os/file_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <thread>

namespace os {

struct FileWatch::Watching {
  int inotify = -1;
  int stop = -1;  // an eventfd that ends the thread
  std::string name;
  std::function<void()> saved;
  std::thread thread;

  void Run() {
    // Aligned because events are read in place through a cast pointer.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      pollfd watched[2] = {{inotify, POLLIN, 0}, {stop, POLLIN, 0}};
      if (poll(watched, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (watched[1].revents != 0) return;
      bool ours = false;
      // The descriptor is non-blocking, so this drains what is queued and stops. A file created
      // and closed within one drain gives two events but one call of saved.
      for (;;) {
        const ssize_t got = read(inotify, buffer, sizeof buffer);
        if (got <= 0) break;
        for (ssize_t at = 0; at < got;) {
          const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
          if (event->len > 0 && name == event->name) ours = true;
          // The length includes the name's padding: "notes.txt" is padded to 16 bytes, so the next
          // event starts 16 + 16 = 32 bytes on.
          at += ssize_t(sizeof(inotify_event) + event->len);
        }
      }
      if (ours) saved();
    }
  }

  ~Watching() {
    if (thread.joinable()) {
      const std::uint64_t one = 1;
      if (write(stop, &one, sizeof one) < 0) {
      }
      // The thread must be gone before its descriptors close. As saved runs on that thread, it
      // must not destroy the watch itself.
      thread.join();
    }
    if (inotify >= 0) close(inotify);
    if (stop >= 0) close(stop);
  }
};

std::unique_ptr<FileWatch> FileWatch::Make(const std::filesystem::path& file, std::function<void()> saved) {
  auto watching = std::make_unique<Watching>();
  watching->inotify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  watching->stop = eventfd(0, EFD_CLOEXEC);
  if (watching->inotify < 0 || watching->stop < 0) return nullptr;
  std::error_code error;
  // Made absolute first, since a bare "notes.txt" has an empty parent path.
  const std::filesystem::path folder = std::filesystem::absolute(file, error).parent_path();
  // Saved in place (closed after writing), or another file renamed over it, or made anew.
  if (error || inotify_add_watch(watching->inotify, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE) < 0) {
    return nullptr;
  }
  watching->name = file.filename().string();
  watching->saved = std::move(saved);
  Watching* running = watching.get();
  // Started last, as Run reads name and saved without a lock. The bare pointer stays good when the
  // unique_ptr moves, because the object does not.
  watching->thread = std::thread([running] { running->Run(); });
  return std::unique_ptr<FileWatch>(new FileWatch(std::move(watching)));
}

FileWatch::FileWatch(std::unique_ptr<Watching> watching) : watching_(std::move(watching)) {}

FileWatch::~FileWatch() = default;

}  // namespace os
