#include "credits_window/render.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "backends/offscreen/offscreen_platform.h"
#include "credits_window/frm_vesk.h"

namespace credits_window {

forms::Screen RenderScreen(const RenderChoices& choices) {
  return forms::Screen()
      .WithSeeThrough(choices.transparent)
      .WithRefresh(double(choices.fps_num) / choices.fps_den)
      .Filling(forms::Size{choices.width, choices.height});
}

namespace {

// Straight colour from a premultiplied pixel, as video and image files take it.
std::uint32_t Straight(std::uint32_t premultiplied) {
  const std::uint32_t alpha = premultiplied >> 24;
  if (alpha == 0 || alpha == 255) return premultiplied;
  std::uint32_t pixel = alpha << 24;
  for (int shift : {0, 8, 16}) {
    pixel |= std::min<std::uint32_t>(255, ((premultiplied >> shift & 0xFF) * 255 + alpha / 2) / alpha) << shift;
  }
  return pixel;
}

}  // namespace

RenderResult RenderFrames(const std::filesystem::path& program_folder, const std::filesystem::path& file,
                          const RenderChoices& choices, const FrameConsumer& consume, const std::function<bool()>& stop,
                          const std::function<void(const RenderProgress&)>& progress) {
  backends::OffscreenPlatform platform;
  platform.SetScreen(RenderScreen(choices));
  Showing showing;
  showing.duration = choices.duration;
  frmVesk* form = nullptr;
  forms::EventLoop loop(platform, [&](const forms::Screen& screen) {
    auto made = std::make_unique<frmVesk>(program_folder, screen, file, showing);
    form = made.get();
    return made;
  });
  // Transparent frames are told apart from the window's premultiplied ones as they come.
  std::vector<std::uint32_t> straight;
  platform.Sink().SetConsumer([&](std::span<const imaging::Pixel> pixels, int, int) {
    if (!choices.transparent) return;
    straight.resize(pixels.size());
    std::transform(pixels.begin(), pixels.end(), straight.begin(), Straight);
  });
  RenderResult result;
  if (!loop.Start()) {
    result.status = loop.ExitStatus();
    return result;
  }
  // The window's pace a frame: the form's tick is the frame, from the still frame of the
  // canvas below the window to the end message held.
  const std::chrono::nanoseconds frame = form->Timer1.Period();
  RenderProgress done;
  done.step = form->PixelsATick();
  done.dots_per_inch = form->OnScreen().DotsPerInch();
  done.hold = int(std::max<std::int64_t>(1, std::llround(double(form->Timer2.Period().count()) / frame.count())));
  done.held_longer = form->HeldLonger();
  done.total = int(form->TicksToEnd() + done.hold);
  if (progress) progress(done);
  while (done.frames < done.total && !(stop && stop())) {
    if (done.frames > 0) platform.RunUntil(loop, frame * done.frames);
    if (loop.Ended()) {
      result.status = loop.ExitStatus();
      break;
    }
    consume(choices.transparent ? straight.data() : platform.Frame().data(), platform.FrameWidth());
    ++done.frames;
    if (progress) progress(done);
  }
  result.frames = done.frames;
  return result;
}

}  // namespace credits_window
