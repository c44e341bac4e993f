/*
 * Plays the credits window off screen and writes its frames to a video or image output.
 * RenderCommand is the outer half: it opens the output on another thread, prints progress to
 * stderr and turns the outcome into an exit status. RenderFrames is the inner half: it builds the
 * form, steps the platform's time frame by frame and passes the rows to a callback, knowing
 * nothing of files. They meet in the progress callback, whose first call, at zero frames, comes
 * before any rows and is where the output is taken over.
 */
#include "credits_window/render.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <future>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "backends/offscreen/offscreen_platform.h"
#include "base/failure.h"
#include "base/utf8.h"
#include "credits_window/credits_check.h"
#include "credits_window/frm_vesk.h"
#include "io/frame_files.h"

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
  // Zero alpha would divide by zero below, and at 255 both forms of the pixel are the same.
  if (alpha == 0 || alpha == 255) return premultiplied;
  std::uint32_t pixel = alpha << 24;
  for (int shift : {0, 8, 16}) {
    // Adding half of alpha rounds to nearest: a channel of 64 under alpha 128 becomes (16320 + 64)
    // / 128 = 128. The minimum keeps a channel larger than its alpha from spilling into the next
    // one.
    pixel |= std::min<std::uint32_t>(255, ((premultiplied >> shift & 0xFF) * 255 + alpha / 2) / alpha) << shift;
  }
  return pixel;
}

std::string Rate(const RenderChoices& choices) {
  // A whole rate prints without decimals; 30000 over 1001 prints as 29.970.
  if (choices.fps_den == 1) return std::to_string(choices.fps_num);
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", double(choices.fps_num) / choices.fps_den);
  return text;
}

// OUT opened for its format; `settings` told what it is written with.
std::unique_ptr<io::FrameFile> OpenOut(const RenderChoices& choices, const std::filesystem::path& folder,
                                       std::string& settings) {
  // Stays as it is for Y4M; the other formats replace it.
  settings = "raw frames";
  switch (choices.format) {
    case VideoFormat::kY4m:
      return io::OpenY4m(base::PathFromUtf8(choices.out), choices.width, choices.height, choices.fps_num,
                         choices.fps_den);
    case VideoFormat::kPngSequence: {
      settings = choices.transparent ? "8-bit RGBA" : "8-bit RGB";
      std::unique_ptr<io::FrameFile> out =
          io::OpenPngSequence(choices.out, choices.width, choices.height, choices.transparent);
      if (out == nullptr) throw base::Failure("this build writes no PNG: it was made without zlib");
      return out;
    }
    case VideoFormat::kMp4:
    case VideoFormat::kWebm:
    case VideoFormat::kMov: {
      const io::VideoCodec codec = choices.format == VideoFormat::kMp4    ? io::VideoCodec::kH264
                                   : choices.format == VideoFormat::kWebm ? io::VideoCodec::kVp9
                                                                          : io::VideoCodec::kProRes;
      std::unique_ptr<io::FrameFile> out =
          io::OpenEncodedVideo(folder / "credits-video.so", base::PathFromUtf8(choices.out), codec, choices.width,
                               choices.height, choices.fps_num, choices.fps_den, choices.transparent, &settings);
      if (out == nullptr) {
        throw base::Failure(
            "this system's program writes .y4m and PNG sequences: encode the .y4m (ffmpeg -i credits.y4m "
            "credits.mp4)");
      }
      return out;
    }
  }
  throw base::Failure("no such format");
}

}  // namespace

