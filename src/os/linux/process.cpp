/*
 * Answers questions about the running process from /proc, its standard descriptors and its
 * environment.
 */
#include "os/linux/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "base/failure.h"

namespace os {

std::filesystem::path ProgramFolder() {
  std::error_code error;
  // The link names the running executable, whatever the working folder or argv[0].
  const std::filesystem::path file = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw base::Failure("cannot find the program's own folder: " + error.message());
  return file.parent_path();
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

// Reading the descriptor's flags writes nothing, and fails when it is closed.
bool StandardOutputIsOpen() { return fcntl(STDOUT_FILENO, F_GETFD) != -1; }

bool DisplayNamed() {
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr ||
         std::getenv("SDL_VIDEODRIVER") != nullptr;
}

}  // namespace os
