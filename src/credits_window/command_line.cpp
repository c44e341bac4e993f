#include "credits_window/command_line.h"

namespace credits_window {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  for (const std::string& argument : arguments) {
    CommandLine::Action action = CommandLine::Action::kUsageError;
    if (argument == "--help" || argument == "-h") action = CommandLine::Action::kHelp;
    if (argument == "--version") action = CommandLine::Action::kVersion;
    if (action == CommandLine::Action::kUsageError) {
      const bool option = argument.size() > 1 && argument[0] == '-';
      return {action, (option ? "unknown option '" : "unexpected argument '") + argument + "'"};
    }
    if (line.action != CommandLine::Action::kShow && line.action != action) {
      return {CommandLine::Action::kUsageError, "--help and --version go alone"};
    }
    line.action = action;
  }
  return line;
}

std::string Usage(const std::string& name) {
  return "Usage: " + name +
         " [--help | --version]\n"
         "Shows the credits of about.txt, in the program's own folder, rising through a small\n"
         "window; \"OK\" ends it.\n"
         "\n"
         "  --help     print this help and exit\n"
         "  --version  print the version and exit\n"
         "\n"
         "In the window: Escape ends the program, as \"OK\" does; Return and Space click \"OK\".\n";
}

std::string VersionLine() { return std::string("credits ") + CREDITS_VERSION; }

}  // namespace credits_window
