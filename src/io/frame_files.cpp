#include "io/frame_files.h"

#if CREDITS_PNG
#include <zlib.h>
#endif
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "base/utf8.h"
#include "io/yuv420_scroll.h"
#include "os/module.h"
#ifdef _WIN32
#include <cwctype>

#include "os/win32/files.h"
#endif

namespace io {

namespace {

// What cannot take a file, found before a frame is made rather than after the last: a folder
// of that name, or on Windows a device's (NUL, CON, COM1), which every folder has.
void CheckWritable(const std::filesystem::path& out, const std::string& what) {
  std::error_code error;
  if (std::filesystem::is_directory(out, error)) base::FailAt(out, "cannot write " + what + " there: it is a folder");
#ifdef _WIN32
  std::wstring stem = out.stem().wstring();
  for (wchar_t& c : stem) c = wchar_t(std::towupper(c));
  static const wchar_t* const kDevices[] = {L"CON",  L"PRN",  L"AUX",  L"NUL",  L"COM1", L"COM2", L"COM3", L"COM4",
                                            L"COM5", L"COM6", L"COM7", L"COM8", L"COM9", L"LPT1", L"LPT2", L"LPT3"};
  for (const wchar_t* device : kDevices) {
    if (stem == device) base::FailAt(out, "cannot write " + what + " there: it is the name of a device");
  }
#endif
}

// A file's temporary name beside it ("NAME.partial"): renamed over NAME by Keep, removed
// with this if never kept.
class PartialName {
 public:
  explicit PartialName(std::filesystem::path out, const std::string& what = "the video")
      : out_(std::move(out)), partial_(out_), what_(what) {
    CheckWritable(out_, what_);
    partial_ += ".partial";
  }
  ~PartialName() {
    if (kept_) return;
    std::error_code ignored;
    std::filesystem::remove(partial_, ignored);
  }
  PartialName(const PartialName&) = delete;
  PartialName& operator=(const PartialName&) = delete;

  const std::filesystem::path& Path() const { return partial_; }
  void Keep() {
    std::error_code error;
    std::filesystem::rename(partial_, out_, error);
    if (error) base::FailAt(out_, "cannot put " + what_ + " in place: " + error.message());
    kept_ = true;
  }
  const std::string& What() const { return what_; }

 private:
  std::filesystem::path out_;
  std::filesystem::path partial_;
  std::string what_;
  bool kept_ = false;
};

// Why the last write or open failed, in the system's own words.
std::string Reason() {
#ifdef _WIN32
  return os::win32::LastSystemReason();
#else
  return base::LastOsReason();
#endif
}

std::FILE* OpenToWrite(const std::filesystem::path& path) {
#ifdef _WIN32
  // Wide, and past 260 characters: the ANSI code page cannot name most of the world's files.
  return _wfopen(os::win32::LongPathForm(path).c_str(), L"wb");
#else
  return std::fopen(path.c_str(), "wb");
#endif
}

// One file written under its temporary name until Keep closes it and renames it; or, named
// "-", standard output, which is written as it comes.
class PartialFile {
 public:
  explicit PartialFile(std::filesystem::path out, const std::string& what = "the video") {
    if (out == "-") {
#ifdef _WIN32
      os::win32::BinaryStdout();
#endif
      file_ = stdout;
      return;
    }
    name_.emplace(std::move(out), what);
    file_ = OpenToWrite(name_->Path());
    if (file_ == nullptr) Fail();
  }
  ~PartialFile() {
    if (file_ != nullptr && file_ != stdout) std::fclose(file_);
  }
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  void Put(const void* bytes, std::size_t count) {
    if (count != 0 && std::fwrite(bytes, 1, count, file_) != count) Fail();
  }
  // All of it written: a full disk says so here at the latest.
  void Close() {
    if (file_ == stdout) {
      if (std::fflush(stdout) != 0) Fail();
      return;
    }
    if (file_ != nullptr && std::fclose(std::exchange(file_, nullptr)) != 0) Fail();
  }
  // Closed, then renamed over any file of the name asked for.
  void Keep() {
    Close();
    if (name_) name_->Keep();
  }

 private:
  [[noreturn]] void Fail() {
    if (!name_) throw base::Failure("cannot write the video to standard output: " + Reason());
    base::FailAt(name_->Path(), "cannot write " + name_->What() + ": " + Reason());
  }
  std::optional<PartialName> name_;  // destroyed after the file is closed
  std::FILE* file_ = nullptr;
};

class Y4mFile : public FrameFile {
 public:
  Y4mFile(const std::filesystem::path& out, int width, int height, int fps_num, int fps_den)
      : file_(out), yuv_(width, height), luma_bytes_(std::size_t(width) * height) {
    const std::string header = "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) + " F" +
                               std::to_string(fps_num) + ":" + std::to_string(fps_den) +
                               " Ip A1:1 C420jpeg XCOLORRANGE=LIMITED\n";
    file_.Put(header.data(), header.size());
  }

