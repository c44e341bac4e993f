// A whole run of the credits window off screen: load FOLDER/about.txt, every tick up to the
// end message, then a click on "OK". Exits with the program's status; for valgrind. With
// --hashes it prints one FNV-1a hash of each presented frame's red, green and blue bytes, the
// one after the end message last (as `xprobe hash` hashes a window on screen), so that an
// end-to-end test can tell a real window's pixels for the same run's.
//
// With --dpi N the desktop is one of N dots per inch (a 2x output's 192, say), not 96; with
// --speed F the pace is F times the window's, as the command line's --speed gives it.
//
// usage: credits_offscreen FOLDER [--hashes] [--dpi N] [--speed F]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "backends/offscreen/offscreen_platform.h"
#include "credits_window/frm_vesk.h"
#include "rgb_hash.h"
#include "text/font.h"

namespace {

std::uint64_t FrameHash(const backends::OffscreenPlatform& offscreen) {
  testing_support::RgbHash hash;
  for (const image::Pixel pixel : offscreen.Frame()) hash.Add(pixel >> 16, pixel >> 8, pixel);
  return hash.Value();
}

}  // namespace

int main(int argc, char** argv) {
  bool hashes = false;
  double dpi = forms::Screen::kDefaultDotsPerInch;
  credits_window::Showing showing;
  bool usage = argc < 2;
  for (int i = 2; i < argc && !usage; ++i) {
    const std::string option = argv[i];
    if (option == "--hashes") {
      hashes = true;
    } else if (option == "--dpi" && i + 1 < argc) {
      dpi = std::strtod(argv[++i], nullptr);
    } else if (option == "--speed" && i + 1 < argc) {
      showing.speed = std::strtod(argv[++i], nullptr);
    } else {
      usage = true;
    }
  }
  if (usage) {
    std::fprintf(stderr, "usage: %s FOLDER [--hashes] [--dpi N] [--speed F]\n", argv[0]);
    return 2;
  }
  backends::OffscreenPlatform offscreen;
  offscreen.SetScreen(forms::Screen(dpi));
  frmVesk* form = nullptr;
  forms::EventLoop loop(offscreen, [&](const forms::Screen& screen) {
    auto made = std::make_unique<frmVesk>(argv[1], screen, std::filesystem::path(), showing);
    form = made.get();
    return made;
  });
  if (!loop.Start()) return loop.ExitStatus();
  const std::chrono::nanoseconds tick = form->Timer1.Period();
  const std::int64_t ticks = form->TicksToEnd();
  const auto end = tick * ticks;
  if (hashes) {
    for (auto at = tick; at <= end; at += tick) {
      offscreen.RunUntil(loop, at);
      std::printf("%016llx\n", static_cast<unsigned long long>(FrameHash(offscreen)));
    }
  }
  offscreen.RunUntil(loop, end);
  if (form->Timer1.Enabled()) {
    std::fprintf(stderr, "the scroll did not end after %lld ticks\n", static_cast<long long>(ticks));
    return 3;
  }
  // A click in the middle of "OK", in window pixels (the frame included).
  const image::Rect& ok = form->Command1.Bounds();
  const int frame = form->Layout().frame, x = frame + ok.left + ok.width / 2, y = frame + ok.top + ok.height / 2;
  offscreen.Script(end + std::chrono::milliseconds(5), forms::InputEvent{forms::InputKind::kPress, x, y});
  offscreen.Script(end + std::chrono::milliseconds(6), forms::InputEvent{forms::InputKind::kRelease, x, y});
  offscreen.RunUntil(loop, end + std::chrono::milliseconds(100));
  return loop.Ended() ? loop.ExitStatus() : 4;
}
