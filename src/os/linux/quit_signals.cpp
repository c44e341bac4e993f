/*
 * Turns SIGINT and SIGTERM into a descriptor that can be polled. QuitSignals blocks both and opens
 * a signalfd on them, Take drains it, and ExitOnSignal changes over to a handler that ends the
 * process. QuitWatcher polls that descriptor on its own thread, beside an eventfd that its
 * destructor writes to stop it. The watcher's thread uses the QuitSignals by reference, so that
 * object must outlive it.
 */
#include "os/linux/quit_signals.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "base/failure.h"

namespace os {

namespace {

sigset_t QuitSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

volatile sig_atomic_t exit_status = 1;

// _exit may be called in a signal handler; exit may not, as it runs destructors and atexit
// functions.
void ExitOnHandler(int) { _exit(exit_status); }

}  // namespace

QuitSignals::QuitSignals() {
  const sigset_t set = QuitSet();
  // Blocked before the signalfd is read: an unblocked signal would take its usual action instead
  // of waiting there.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd_ < 0) throw base::Failure(std::string("cannot listen for quit signals: ") + std::strerror(errno));
}

QuitSignals::~QuitSignals() {
  if (fd_ >= 0) close(fd_);
}

bool QuitSignals::Take() {
  bool any = false;
  signalfd_siginfo info;
  while (read(fd_, &info, sizeof info) == ssize_t(sizeof info)) any = true;
  return any;
}

void QuitSignals::ExitOnSignal(int status) {
  exit_status = status;
  struct sigaction action {};
  action.sa_handler = ExitOnHandler;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM}) {
    // One the program was started with ignored (a background job's SIGINT) stays ignored.
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
  // A signal that came before is still pending, and ends the program as soon as it is let in.
  const sigset_t set = QuitSet();
  // Comes after the handlers are installed, or a pending signal would meet the default action and
  // lose the chosen status.
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void QuitSignals::ExitNow(int status) { _exit(status); }

QuitWatcher::QuitWatcher(QuitSignals& signals, std::function<void()> on_quit)
    : stop_(eventfd(0, EFD_CLOEXEC)), on_quit_(std::move(on_quit)) {
  if (stop_ < 0) throw base::Failure(std::string("cannot listen for quit signals: ") + std::strerror(errno));
  // Started in the body, once stop_ and on_quit_ are set, since Watch uses both.
  thread_ = std::thread([this, &signals] { Watch(signals); });
}

QuitWatcher::~QuitWatcher() {
  const std::uint64_t one = 1;
  (void)!write(stop_, &one, sizeof one);
  thread_.join();
  close(stop_);
}

void QuitWatcher::Watch(QuitSignals& signals) const {
  for (;;) {
    pollfd fds[2] = {{signals.Fd(), POLLIN, 0}, {stop_, POLLIN, 0}};
    // An interrupted poll leaves revents at the zeros set above, so both tests below fail and the
    // loop polls again.
    if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if ((fds[1].revents & POLLIN) != 0) return;
    if ((fds[0].revents & POLLIN) != 0 && signals.Take()) on_quit_();
  }
}

}  // namespace os
