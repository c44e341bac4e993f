#include "forms/program.h"

#include <system_error>

#include "base/failure.h"

namespace platform {

void End() { throw EndRequest{}; }

std::filesystem::path ProgramDirectory() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw Failure("cannot find the program's own folder: " + error.message());
  return executable.parent_path();
}

}  // namespace platform
