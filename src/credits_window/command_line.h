// The program's command line: with no arguments it shows the credits beside it; with a FILE,
// that file instead; --check [FILE] judges a file without a window; --render OUT [--fps RATE]
// [--size WxH] [FILE] writes the scroll to a video file; --help and --version answer and end;
// anything else is a usage error.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "credits_window/showing.h"

namespace credits_window {

// What --render writes, picked by OUT's name.
enum class VideoFormat {
  kMp4,          // *.mp4: H.264
  kWebm,         // *.webm: VP9
  kMov,          // *.mov: ProRes 422 HQ
  kY4m,          // *.y4m: raw YUV 4:2:0 frames
  kPngSequence,  // a name holding %d or %0Nd, ending .png: one PNG a frame
};

// What each format is, the one table the command line picks OUT's format from and the render
// opens it by: a new format is a row here and its writer in io/.
struct OutputFormat {
  VideoFormat format;
  const char* ending;  // OUT's, in any case; a PNG sequence's name holds its frame number too
  const char* what;    // as a report names it
  bool alpha;          // it can leave the background transparent
  bool encoded;        // written by the video module, which the program's folder holds
};
std::span<const OutputFormat> OutputFormats();
const OutputFormat& FormatInfo(VideoFormat format);

struct RenderChoices {
  std::string out;  // as named: a file, or a pattern for a sequence
  VideoFormat format = VideoFormat::kY4m;
  int fps_num = 50;  // frames a second, as a fraction
  int fps_den = 1;
  int width = 1920;  // the frame's size
  int height = 1080;
  bool transparent = false;  // the background left transparent, with an alpha channel
  double duration = 0.0;     // seconds the video lasts, or 0 for the window's own pace
};

struct CommandLine {
  Showing showing;  // kShow: --speed and --loop
  enum class Action { kShow, kCheck, kRender, kHelp, kVersion, kUsageError };
  Action action = Action::kShow;
  std::string file;      // kShow, kCheck, kRender: the credits file named, or empty for about.txt beside the program
  std::string error;     // kUsageError: what was wrong
  RenderChoices render;  // kRender
};

// `arguments` without the program's own name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// What --help prints, for a program invoked as `name`.
std::string Usage(const std::string& name);
// What --version prints: "credits 1.0".
std::string VersionLine();

}  // namespace credits_window
