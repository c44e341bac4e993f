// The credits window: builds frmVesk beside its credits file and hands it to the run time.
#include <memory>

#include "credits_window/frm_vesk.h"
#include "platform/program.h"
#include "platform/sdl_driver.h"

int main() {
  return platform::RunInWindow([] { return std::make_unique<frmVesk>(platform::ProgramDirectory()); });
}