  void Write(FrameRows rows) override {
    const Yuv420Scroll::Planes planes = yuv_.Convert(rows);
    file_.Put("FRAME\n", 6);
    file_.Put(planes.y, luma_bytes_);
    file_.Put(planes.cb, luma_bytes_ / 4);
    file_.Put(planes.cr, luma_bytes_ / 4);
  }

  void Finish() override { file_.Keep(); }

 private:
  PartialFile file_;
  Yuv420Scroll yuv_;
  std::size_t luma_bytes_;
};

#if CREDITS_PNG
void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

void Chunk(std::vector<std::uint8_t>& png, const char type[5], const std::uint8_t* data, std::size_t size) {
  PutBig32(png, std::uint32_t(size));
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data, data + size);
  PutBig32(png, std::uint32_t(crc32(0, png.data() + start, uInt(png.size() - start))));
}

class PngSequence : public FrameFile {
 public:
  PngSequence(std::string pattern, int width, int height, bool alpha)
      : pattern_(std::move(pattern)), width_(width), height_(height), channels_(alpha ? 4 : 3) {
    CheckWritable(Named(1), "a frame");
  }

  void Write(FrameRows rows) override {
    // Each row: filter type 0, then RGB or RGBA.
    const std::size_t row_bytes = 1 + std::size_t(width_) * channels_;
    raw_.resize(row_bytes * height_);
    for (int y = 0; y < height_; ++y) {
      std::uint8_t* out = raw_.data() + row_bytes * y;
      *out++ = 0;
      const std::uint32_t* row = rows[y];
      for (int x = 0; x < width_; ++x) {
        *out++ = std::uint8_t(row[x] >> 16);
        *out++ = std::uint8_t(row[x] >> 8);
        *out++ = std::uint8_t(row[x]);
        if (channels_ == 4) *out++ = std::uint8_t(row[x] >> 24);
      }
    }
    uLongf packed_size = compressBound(uLong(raw_.size()));
    packed_.resize(packed_size);
    // The fastest level: a credits frame is mostly one colour, which it packs well anyway.
    if (compress2(packed_.data(), &packed_size, raw_.data(), uLong(raw_.size()), 1) != Z_OK) {
      throw base::Failure("cannot pack a PNG frame: out of memory");
    }
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutBig32(header, std::uint32_t(width_));
    PutBig32(header, std::uint32_t(height_));
    // 8 bits, RGB (2) or RGBA (6), deflate, no filter choice, no interlace.
    header.insert(header.end(), {8, std::uint8_t(channels_ == 4 ? 6 : 2), 0, 0, 0});
    Chunk(png, "IHDR", header.data(), header.size());
    Chunk(png, "IDAT", packed_.data(), packed_size);
    Chunk(png, "IEND", nullptr, 0);
    frames_.push_back(std::make_unique<PartialFile>(Named(int(frames_.size()) + 1), "a frame"));
    frames_.back()->Put(png.data(), png.size());
    // Closed now, so that a long sequence holds one file open at a time; named at Finish.
    frames_.back()->Close();
  }

  // Each frame takes its name; the frames a longer sequence left past this one's end, named
  // by the same pattern, go, so that the sequence there is this one.
  void Finish() override {
    for (const auto& frame : frames_) frame->Keep();
    for (int number = int(frames_.size()) + 1;; ++number) {
      std::error_code error;
      if (!std::filesystem::is_regular_file(Named(number), error)) break;
      if (!std::filesystem::remove(Named(number), error))
        base::FailAt(Named(number), "cannot remove an older frame: " + error.message());
    }
  }

