// The credits window: builds frmVesk beside its credits file (or for the file named) and hands
// it to the run time, with the fonts it will ask for, which are read while the display opens.
// --check judges a credits file with no window, --render writes the scroll to a video file (its
// driver is the window's, in credits_window/render); main gives it the signals that stop it;
// --help and --version answer on the console.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#include "accessibility/uia/desktop_bridge.h"
#include "backends/win32/win32_platform.h"
#else
#include "accessibility/atk/desktop_bridge.h"
#include "backends/sdl/sdl_platform.h"
#include "os/linux/process.h"
#endif
#include "base/failure.h"
#include "base/utf8.h"
#include "credits_file/credits_file.h"
#include "credits_window/command_line.h"
#include "credits_window/credits_check.h"
#include "credits_window/frm_vesk.h"
#include "credits_window/layout.h"
#include "credits_window/render.h"
#include "io/text_file.h"

namespace {

// What the system says of the program: Linux's from os/, Windows' with its platform.
#ifdef _WIN32
using backends::ProgramFolder;
using backends::StandardErrorIsTerminal;
using backends::StandardOutputIsOpen;
#else
using os::ProgramFolder;
using os::StandardErrorIsTerminal;
using os::StandardOutputIsOpen;
#endif

using Action = credits_window::CommandLine::Action;

std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

// The status of what wrote to standard output, once it is all out: a write that failed (a
// full disk, a closed pipe) lost the answer, which is a failure.
int Written(int status) {
  std::cout.flush();
  if (std::cout) return status;
  std::cerr << "credits: cannot write to standard output: " << std::strerror(errno) << '\n';
  return 2;
}

#ifndef _WIN32
// Where no window can show, a credits file that cannot be read is still what the user needs to
// hear of first: "no display" would send them looking in the wrong place. Returns whether
// `file` (or the about.txt beside the program) opens; if not, the report is on standard error.
bool OpensWithoutADisplay(const std::filesystem::path& file) {
  try {
    io::TextFile opened(file.empty() ? credits_file::Location(ProgramFolder()) : file);
    return true;
  } catch (const base::Failure& failure) {
    std::cerr << "credits: " << failure.what() << '\n';
    return false;
  }
}
#endif

int Check(const std::string& file) {
  std::filesystem::path path;
  try {
    path = file.empty() ? credits_file::Location(ProgramFolder()) : base::PathFromUtf8(file);
  } catch (const base::Failure& failure) {
    std::cerr << "credits: " << failure.what() << '\n';
    return 2;
  }
  return credits_window::CheckCredits(path, file.empty() ? Utf8Of(path) : file, std::cout, std::cerr,
                                      StandardErrorIsTerminal());
}

// The signal that asked a render to stop, or 0.
volatile std::sig_atomic_t stop_signal = 0;

extern "C" void StopRendering(int signal) { stop_signal = signal; }

// --render: the frames into OUT. Ctrl-C, SIGTERM and a closed terminal (SIGHUP) stop it, with
// what was written removed, unless the shell started it with one ignored (a background job),
// which it keeps; a reader of its standard error that goes away (2>&1 | head -1) only loses
// what it is told.
int Render(const credits_window::CommandLine& line) {
  for (const int signal : {
           SIGINT, SIGTERM,
#ifdef SIGHUP
           SIGHUP,
#endif
#ifdef SIGBREAK
           SIGBREAK,  // Ctrl+Break
#endif
       }) {
    if (std::signal(signal, StopRendering) == SIG_IGN) std::signal(signal, SIG_IGN);
  }
#ifdef _WIN32
  backends::StopOnConsoleClose(StopRendering);
#endif
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_IGN);
#endif
  return credits_window::RenderCommand(
      line, [] { return ProgramFolder(); }, StandardErrorIsTerminal(), [] { return int(stop_signal); });
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  backends::SearchOnlyTheSystemForDlls();
#endif
#ifdef _WIN32
  (void)argc;
  const credits_window::CommandLine line = credits_window::ParseCommandLine(backends::CommandLineArguments());
#else
  const credits_window::CommandLine line =
      credits_window::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
#endif
#ifdef _WIN32
  if (line.action != Action::kShow) backends::UseParentConsole();  // a window program has none of its own
#endif
  const std::string name = "credits";
  const bool answers = line.action == Action::kHelp || line.action == Action::kVersion || line.action == Action::kCheck;
  if (answers && !StandardOutputIsOpen()) {
    std::cerr << name << ": standard output is closed: there is nowhere to write the answer\n";
    return 2;
  }
  switch (line.action) {
    case Action::kHelp:
      std::cout << credits_window::Usage(name);
      return Written(0);
    case Action::kVersion:
      std::cout << credits_window::VersionLine() << '\n';
      return Written(0);
    case Action::kUsageError:
      // The reason, and where the rest is: the whole usage would scroll it off a terminal.
      std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", name.c_str(), line.error.c_str(), name.c_str());
      return 2;
    case Action::kCheck:
      return Written(Check(line.file));
    case Action::kRender: {
      const int status = Render(line);
#ifdef _WIN32
      backends::StoppedCleanly();  // what a closed console waits for
#endif
      return status;
    }
    case Action::kShow:
      break;
  }
  // As named: resolved against the working folder when opened, as --check does, so that
  // neither a working folder deleted meanwhile nor one past PATH_MAX stops it being read.
  const std::filesystem::path file = line.file.empty() ? std::filesystem::path() : base::PathFromUtf8(line.file);
#ifndef _WIN32
  if (!os::DisplayNamed() && !OpensWithoutADisplay(file)) return 1;
#endif
  const std::unique_ptr<forms::AccessibilityBridge> reader = accessibility::MakeAccessibilityBridge();
  return backends::RunInWindow(
      argv[0],
      [file, showing = line.showing](const std::filesystem::path& folder, const forms::Screen& screen) {
        return std::make_unique<frmVesk>(folder, screen, file, showing);
      },
      credits_window::FontsUsed(), reader.get(),
      forms::MonitorChoice{line.showing.full_screen, line.showing.monitor, line.showing.transparent});
}
