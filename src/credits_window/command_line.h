// The program's command line: with no arguments it shows the credits beside it; --help and
// --version answer and end; anything else is a usage error.
#pragma once

#include <string>
#include <vector>

namespace credits_window {

struct CommandLine {
  enum class Action { kShow, kHelp, kVersion, kUsageError };
  Action action = Action::kShow;
  std::string error;  // for kUsageError: what was wrong
};

// `arguments` without the program's own name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// What --help prints, for a program invoked as `name`.
std::string Usage(const std::string& name);
// What --version prints: "credits 1.0".
std::string VersionLine();

}  // namespace credits_window