 private:
  // Frame `number`'s file: the pattern is UTF-8, as the command line gave it.
  std::filesystem::path Named(int number) const { return base::PathFromUtf8(FrameName(pattern_, number)); }
  std::string pattern_;
  int width_;
  int height_;
  int channels_;
  std::vector<std::uint8_t> raw_;
  std::vector<Bytef> packed_;
  std::vector<std::unique_ptr<PartialFile>> frames_;
};
#endif

#ifndef _WIN32
class EncodedVideo : public FrameFile {
 public:
  EncodedVideo(std::unique_ptr<PartialName> name, VideoEncoder* encoder, int width, int height)
      : name_(std::move(name)), encoder_(encoder), width_(width) {
    if (encoder_->TakesYuv420()) yuv_.emplace(width, height);
  }
  // An encoder of 4:2:0 takes this file's own conversion, which makes anew only what a scroll
  // changed (and gives it the very frames a .y4m holds). The others take whole pixels, rows
  // evenly apart, gathered so where they are not.
  void Write(FrameRows rows) override {
    bool written = false;
    if (yuv_) {
      const Yuv420Scroll::Planes planes = yuv_->Convert(rows);
      written = encoder_->WriteYuv420(planes.y, planes.cb, planes.cr);
    } else {
      const std::ptrdiff_t pitch = rows.size() > 1 ? rows[1] - rows[0] : width_;
      bool even = pitch >= width_;
      for (std::size_t y = 1; y < rows.size() && even; ++y) even = rows[y] == rows[0] + std::ptrdiff_t(y) * pitch;
      if (!even) {
        gathered_.resize(std::size_t(width_) * rows.size());
        for (std::size_t y = 0; y < rows.size(); ++y) std::copy_n(rows[y], width_, gathered_.data() + y * width_);
      }
      written = even ? encoder_->Write(rows[0], pitch) : encoder_->Write(gathered_.data(), width_);
    }
    if (!written) base::FailAt(name_->Path(), encoder_->Error());
  }
  void Finish() override {
    if (!encoder_->Finish()) base::FailAt(name_->Path(), encoder_->Error());
    name_->Keep();
  }

 private:
  std::unique_ptr<PartialName> name_;  // the file goes after the encoder has closed it
  std::unique_ptr<VideoEncoder> encoder_;
  int width_;
  std::optional<Yuv420Scroll> yuv_;
  std::vector<std::uint32_t> gathered_;
};
#endif

}  // namespace

std::unique_ptr<FrameFile> OpenEncodedVideo(const std::filesystem::path& module, const std::filesystem::path& out,
                                            VideoCodec codec, int width, int height, int fps_num, int fps_den,
                                            bool alpha, std::string* settings) {
#ifdef _WIN32
  (void)module, (void)out, (void)codec, (void)width, (void)height, (void)fps_num, (void)fps_den, (void)alpha,
      (void)settings;
  return nullptr;
#else
  std::error_code missing;
  if (!std::filesystem::exists(module, missing)) {
    base::FailAt(module,
                 "cannot write this video: the program's video module is not there (on Debian, install "
                 "the credits-video package; or write .y4m and encode it)");
  }
  // Never unloaded: FFmpeg's libraries stay for the rest of the run.
  os::Module library(module.string());
  auto open = library.Find<OpenVideo>("credits_open_video");
  if (open == nullptr) {
    const std::string& why = library.Why();
    // Only FFmpeg's libraries missing are the user's to install; anything else is a broken module.
    const bool ffmpeg = why.find("libav") != std::string::npos || why.find("libsw") != std::string::npos;
    throw base::Failure(
        "cannot write this video: " + why +
        (ffmpeg ? " (FFmpeg's libraries: apt install libavcodec59 libavformat59 libswscale6)"
                : " (the program's video module is broken: reinstall it, on Debian the credits-video package)"));
  }
  auto name = std::make_unique<PartialName>(out);
  std::string error;
  VideoEncoder* encoder = open(name->Path().c_str(), codec, width, height, fps_num, fps_den, alpha, &error);
  if (encoder == nullptr) base::FailAt(name->Path(), error);
  if (settings != nullptr) *settings = encoder->Settings();
  return std::make_unique<EncodedVideo>(std::move(name), encoder, width, height);
#endif
}

std::vector<const std::uint32_t*> RowsOf(const std::uint32_t* pixels, std::ptrdiff_t pitch, int height) {
  std::vector<const std::uint32_t*> rows(std::size_t(std::max(height, 0)));
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = pixels + std::ptrdiff_t(y) * pitch;
  return rows;
}

std::string FrameName(const std::string& pattern, int number) {
  const std::size_t at = pattern.find('%');
  const std::size_t d = pattern.find('d', at);
  int width = 0;
  if (d > at + 1) width = std::stoi(pattern.substr(at + 2, d - at - 2));
  std::string digits = std::to_string(number);
  if (int(digits.size()) < width) digits.insert(0, std::size_t(width) - digits.size(), '0');
  return pattern.substr(0, at) + digits + pattern.substr(d + 1);
}

std::unique_ptr<FrameFile> OpenY4m(const std::filesystem::path& out, int width, int height, int fps_num, int fps_den) {
  return std::make_unique<Y4mFile>(out, width, height, fps_num, fps_den);
}

std::unique_ptr<FrameFile> OpenPngSequence(const std::string& pattern, int width, int height, bool alpha) {
#if CREDITS_PNG
  return std::make_unique<PngSequence>(pattern, width, height, alpha);
#else
  (void)pattern, (void)width, (void)height, (void)alpha;
  return nullptr;
#endif
}

}  // namespace io
