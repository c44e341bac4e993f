// The credits window: builds frmVesk beside its credits file and hands it to the run time,
// with the fonts it will ask for, which are read while the display opens.
#include <memory>

#include "backends/sdl/sdl_driver.h"
#include "credits_window/frm_vesk.h"
#include "credits_window/layout.h"

int main(int, char** argv) {
  return platform::RunInWindow(
      argv[0],
      [](const std::filesystem::path& folder, const platform::Screen& screen) {
        return std::make_unique<frmVesk>(folder, screen);
      },
      credits_window::FontsUsed());
}