int RenderCommand(const CommandLine& line, const std::function<std::filesystem::path()>& program_folder, bool terminal,
                  const std::function<int()>& stopped) {
  const RenderChoices& choices = line.render;
  const std::string shown = ShownAs(choices.out);
  try {
    // The program's folder is looked up only where something is needed from it: the default
    // credits, or the module that encodes video. A named file rendered to Y4M or PNG leaves it
    // empty.
    const std::filesystem::path folder =
        line.file.empty() || FormatInfo(choices.format).encoded ? program_folder() : std::filesystem::path();
    // OUT is opened (the video module loaded, the encoder started: 30 ms) while the credits
    // load, and taken before the first frame: what cannot be written is still said before any
    // frame is made. Where the credits fail too, theirs is the failure reported.
    std::string settings;
    // The task writes `settings` by reference, so that string must not be read before get() has
    // returned. It is also declared ahead of the future, whose destructor waits for the task, so
    // an early return cannot leave the thread with a dead reference.
    std::future<std::unique_ptr<io::FrameFile>> opening =
        std::async(std::launch::async, [&] { return OpenOut(choices, folder, settings); });
    std::unique_ptr<io::FrameFile> out;
    const auto started = std::chrono::steady_clock::now();
    auto last_shown = started;
    int total = 0;
    const RenderResult rendered = RenderFrames(
        folder, line.file.empty() ? std::filesystem::path() : base::PathFromUtf8(line.file), choices,
        [&](io::FrameRows rows) { out->Write(rows); }, [&] { return stopped() != 0; },
        [&](const RenderProgress& progress) {
          total = progress.total;
          if (progress.frames == 0) {
            // get() waits for the opening to finish and rethrows its failure here, which leaves
            // RenderFrames before a frame is made and reaches the handlers below. Later calls have
            // a frame count above zero, so it runs once.
            out = opening.get();
            const double rate = double(choices.fps_num) / choices.fps_den;
            std::fprintf(stderr,
                         "credits: %dx%d at %s fps, %d pixel%s a frame (the window drawn at %.4g dpi), the end "
                         "message held %.2f s, %s\n",
                         choices.width, choices.height, Rate(choices).c_str(), progress.step,
                         progress.step == 1 ? "" : "s", progress.dots_per_inch, progress.hold / rate, settings.c_str());
            if (progress.held_longer) {
              std::fprintf(stderr,
                           "credits: even the slowest pace, a quarter of the window's, ends the scroll sooner: "
                           "the end message holds the rest\n");
            }
            return;
          }
          const auto now = std::chrono::steady_clock::now();
          // Progress is redrawn at most four times a second, except that the last frame is shown
          // whatever the time, so the line ends on the full count.
          if (!terminal || (now - last_shown < std::chrono::milliseconds(250) && progress.frames != progress.total)) {
            return;
          }
          last_shown = now;
          const double seconds = std::chrono::duration<double>(now - started).count();
          const double rate = seconds > 0 ? progress.frames / seconds : 0.0;
          std::fprintf(stderr, "\rcredits: frame %d of %d, %.0f fps, %.0f s left   ", progress.frames, progress.total,
                       rate, rate > 0 ? (progress.total - progress.frames) / rate : 0.0);
        });
    // When the form fails to start, the progress callback has not run and `out` is still null, so
    // this return has to come before Finish.
    if (rendered.status != 0) return rendered.status;  // the credits' report is out already
    if (terminal) std::fputc('\n', stderr);
    // Asked again here because RenderFrames returns a zero status for a stop as well. The exit
    // status follows the shell's convention: signal 2 gives 130. `out` is dropped without Finish.
    if (const int signal = stopped(); signal != 0) {
      std::fprintf(stderr, "credits: stopped after %d of %d frames; nothing written\n", rendered.frames, total);
      return 128 + signal;
    }
    // Reached only with a zero status and no stop pending; the success line is printed after it,
    // so a failure thrown here is reported instead.
    out->Finish();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The video's length is frames times the rate's inverse: 300 frames at 30000/1001 make 10.01
    // s.
    std::fprintf(stderr, "credits: wrote %s: %d frames (%.2f s of video) in %.1f s\n", shown.c_str(), rendered.frames,
                 rendered.frames * double(choices.fps_den) / choices.fps_num, seconds);
    return 0;
  } catch (const base::Failure& failure) {
    // The progress line ends without a newline, so a terminal needs one before the message.
    if (terminal) std::fputc('\n', stderr);
    std::fprintf(stderr, "credits: %s\n", failure.what());
    return 1;
  } catch (const std::bad_alloc&) {
    // Frames too large for the memory there is: reported as the window's own failure would be,
    // and what was written is removed with the file that held it.
    if (terminal) std::fputc('\n', stderr);
    std::fprintf(stderr, "credits: out of memory for frames of %dx%d\n", choices.width, choices.height);
    return 1;
  }
}

RenderResult RenderFrames(const std::filesystem::path& program_folder, const std::filesystem::path& file,
                          const RenderChoices& choices, const FrameConsumer& consume, const std::function<bool()>& stop,
                          const std::function<void(const RenderProgress&)>& progress) {
  backends::OffscreenPlatform platform;
  platform.SetScreen(RenderScreen(choices));
  Showing showing;
  showing.duration = choices.duration;
  frmVesk* form = nullptr;
  // The loop receives ownership of the form; `form` is a bare pointer to the latest one made, read
  // only once Start has succeeded and while `loop` lives.
  forms::EventLoop loop(platform, [&](const forms::Screen& screen) {
    auto made = std::make_unique<frmVesk>(program_folder, screen, file, showing);
    form = made.get();
    return made;
  });
  // Each frame is read from the window's own rows where they are all it shows.
  platform.Sink().SetCopiesOnlyWhatItMust();
  std::vector<std::uint32_t> straight;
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
  // The end message's hold in whole frames, rounded to nearest: 5 s at 40 ms a frame is 125. At
  // least one frame is kept, so the message appears even when its hold is shorter than half a
  // frame.
  done.hold = int(std::max<std::int64_t>(1, std::llround(double(form->Timer2.Period().count()) / frame.count())));
  done.held_longer = form->HeldLonger();
  done.total = int(form->TicksToEnd() + done.hold);
  // Called before the loop so that the receiver can prepare its output; `consume` may rely on
  // that.
  if (progress) progress(done);
  while (done.frames < done.total && !(stop && stop())) {
    // Frame 0 is taken as the form stands after Start. Later times are multiples of the period
    // counted from the start, not added up: frame 3 runs to three periods.
    if (done.frames > 0) platform.RunUntil(loop, frame * done.frames);
    // A window that ends early cuts the video short: its status is passed on, and the frame it
    // ended in is not consumed.
    if (loop.Ended()) {
      result.status = loop.ExitStatus();
      break;
    }
    std::vector<const image::Pixel*> rows = platform.Sink().Rows();
    if (choices.transparent) {
      // Told apart from the window's premultiplied pixels.
      const std::size_t width = std::size_t(platform.FrameWidth());
      // Sized before any row pointer into it is taken, since growing could move the buffer.
      straight.resize(width * rows.size());
      for (std::size_t y = 0; y < rows.size(); ++y) {
        std::transform(rows[y], rows[y] + width, straight.data() + y * width, Straight);
        // The row now points into `straight`, which the next frame overwrites, so a consumer must
        // be done with the rows when it returns.
        rows[y] = straight.data() + y * width;
      }
    }
    consume(rows);
    // Counted after `consume` returns, so a stop or an early end reports only frames handed over.
    ++done.frames;
    if (progress) progress(done);
  }
  result.frames = done.frames;
  return result;
}

}  // namespace credits_window
