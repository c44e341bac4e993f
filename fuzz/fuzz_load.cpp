// The whole load path on any bytes: the bytes become about.txt, frmVesk loads it on the
// off-screen platform and scrolls a few ticks. Every outcome is a scroll or a Failure report;
// the canvas limit is kept small so that each input stays quick.
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "backends/offscreen/offscreen_platform.h"
#include "credits_window/frm_vesk.h"
#include "text/font.h"

namespace {

constexpr int kFuzzMaxHeight = 4096;

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "credits-fuzz-XXXXXX").string();
    text::Font::SubstituteFamily("Verdana", "DejaVu Sans");
    std::cerr.rdbuf(nullptr);  // most inputs end in a failure report; the fuzzer needs no copy
    text::Font::SubstituteFamily("Sans", "DejaVu Sans");
    return std::filesystem::path(mkdtemp(pattern.data()));
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::ofstream(Folder() / "about.txt", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  backends::OffscreenPlatform offscreen;
  frmVesk* form = nullptr;
  forms::EventLoop loop(offscreen, [&](const forms::Screen& screen) {
    auto made = std::make_unique<frmVesk>(Folder(), screen);
    made->P1.SetMaxHeight(kFuzzMaxHeight);
    form = made.get();
    return made;
  });
  if (loop.Start()) {
    offscreen.RunUntil(loop, std::chrono::milliseconds(30));
    if (form->PicHeight < 0 || form->PicHeight > kFuzzMaxHeight) __builtin_trap();
  } else if (offscreen.Failures().size() != 1) {
    __builtin_trap();  // a failed load reports exactly once
  }
  return 0;
}
