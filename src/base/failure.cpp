/*
 * Builds failure messages; LastOsReason must run before another call can overwrite errno.
 */
#include "base/failure.h"

#include <cerrno>
#include <cstring>

namespace platform {

void FailAt(const std::filesystem::path& path, const std::string& what) { throw Failure(path.string() + ": " + what); }

std::string LastOsReason() { return std::strerror(errno); }

}  // namespace platform
