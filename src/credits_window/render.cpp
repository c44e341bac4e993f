#include "credits_window/render.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "credits_window/frm_vesk.h"
#include "credits_window/layout.h"

namespace credits_window {

RenderPlan PlanRender(const RenderChoices& choices) {
  const double scale = FillScale(forms::Size{choices.width, choices.height});
  RenderPlan plan;
  plan.dots_per_inch = forms::Screen::kDefaultDotsPerInch * scale;
  // The window moves 100 of its pixels a second; at `scale` that many times as many.
  const double per_frame = 100.0 * scale * choices.fps_den / choices.fps_num;
  plan.step = std::max(1, int(std::lround(per_frame)));
  return plan;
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

// `step` ticks of a pixel at once. What the window shows after them is what the last one
// copied: each copy covers the one before but for `step` rows below it, which show the
// canvas's spare rows of background either way. So the ticks before it are skipped, but
// where the end comes among them, or the step passes the spare.
void Advance(frmVesk& form, int step) {
  const std::int64_t to_the_end = std::int64_t(form.PicTop) + form.PicHeight + 1;
  if (step > kCanvasSpare) {
    for (int tick = 0; tick < step && form.Timer1.Enabled(); ++tick) form.Timer1_Timer();
    return;
  }
  if (to_the_end <= step) {
    form.PicTop = -form.PicHeight;  // the tick that ends it
  } else {
    form.PicTop -= step - 1;
  }
  form.Timer1_Timer();
}

}  // namespace

int RenderFrames(const std::filesystem::path& program_folder, const std::filesystem::path& file,
                 const RenderChoices& choices, const FrameConsumer& consume, const std::function<bool()>& stop,
                 const std::function<void(const RenderProgress&)>& progress) {
  const RenderPlan plan = PlanRender(choices);
  // The window filling the frame, as it fills a monitor: the client area centred on the
  // background, at the resolution that fits it in; see-through for a transparent one.
  const forms::Screen screen =
      forms::Screen().WithSeeThrough(choices.transparent).Filling(forms::Size{choices.width, choices.height});
  frmVesk form(program_folder, screen, file);
  form.Form_Load();
  form.SetPixelsATick(1);  // and `step` ticks a frame
  const imaging::Image& picture = form.Picture();
  std::vector<std::uint32_t> frame(std::size_t(choices.width) * choices.height);
  // From the canvas just below the window until its last row has gone.
  const std::int64_t ticks = std::int64_t(form.PicTop) + form.PicHeight + 1;
  RenderProgress done{0, int(1 + (ticks + plan.step - 1) / plan.step)};
  for (;;) {
    if (stop && stop()) break;
    for (int y = 0; y < choices.height; ++y) {
      std::uint32_t* out = frame.data() + std::size_t(y) * choices.width;
      const imaging::Pixel* row = picture.Row(y);
      if (!choices.transparent) {
        std::copy_n(row, choices.width, out);
        continue;
      }
      for (int x = 0; x < choices.width; ++x) out[x] = Straight(row[x]);
    }
    consume(frame.data(), choices.width);
    ++done.frames;
    if (progress) progress(done);
    if (!form.Timer1.Enabled()) break;
    Advance(form, plan.step);
  }
  return done.frames;
}

}  // namespace credits_window
