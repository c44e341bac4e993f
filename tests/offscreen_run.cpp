// A whole run of the credits window off screen: load FOLDER/about.txt, every tick up to the
// end message, then a click on "OK". Exits with the program's status; for valgrind.
//
// usage: credits_offscreen FOLDER
#include <cstdio>
#include <memory>

#include "backends/offscreen/offscreen_driver.h"
#include "credits_window/frm_vesk.h"
#include "text/font.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  platform::OffscreenDriver driver;
  frmVesk* form = nullptr;
  platform::EventLoop loop(driver, [&] {
    auto made = std::make_unique<frmVesk>(argv[1]);
    form = made.get();
    return made;
  });
  if (!loop.Start()) return loop.ExitStatus();
  const auto end = std::chrono::milliseconds(10) * (form->PicTop + form->PicHeight + 1);
  driver.RunUntil(loop, end);
  if (form->Timer1.Enabled()) {
    std::fprintf(stderr, "the scroll did not end after %d ticks\n", form->PicTop + form->PicHeight + 1);
    return 3;
  }
  // "OK" is at the client area's bottom left, inside the 3-pixel frame.
  driver.Script(end + std::chrono::milliseconds(5), platform::InputEvent{platform::InputKind::kPress, 10, 265});
  driver.Script(end + std::chrono::milliseconds(6), platform::InputEvent{platform::InputKind::kRelease, 10, 265});
  driver.RunUntil(loop, end + std::chrono::milliseconds(100));
  return loop.Ended() ? loop.ExitStatus() : 4;
}
