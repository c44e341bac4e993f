// The credits window: builds frmVesk beside its credits file and hands it to the run time,
// with the fonts it will ask for, which are read while the display opens. --help and
// --version answer on the console instead.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#include "backends/win32/win32_driver.h"
#else
#include "backends/sdl/sdl_driver.h"
#endif
#include "credits_window/command_line.h"
#include "credits_window/frm_vesk.h"
#include "credits_window/layout.h"

int main(int argc, char** argv) {
#ifdef _WIN32
  platform::SearchOnlyTheSystemForDlls();
#endif
  const credits_window::CommandLine line = credits_window::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (line.action != credits_window::CommandLine::Action::kShow) {
#ifdef _WIN32
    platform::UseParentConsole();  // a window program has none of its own
#endif
    const std::string name = "credits";
    switch (line.action) {
      case credits_window::CommandLine::Action::kHelp:
        std::fputs(credits_window::Usage(name).c_str(), stdout);
        return 0;
      case credits_window::CommandLine::Action::kVersion:
        std::puts(credits_window::VersionLine().c_str());
        return 0;
      default:
        std::fprintf(stderr, "%s: %s\n%s", name.c_str(), line.error.c_str(), credits_window::Usage(name).c_str());
        return 2;
    }
  }
  return platform::RunInWindow(
      argv[0],
      [](const std::filesystem::path& folder, const platform::Screen& screen) {
        return std::make_unique<frmVesk>(folder, screen);
      },
      credits_window::FontsUsed());
}
