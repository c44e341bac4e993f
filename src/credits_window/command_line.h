// The program's command line: with no arguments it shows the credits beside it; with a FILE,
// that file instead; --check [FILE] judges a file without a window; --help and --version
// answer and end; anything else is a usage error.
#pragma once

#include <string>
#include <vector>

namespace credits_window {

struct CommandLine {
  enum class Action { kShow, kCheck, kHelp, kVersion, kUsageError };
  Action action = Action::kShow;
  std::string file;   // kShow, kCheck: the credits file named, or empty for about.txt beside the program
  std::string error;  // kUsageError: what was wrong
};

// `arguments` without the program's own name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// What --help prints, for a program invoked as `name`.
std::string Usage(const std::string& name);
// What --version prints: "credits 1.0".
std::string VersionLine();

}  // namespace credits_window
