// The credits window: builds frmVesk beside its credits file (or for the file named) and hands
// it to the run time, with the fonts it will ask for, which are read while the display opens.
// --check judges a credits file with no window, --render writes the scroll to a video file;
// --help and --version answer on the console.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#ifdef _WIN32
#include "access/uia/desktop_bridge.h"
#include "backends/win32/win32_platform.h"
#else
#include "access/atk/desktop_bridge.h"
#include "backends/sdl/sdl_platform.h"
#include "os/linux/process.h"
#endif
#include "base/failure.h"
#include "credits_file/credits_file.h"
#include "credits_window/command_line.h"
#include "credits_window/credits_check.h"
#include "credits_window/frm_vesk.h"
#include "credits_window/layout.h"
#include "credits_window/render.h"
#include "io/frame_files.h"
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

// A path named on the command line, whose arguments come as UTF-8 on every system.
std::filesystem::path Named(const std::string& file) {
  return std::filesystem::path(std::u8string(file.begin(), file.end()));
}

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
    path = file.empty() ? credits_file::Location(ProgramFolder()) : Named(file);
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

std::string Rate(const credits_window::RenderChoices& choices) {
  if (choices.fps_den == 1) return std::to_string(choices.fps_num);
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", double(choices.fps_num) / choices.fps_den);
  return text;
}

// --render: the frames into OUT, with progress on standard error, and nothing left under
// OUT unless it is whole. Ctrl-C and SIGTERM stop it, with what was written removed.
int Render(const credits_window::CommandLine& line) {
  const credits_window::RenderChoices& choices = line.render;
  const bool terminal = StandardErrorIsTerminal();
  // Ctrl-C, SIGTERM and a closed terminal (SIGHUP) stop it, unless the shell started it with
  // one ignored (a background job), which it keeps; a reader of its standard error that goes
  // away (2>&1 | head -1) only loses what it is told.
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
  const std::string shown = credits_window::ShownAs(choices.out);
  try {
    // The program's own folder only where something of its own is needed: the about.txt beside
    // it, or the video module. A render of a file named to .y4m or PNG needs neither.
    const bool encoded = choices.format != credits_window::VideoFormat::kY4m &&
                         choices.format != credits_window::VideoFormat::kPngSequence;
    const std::filesystem::path folder = line.file.empty() || encoded ? ProgramFolder() : std::filesystem::path();
    std::string settings = "raw frames";
    std::unique_ptr<io::FrameFile> out;
    switch (choices.format) {
      case credits_window::VideoFormat::kY4m:
        out = io::OpenY4m(Named(choices.out), choices.width, choices.height, choices.fps_num, choices.fps_den);
        break;
      case credits_window::VideoFormat::kPngSequence:
        out = io::OpenPngSequence(choices.out, choices.width, choices.height, choices.transparent);
        if (out == nullptr) throw base::Failure("this build writes no PNG: it was made without zlib");
        settings = choices.transparent ? "8-bit RGBA" : "8-bit RGB";
        break;
      default: {
        using credits_window::VideoFormat;
        const io::VideoCodec codec = choices.format == VideoFormat::kMp4    ? io::VideoCodec::kH264
                                     : choices.format == VideoFormat::kWebm ? io::VideoCodec::kVp9
                                                                            : io::VideoCodec::kProRes;
        out = io::OpenEncodedVideo(folder / "credits-video.so", Named(choices.out), codec, choices.width,
                                   choices.height, choices.fps_num, choices.fps_den, choices.transparent, &settings);
        if (out == nullptr) {
          throw base::Failure(
              "this system's program writes .y4m and PNG sequences: encode the .y4m (ffmpeg -i "
              "credits.y4m credits.mp4)");
        }
      }
    }
    const auto started = std::chrono::steady_clock::now();
    auto last_shown = started;
    int total = 0;
    const credits_window::RenderResult rendered = credits_window::RenderFrames(
        folder, line.file.empty() ? std::filesystem::path() : Named(line.file), choices,
        [&](const std::uint32_t* pixels, std::ptrdiff_t pitch) { out->Write(pixels, pitch); },
        [] { return stop_signal != 0; },
        [&](const credits_window::RenderProgress& progress) {
          total = progress.total;
          if (progress.frames == 0) {
            const double rate = double(choices.fps_num) / choices.fps_den;
            std::fprintf(stderr,
                         "credits: %dx%d at %s fps, %d pixel%s a frame (the window drawn at %.4g dpi), the end "
                         "message held %.2f s, %s\n",
                         choices.width, choices.height, Rate(choices).c_str(), progress.step,
                         progress.step == 1 ? "" : "s", progress.dots_per_inch, progress.hold / rate, settings.c_str());
            if (progress.held_longer) {
              std::fprintf(stderr,
                           "credits: even the slowest pace, a quarter of the window's, ends the scroll sooner: "
                           "the end message holds the rest\n");
            }
            return;
          }
          const auto now = std::chrono::steady_clock::now();
          if (!terminal || (now - last_shown < std::chrono::milliseconds(250) && progress.frames != progress.total)) {
            return;
          }
          last_shown = now;
          const double seconds = std::chrono::duration<double>(now - started).count();
          const double rate = seconds > 0 ? progress.frames / seconds : 0.0;
          std::fprintf(stderr, "\rcredits: frame %d of %d, %.0f fps, %.0f s left   ", progress.frames, progress.total,
                       rate, rate > 0 ? (progress.total - progress.frames) / rate : 0.0);
        });
    const int frames = rendered.frames;
    if (rendered.status != 0) return rendered.status;  // the credits' report is out already
    if (terminal) std::fputc('\n', stderr);
    if (stop_signal != 0) {
      std::fprintf(stderr, "credits: stopped after %d of %d frames; nothing written\n", frames, total);
      return 128 + int(stop_signal);
    }
    out->Finish();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr, "credits: wrote %s: %d frames (%.2f s of video) in %.1f s\n", shown.c_str(), frames,
                 frames * double(choices.fps_den) / choices.fps_num, seconds);
    return 0;
  } catch (const base::Failure& failure) {
    if (terminal) std::fputc('\n', stderr);
    std::fprintf(stderr, "credits: %s\n", failure.what());
    return 1;
  } catch (const std::bad_alloc&) {
    // A frame too large for the memory there is: reported as the window's own would be, and
    // what was written is removed with the file that held it.
    if (terminal) std::fputc('\n', stderr);
    std::fprintf(stderr, "credits: out of memory for frames of %dx%d\n", choices.width, choices.height);
    return 1;
  }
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
  const std::filesystem::path file = line.file.empty() ? std::filesystem::path() : Named(line.file);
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
