// The one exception type for everything that ends the program with a failure report.
//
// Procedures never handle failures themselves: they throw a Failure where it happens, and the
// run time catches it at the event boundary, reports it and exits with status 1.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace base {

class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& message) : std::runtime_error(message) {}
};

// "<path>: <what>", the shape of every failure that concerns a file.
[[noreturn]] void FailAt(const std::filesystem::path& path, const std::string& what);

// The OS reason for the last failed call (strerror of errno).
std::string LastOsReason();

}  // namespace base
