// Time from start to first frame of a program, seen from another X client as a user sees it:
// starts the program, waits for a top-level window of its to be mapped and then for the
// first change of its contents (XDamage), and prints the milliseconds from the start and the
// program's private memory (RssAnon) then. With CREDITS_MEMORY_AFTER_MS=N it also prints the
// private memory N ms later (what a screen reader's tree costs is made after the window
// shows). Ends the program with SIGTERM.
//
// usage: credits_first_frame PROGRAM [ARGS...]   (in the folder the program should run in)
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

long RssAnonKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("RssAnon:", 0) == 0) return std::stol(line.substr(8));
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PROGRAM [ARGS...]\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  int damage_event = 0, damage_error = 0;
  if (display == nullptr || XDamageQueryExtension(display, &damage_event, &damage_error) == 0) return 2;
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  const auto started = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  Window mapped = 0;
  double ms = -1;
  for (XEvent event;;) {
    XNextEvent(display, &event);
    if (event.type == MapNotify && mapped == 0 && event.xmap.event == DefaultRootWindow(display) &&
        !event.xmap.override_redirect) {
      XWindowAttributes attributes{};
      // A program's hidden helper windows are tiny; the window is the one of some size.
      if (XGetWindowAttributes(display, event.xmap.window, &attributes) != 0 && attributes.width > 100) {
        mapped = event.xmap.window;
        XDamageCreate(display, mapped, XDamageReportNonEmpty);
      }
    } else if (event.type == damage_event + XDamageNotify && mapped != 0) {
      ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
      break;
    }
  }
  const long private_kb = RssAnonKb(child);
  if (const char* later = std::getenv("CREDITS_MEMORY_AFTER_MS")) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(later)));
    std::printf("%.1f %ld %ld\n", ms, private_kb, RssAnonKb(child));
  } else {
    std::printf("%.1f %ld\n", ms, private_kb);
  }
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  XCloseDisplay(display);
  return 0;
}
