// Video frames written to files: raw YUV 4:2:0 in one YUV4MPEG2 file (.y4m), or a numbered
// sequence of PNG files. Frames come as rows of 0x00RRGGBB pixels.
//
// Nothing half-written is ever left under the names asked for: each file is written under a
// temporary name beside it (".partial" added) and renamed when Finish is called, replacing
// any file of that name before. A FrameFile that goes unfinished (a failure, Ctrl-C) removes
// what it wrote.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "io/video_module.h"

namespace io {

// A frame's rows, top down, each the frame's width of pixels: wherever they are, so that a
// frame is taken from the window's own rows without a copy of them being made.
using FrameRows = std::span<const std::uint32_t* const>;

// The rows of `height` rows of pixels `pitch` apart from `pixels`.
std::vector<const std::uint32_t*> RowsOf(const std::uint32_t* pixels, std::ptrdiff_t pitch, int height);

class FrameFile {
 public:
  virtual ~FrameFile() = default;
  // The next frame: height rows of width pixels. Throws Failure when it cannot be written (a
  // full disk, for one).
  virtual void Write(FrameRows rows) = 0;
  // Every frame is written: each file takes its name.
  virtual void Finish() = 0;
};

// YUV4MPEG2 at `fps_num`/`fps_den` frames a second: BT.709, limited range, 4:2:0 sited as
// JPEG's (between the pixels it covers). Width and height are even.
std::unique_ptr<FrameFile> OpenY4m(const std::filesystem::path& out, int width, int height, int fps_num, int fps_den);

// One PNG a frame (8-bit RGB, or RGBA from 0xAARRGGBB with `alpha`), named by `pattern` with
// its %d or %0Nd as the frame's number from 1; none where the program was built without zlib.
std::unique_ptr<FrameFile> OpenPngSequence(const std::string& pattern, int width, int height, bool alpha = false);

// A video encoded by the module at `module` (io/video_module.h), which is loaded now: none
// where this system has no such module. Throws Failure where the module or FFmpeg's
// libraries cannot load, saying what to install. `settings` is told what it encodes with.
std::unique_ptr<FrameFile> OpenEncodedVideo(const std::filesystem::path& module, const std::filesystem::path& out,
                                            VideoCodec codec, int width, int height, int fps_num, int fps_den,
                                            bool alpha, std::string* settings);

// The name of frame `number` in `pattern` (its one %d or %0Nd).
std::string FrameName(const std::string& pattern, int number);

}  // namespace io
