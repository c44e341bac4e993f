// The video module: frames encoded by FFmpeg's libraries (libavformat, libavcodec,
// libswscale, libavutil), built as a module of its own so that only a render of a video
// loads them.
//
// - H.264 in MP4: libx264 at CRF 18, yuv420p, +faststart;
// - VP9 in WebM: libvpx-vp9 at CRF 30 with row-mt;
// - ProRes 422 HQ in QuickTime: prores_ks, yuv422p10le.
// Each is BT.709, limited range, tagged so (primaries, transfer, matrix, range). 4:2:0 comes
// made by the program, as its .y4m has it (from what a scroll changed alone), and is read
// where the program made it; the rest is turned from RGB by libswscale. Either is made on the
// program's thread while the encoder's encodes the frame before.
#include <algorithm>
#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "io/video_module.h"

namespace {

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

struct Choice {
  const char* encoder;
  const char* container;
  AVPixelFormat format;
  const char* settings;
};

Choice ChoiceFor(io::VideoCodec codec, bool alpha) {
  switch (codec) {
    case io::VideoCodec::kH264:
      return {"libx264", "mp4", AV_PIX_FMT_YUV420P, "libx264 crf 18 preset medium, yuv420p"};
    case io::VideoCodec::kVp9:
      return alpha ? Choice{"libvpx-vp9", "webm", AV_PIX_FMT_YUVA420P, "libvpx-vp9 crf 30 row-mt, yuva420p"}
                   : Choice{"libvpx-vp9", "webm", AV_PIX_FMT_YUV420P, "libvpx-vp9 crf 30 row-mt, yuv420p"};
    case io::VideoCodec::kProRes:
      return alpha ? Choice{"prores_ks", "mov", AV_PIX_FMT_YUVA444P10LE, "prores_ks 4444, yuva444p10le"}
                   : Choice{"prores_ks", "mov", AV_PIX_FMT_YUV422P10LE, "prores_ks 422 HQ, yuv422p10le"};
  }
  return {};
}

class Encoder : public io::VideoEncoder {
 public:
  ~Encoder() override {
    {
      const std::lock_guard lock(lock_);
      given_ = false;
      ending_ = true;
      changed_.notify_all();
    }
    if (worker_.joinable()) worker_.join();
    if (format_ != nullptr && format_->pb != nullptr) avio_closep(&format_->pb);
    avformat_free_context(format_);
    avcodec_free_context(&codec_);
    av_frame_free(&frame_);
    av_frame_free(&next_);
    if (source_ != nullptr) source_->data[0] = nullptr;
    av_frame_free(&source_);
    av_packet_free(&packet_);
    sws_freeContext(scale_);
  }

