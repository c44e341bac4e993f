/*
 * Throws failures that name a path, and puts errno into words.
 */
#include "base/failure.h"

#include <cerrno>
#include <cstring>

namespace base {

void FailAt(const std::filesystem::path& path, const std::string& what) { throw Failure(path.string() + ": " + what); }

// Call before anything else can overwrite errno.
std::string LastOsReason() { return std::strerror(errno); }

}  // namespace base
