// The credits window: builds frmVesk beside its credits file and hands it to the run time.
#include <memory>

#include "backends/sdl/sdl_driver.h"
#include "credits_window/frm_vesk.h"
#include "forms/program.h"

int main() {
  return platform::RunInWindow([] { return std::make_unique<frmVesk>(platform::ProgramDirectory()); });
}