  bool Open(const char* path, io::VideoCodec codec, int width, int height, int fps_num, int fps_den, bool alpha) {
    choice_ = ChoiceFor(codec, alpha);
    const AVCodec* found = avcodec_find_encoder_by_name(choice_.encoder);
    if (found == nullptr) return Fail(std::string("FFmpeg has no ") + choice_.encoder + " encoder here");
    int status = avformat_alloc_output_context2(&format_, nullptr, choice_.container, path);
    if (status < 0) return Fail("cannot make the " + std::string(choice_.container) + " file: " + AvError(status));
    AVStream* stream = avformat_new_stream(format_, nullptr);
    codec_ = avcodec_alloc_context3(found);
    if (stream == nullptr || codec_ == nullptr) return Fail("out of memory");
    codec_->width = width;
    codec_->height = height;
    codec_->time_base = AVRational{fps_den, fps_num};
    codec_->framerate = AVRational{fps_num, fps_den};
    codec_->pix_fmt = choice_.format;
    codec_->color_primaries = AVCOL_PRI_BT709;
    codec_->color_trc = AVCOL_TRC_BT709;
    codec_->colorspace = AVCOL_SPC_BT709;
    codec_->color_range = AVCOL_RANGE_MPEG;
    // 4:2:0 comes made by the program, each chroma sample its four pixels' mean: centred.
    if (TakesYuv420()) codec_->chroma_sample_location = AVCHROMA_LOC_CENTER;
    // Zero: the encoder's own choice (x264 takes one and a half a core, and threads its
    // look-ahead), as ffmpeg leaves it.
    codec_->thread_count = 0;
    if ((format_->oformat->flags & AVFMT_GLOBALHEADER) != 0) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    switch (codec) {
      case io::VideoCodec::kH264:
        av_dict_set(&options, "crf", "18", 0);
        av_dict_set(&options, "preset", "medium", 0);
        break;
      case io::VideoCodec::kVp9:
        av_dict_set(&options, "crf", "30", 0);
        av_dict_set(&options, "b", "0", 0);
        av_dict_set(&options, "row-mt", "1", 0);
        av_dict_set(&options, "deadline", "good", 0);
        av_dict_set(&options, "cpu-used", "4", 0);
        break;
      case io::VideoCodec::kProRes:
        av_dict_set(&options, "profile", alpha ? "4" : "3", 0);  // 4444, or 422 HQ
        av_dict_set(&options, "vendor", "apl0", 0);
        if (alpha) av_dict_set(&options, "alpha_bits", "16", 0);
        break;
    }
    status = avcodec_open2(codec_, found, &options);
    av_dict_free(&options);
    if (status < 0) return Fail(std::string("cannot start ") + choice_.encoder + ": " + AvError(status));
    status = avcodec_parameters_from_context(stream->codecpar, codec_);
    if (status < 0) return Fail("cannot describe the video: " + AvError(status));
    stream->time_base = codec_->time_base;
    // A WebM player or editor reads the alpha channel only where the track says it has one.
    if (alpha && codec == io::VideoCodec::kVp9) av_dict_set(&stream->metadata, "alpha_mode", "1", 0);
    stream->avg_frame_rate = codec_->framerate;
    status = avio_open(&format_->pb, path, AVIO_FLAG_WRITE);
    if (status < 0) return Fail(std::string("cannot write the video: ") + AvError(status));
    AVDictionary* muxing = nullptr;
    if (codec == io::VideoCodec::kH264) av_dict_set(&muxing, "movflags", "+faststart", 0);
    status = avformat_write_header(format_, &muxing);
    av_dict_free(&muxing);
    if (status < 0) return Fail("cannot write the video: " + AvError(status));
    stream_ = stream;
    packet_ = av_packet_alloc();
    if (packet_ == nullptr) return Fail("out of memory");
    // Two frames: the one being encoded, and the next, converted meanwhile (or, of 4:2:0,
    // the program's planes lent).
    for (AVFrame** made : {&frame_, &next_}) {
      AVFrame* frame = *made = av_frame_alloc();
      if (frame == nullptr) return Fail("out of memory");
      Describe(frame);
      if (TakesYuv420()) continue;
      if ((status = av_frame_get_buffer(frame, 0)) < 0) return Fail("out of memory: " + AvError(status));
    }
    // 0x00RRGGBB in memory is B, G, R, 0. Full-range RGB in, BT.709 limited range out, in
    // slices on a quarter of the cores (up to four): on the program's thread, beside the
    // encoder's, which wants the rest (on every core, the two slowed each other).
    scale_ = sws_alloc_context();
    source_ = av_frame_alloc();
    if (scale_ == nullptr || source_ == nullptr) return Fail("out of memory");
    av_opt_set_int(scale_, "srcw", width, 0);
    av_opt_set_int(scale_, "srch", height, 0);
    const AVPixelFormat given = alpha ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR0;
    av_opt_set_int(scale_, "src_format", given, 0);
    av_opt_set_int(scale_, "dstw", width, 0);
    av_opt_set_int(scale_, "dsth", height, 0);
    av_opt_set_int(scale_, "dst_format", choice_.format, 0);
    av_opt_set_int(scale_, "sws_flags", SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, 0);
    av_opt_set_int(scale_, "threads", int(std::clamp(std::thread::hardware_concurrency() / 4, 1u, 4u)), 0);
    if (sws_init_context(scale_, nullptr, nullptr) < 0) return Fail("cannot convert the frames' colours");
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(scale_, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    source_->format = given;
    source_->width = width;
    source_->height = height;
    source_->color_range = AVCOL_RANGE_JPEG;
    return true;
  }

  // The frame is made here, on the program's thread (converted from RGB, or its planes
  // copied), into the frame the encoder's thread takes next, while that thread encodes the one
  // before.
  bool Write(const std::uint32_t* pixels, std::ptrdiff_t pitch) override {
    return Give([&] { return Convert(pixels, pitch, next_); });
  }

  bool TakesYuv420() const override { return choice_.format == AV_PIX_FMT_YUV420P; }

  // Lent, not copied: once the frame before has been encoded, so that the program's planes
  // are read by one frame at a time.
  bool WriteYuv420(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr) override {
    return Give([&] { return Lend({y, cb, cr}, next_); }, true);
  }

  // Fills the frame the encoder's thread takes next with `fill`, once that thread has taken
  // the one before (with `encoded`, once it has encoded it).
  template <typename Fill>
  bool Give(Fill fill, bool encoded = false) {
    {
      std::unique_lock lock(lock_);
      // An encoder that failed takes no frame again, the one given it included: it is waited
      // for no longer.
      changed_.wait(lock, [&] { return (!given_ && !(encoded && working_)) || failed_; });
      if (failed_) return false;
    }
    // The next frame is this thread's until it is given.
    if (!fill()) return false;
    next_->pts = next_pts_++;
    const std::lock_guard lock(lock_);
    if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
    given_ = true;
    changed_.notify_all();
    return true;
  }

  bool Finish() override {
    {
      std::unique_lock lock(lock_);
      changed_.wait(lock, [this] { return (!given_ && !working_) || failed_; });
      ending_ = true;
      changed_.notify_all();
    }
    if (worker_.joinable()) worker_.join();
    if (failed_) return false;
    if (!Send(nullptr)) return false;
    const int status = av_write_trailer(format_);
    if (status < 0) return Fail("cannot end the video: " + AvError(status));
    const int closed = avio_closep(&format_->pb);
    if (closed < 0) return Fail("cannot write the video: " + AvError(closed));
    return true;
  }

  std::string Error() const override { return error_; }
  std::string Settings() const override { return choice_.settings; }

 private:
  void Work() {
    std::unique_lock lock(lock_);
    for (;;) {
      changed_.wait(lock, [this] { return given_ || ending_; });
      if (!given_) return;
      std::swap(next_, frame_);
      given_ = false;
      working_ = true;
      changed_.notify_all();
      lock.unlock();
      // Its failure is said (error_) before failed_ is set, under the lock the program's
      // thread takes to read it.
      const bool encoded = Send(frame_);
      lock.lock();
      working_ = false;
      failed_ = !encoded;
      changed_.notify_all();
      if (failed_) return;
    }
  }

  bool Convert(const std::uint32_t* pixels, std::ptrdiff_t pitch, AVFrame* into) {
    int status = av_frame_make_writable(into);
    if (status < 0) return Fail("out of memory: " + AvError(status));
    source_->data[0] = reinterpret_cast<std::uint8_t*>(const_cast<std::uint32_t*>(pixels));
    source_->linesize[0] = int(pitch * 4);
    status = sws_scale_frame(scale_, into, source_);
    source_->data[0] = nullptr;
    if (status < 0) return Fail("cannot convert a frame's colours: " + AvError(status));
    return true;
  }

  void Describe(AVFrame* frame) const {
    frame->format = choice_.format;
    frame->width = codec_->width;
    frame->height = codec_->height;
    frame->color_primaries = AVCOL_PRI_BT709;
    frame->color_trc = AVCOL_TRC_BT709;
    frame->colorspace = AVCOL_SPC_BT709;
    frame->color_range = AVCOL_RANGE_MPEG;
  }

  // `into` made to show the program's planes where they are. FFmpeg is handed them as
  // buffers it may reference but never frees, so that it takes no copy of its own either.
  bool Lend(const std::array<const std::uint8_t*, 3>& planes, AVFrame* into) {
    av_frame_unref(into);
    Describe(into);
    const int width[3] = {into->width, into->width / 2, into->width / 2};
    const int height[3] = {into->height, into->height / 2, into->height / 2};
    for (std::size_t plane = 0; plane < 3; ++plane) {
      auto* data = const_cast<std::uint8_t*>(planes[plane]);
      into->buf[plane] = av_buffer_create(
          data, std::size_t(width[plane]) * std::size_t(height[plane]), [](void*, std::uint8_t*) {}, nullptr,
          AV_BUFFER_FLAG_READONLY);
      if (into->buf[plane] == nullptr) return Fail("out of memory");
      into->data[plane] = data;
      into->linesize[plane] = width[plane];
    }
    return true;
  }

  bool Fail(std::string why) {
    error_ = std::move(why);
    return false;
  }

  bool Send(const AVFrame* frame) {
    int status = avcodec_send_frame(codec_, frame);
    if (status < 0) return Fail("cannot encode a frame: " + AvError(status));
    for (;;) {
      status = avcodec_receive_packet(codec_, packet_);
      if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
      if (status < 0) return Fail("cannot encode a frame: " + AvError(status));
      av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
      packet_->stream_index = stream_->index;
      status = av_interleaved_write_frame(format_, packet_);
      if (status < 0) return Fail("cannot write the video: " + AvError(status));
    }
  }

  Choice choice_{};
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVStream* stream_ = nullptr;
  AVFrame* frame_ = nullptr;   // the encoder's thread's: being encoded
  AVFrame* next_ = nullptr;    // the program's thread's until given: converted meanwhile
  AVFrame* source_ = nullptr;  // the pixels given, as FFmpeg sees them
  AVPacket* packet_ = nullptr;
  SwsContext* scale_ = nullptr;
  std::int64_t next_pts_ = 0;
  // The next frame handed to the encoder's thread.
  std::mutex lock_;
  std::condition_variable changed_;
  bool given_ = false;
  bool working_ = false;
  bool ending_ = false;
  bool failed_ = false;
  std::thread worker_;

  std::string error_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) io::VideoEncoder* credits_open_video(const char* path,
                                                                                       io::VideoCodec codec, int width,
                                                                                       int height, int fps_num,
                                                                                       int fps_den, bool alpha,
                                                                                       std::string* error) {
  av_log_set_level(AV_LOG_ERROR);
  auto encoder = std::make_unique<Encoder>();
  if (!encoder->Open(path, codec, width, height, fps_num, fps_den, alpha)) {
    *error = encoder->Error();
    return nullptr;
  }
  return encoder.release();
}
