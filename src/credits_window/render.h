// --render: the window's scroll, frame by frame, with no window. The window's client area is
// drawn at the resolution that fits it into the frame (fonts rasterised at that size, not an
// image scaled up), centred on the window's background colour; the frame around it and "OK"
// are the window's furniture and are left out.
//
// The video lasts as the 96-dpi window's scroll does, and every frame moves the same whole
// number of pixels, the nearest to the window's pace at that resolution: a frame is the
// window's client area after that many of its ticks. At 446x270 and 100 fps it is the
// window's own tick, one pixel a frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "credits_window/command_line.h"

namespace credits_window {

struct RenderPlan {
  double dots_per_inch = 96.0;  // what the window is drawn at
  int step = 1;                 // pixels (ticks) a frame
};

// The resolution that fits the 446 x 270 client area into the frame, and the step.
RenderPlan PlanRender(const RenderChoices& choices);

// Each frame as it is made: width x height pixels of 0x00RRGGBB, `pitch` to a row; with
// `transparent`, 0xAARRGGBB, the colour not premultiplied by its alpha.
using FrameConsumer = std::function<void(const std::uint32_t* pixels, std::ptrdiff_t pitch)>;

struct RenderProgress {
  int frames = 0;  // made so far
  int total = 0;   // in all
};

// Loads the credits (`file`, or the about.txt in `program_folder`) at the plan's resolution
// and hands every frame to `consume`, from the canvas just below the window to the frame
// after its last row has left (the end message). `stop` is asked before each frame, and ends
// the render early where it says so; `progress` is told after each. Returns the frames made.
// Transparent frames are the see-through window's, whose pixels are clear where it draws
// nothing.
// Throws Failure for a credits file the window would refuse.
int RenderFrames(const std::filesystem::path& program_folder, const std::filesystem::path& file,
                 const RenderChoices& choices, const FrameConsumer& consume, const std::function<bool()>& stop,
                 const std::function<void(const RenderProgress&)>& progress = {});

}  // namespace credits_window
