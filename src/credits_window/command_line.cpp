#include "credits_window/command_line.h"

namespace credits_window {

namespace {

bool IsOption(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool file_given = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    CommandLine::Action action = CommandLine::Action::kUsageError;
    if (argument == "--help" || argument == "-h") action = CommandLine::Action::kHelp;
    if (argument == "--version") action = CommandLine::Action::kVersion;
    if (argument == "--check") action = CommandLine::Action::kCheck;
    if (argument.empty() || (argument == "--" && i + 2 == arguments.size() && arguments[i + 1].empty())) {
      // An unset variable, as in `credits --check "$FILE"`: not the file beside the program.
      return {CommandLine::Action::kUsageError, "", "an empty FILE name"};
    }
    if (argument == "--") {  // what follows is a file, whatever its name
      if (i + 2 != arguments.size() || file_given) return {CommandLine::Action::kUsageError, "", "-- takes one FILE"};
      line.file = arguments[i + 1];
      return line;
    }
    if (action == CommandLine::Action::kUsageError && !IsOption(argument)) {
      if (file_given) return {action, "", "a second FILE, '" + argument + "': one file at a time"};
      line.file = argument;
      file_given = true;
      continue;
    }
    if (action == CommandLine::Action::kUsageError) return {action, "", "unknown option '" + argument + "'"};
    if (line.action != CommandLine::Action::kShow && line.action != action) {
      return {CommandLine::Action::kUsageError, "", "--check, --help and --version go one at a time"};
    }
    line.action = action;
  }
  if (file_given && (line.action == CommandLine::Action::kHelp || line.action == CommandLine::Action::kVersion)) {
    return {CommandLine::Action::kUsageError, "", "'" + line.file + "': --help and --version take no FILE"};
  }
  return line;
}

std::string Usage(const std::string& name) {
  return "Usage: " + name + " [FILE]\n" + "       " + name + " --check [FILE]\n" + "       " + name +
         " --help | --version\n" +
         "Shows the credits of FILE (by default about.txt, in the program's own folder) rising\n"
         "through a small window; \"OK\" ends it.\n"
         "\n"
         "  --check    report every line of FILE that will not show as meant (\"FILE:LINE: ...\"),\n"
         "             judged by this machine's fonts, with no window; status 0 when nothing is\n"
         "             found, 1 when something is, 2 when FILE cannot be read\n"
         "  --help     print this help and exit\n"
         "  --version  print the version and exit\n"
         "\n"
         "In the window: P or Pause pauses the scroll and resumes it; Up and Down move the\n"
         "credits a line, Page Up and Page Down a window's height, the mouse wheel a few lines,\n"
         "Home to the first line and End to the end (each move pauses); Escape ends the program,\n"
         "as \"OK\" does; Return and Space click \"OK\".\n";
}

std::string VersionLine() { return std::string("credits ") + CREDITS_VERSION; }

}  // namespace credits_window
