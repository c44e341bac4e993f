// --render: the window's scroll, frame by frame, with no window. The form fills the frame as it
// fills a monitor: the 96-dpi window enlarged by the fit, its lengths and its pace with it
// (fonts rasterised at that size, not an image scaled up), centred on the window's background;
// the frame around it and "OK" are the window's furniture and are left out.
//
// It runs the form in the run time's own event loop, on the off-screen platform, whose clock
// moves a frame at a time: a tick a frame, every frame the same whole pixels, the nearest to the
// window's pace at that size. At 446x270 and 100 fps it is the window's own tick, a pixel a
// frame. The video ends on the end message held 2 s, or, with a duration, held for what the
// scroll leaves of it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

#include "credits_window/command_line.h"
#include "forms/screen.h"

namespace credits_window {

// The screen the render's form is built for: filling the frame, a frame its refresh.
forms::Screen RenderScreen(const RenderChoices& choices);

// Each frame as it is made: its rows, each of pixels 0x00RRGGBB; with `transparent`,
// 0xAARRGGBB, the colour not premultiplied by its alpha. They last until the next frame.
using FrameConsumer = std::function<void(std::span<const std::uint32_t* const> rows)>;

struct RenderProgress {
  int frames = 0;               // made so far; 0 once the credits are loaded, before the first
  int total = 0;                // in all
  int step = 1;                 // pixels a frame
  double dots_per_inch = 96.0;  // what the window is drawn at
  int hold = 0;                 // frames of the end message
  bool held_longer = false;     // the slowest pace leaves the duration's end message more
};

struct RenderResult {
  int frames = 0;  // handed over
  // 0, or 1 where the credits could not be loaded: the report is on standard error already,
  // as the window's is.
  int status = 0;
};

// Loads the credits (`file`, or the about.txt in `program_folder`) and hands every frame to
// `consume`, from the canvas just below the window to the end message's last. `stop` is asked
// before each frame, and ends the render early where it says so; `progress` is told once the
// credits are loaded and after each frame. Transparent frames are the see-through window's,
// whose pixels are clear where it draws nothing. A failure of `consume` goes to the caller.
// --render as the command line gives it: the frames into OUT (opened first, so that what
// cannot be written is said before any frame is made), with what it renders and its progress
// on standard error (progress only where that is a `terminal`), and nothing left under OUT
// unless it is whole. `program_folder` is asked only where something of the program's own is
// needed (the about.txt beside it, the video module); `stopped` is the signal that asked it to
// stop, or 0. Returns the exit status: 0, 1 after a failure, 128 + the signal when stopped.
int RenderCommand(const CommandLine& line, const std::function<std::filesystem::path()>& program_folder, bool terminal,
                  const std::function<int()>& stopped);

RenderResult RenderFrames(const std::filesystem::path& program_folder, const std::filesystem::path& file,
                          const RenderChoices& choices, const FrameConsumer& consume, const std::function<bool()>& stop,
                          const std::function<void(const RenderProgress&)>& progress = {});

}  // namespace credits_window
