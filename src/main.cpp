// The credits window: builds frmVesk beside its credits file and hands it to the run time,
// with the fonts it will ask for, which are read while the display opens.
#include <memory>

#ifdef _WIN32
#include "backends/win32/win32_driver.h"
#else
#include "backends/sdl/sdl_driver.h"
#endif
#include "credits_window/frm_vesk.h"
#include "credits_window/layout.h"

int main(int, char** argv) {
#ifdef _WIN32
  platform::SearchOnlyTheSystemForDlls();
#endif
  return platform::RunInWindow(
      argv[0],
      [](const std::filesystem::path& folder, const platform::Screen& screen) {
        return std::make_unique<frmVesk>(folder, screen);
      },
      credits_window::FontsUsed());
}
