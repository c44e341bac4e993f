// What the video module (credits-video.so, FFmpeg's libraries behind it) offers the program:
// an encoder for each of H.264 in MP4, VP9 in WebM and ProRes in QuickTime. The module is
// loaded only to render one of those, so that nothing else maps FFmpeg's libraries.
//
// No exception crosses between the module and the program: an encoder says it failed, and
// why, and the program throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace io {

enum class VideoCodec { kH264, kVp9, kProRes };

class VideoEncoder {
 public:
  virtual ~VideoEncoder() = default;
  // The next frame, 0x00RRGGBB pixels; false on a failure, said by Error.
  virtual bool Write(const std::uint32_t* pixels, std::ptrdiff_t pitch) = 0;
  // Whether it encodes 4:2:0 from planes the program makes (BT.709, limited range, chroma
  // centred), which WriteYuv420 takes in place of Write's pixels.
  virtual bool TakesYuv420() const = 0;
  // The next frame as its Y, Cb and Cr planes, rows unpadded. They are read where they are,
  // not copied: they must stay as they are until the next call (or Finish) returns, and the
  // call returns only once the frame before has been taken in by the encoder.
  virtual bool WriteYuv420(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr) = 0;
  // Flushes what the encoder holds and closes the file.
  virtual bool Finish() = 0;
  virtual std::string Error() const = 0;
  // What it encodes with, for the report: "libx264 crf 18, yuv420p, BT.709".
  virtual std::string Settings() const = 0;
};

// The module's one entry, "credits_open_video": an encoder writing `path`, or null with
// `error` said. With `alpha`, frames are 0xAARRGGBB, not premultiplied, and VP9 and ProRes
// keep the alpha channel (H.264 has none).
using OpenVideo = VideoEncoder* (*)(const char* path, VideoCodec codec, int width, int height, int fps_num, int fps_den,
                                    bool alpha, std::string* error);

}  // namespace io
