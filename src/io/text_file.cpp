#include "io/text_file.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <ios>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "base/failure.h"
#include "io/text_encoding.h"
#ifdef _WIN32
#include "os/win32/files.h"
#endif

namespace platform {

namespace {

constexpr std::size_t kBufferBytes = 1 << 16;

std::string KindOf(std::filesystem::file_type type) {
  switch (type) {
    case std::filesystem::file_type::fifo:
      return "a FIFO (a named pipe)";
    case std::filesystem::file_type::character:
      return "a character device";
    case std::filesystem::file_type::block:
      return "a block device";
    case std::filesystem::file_type::socket:
      return "a socket";
    default:
      return "not a regular file";
  }
}

// Why `path` cannot be read as a text file, or "" when it may be (or when only opening it
// can tell, as for a missing file, whose OS reason the open gives).
std::string Unreadable(const std::filesystem::path& given, std::uintmax_t& size, std::uintmax_t max_bytes) {
#ifdef _WIN32
  const std::filesystem::path path = win32::LongPathForm(given);
#else
  const std::filesystem::path& path = given;
#endif
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error) return "";
  if (status.type() == std::filesystem::file_type::directory) return "cannot open the file for reading: it is a folder";
  if (status.type() != std::filesystem::file_type::regular) {
    std::string what = KindOf(status.type());
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) {
      const std::filesystem::path target = std::filesystem::read_symlink(path, error);
      what = "a link to " + what + (error ? "" : " (" + target.string() + ")");
    }
    return "cannot read the file: it is " + what + ", not a file";
  }
  size = std::filesystem::file_size(path, error);
  if (!error && size > max_bytes) {
    return "the file is " + std::to_string(size) + " bytes, more than the " + std::to_string(max_bytes) +
           " a credits file may have";
  }
  return "";
}

// A line's room serves the next line, but room past a buffer's worth is let go first: one
// huge line is not kept for the rest of the run.
void EmptyForTheNextLine(std::string& line) {
  if (line.capacity() > kBufferBytes) std::string().swap(line);
  line.clear();
}

}  // namespace

// Splits a file into lines on a thread of its own, in batches, at most kAheadBytes ahead of
// the lines taken: the reader then only copies each line out. What stops the splitting (a
// read error, memory) is passed on after the lines before it, to be thrown where reading it
// at once would have thrown it.
class TextFile::ReadAhead {
 public:
  explicit ReadAhead(TextFile& file) : file_(file), thread_([this] { Split(); }) {}
  ~ReadAhead() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  bool AtEnd() {
    if (next_ < taking_.ends.size()) return false;
    // This batch is taken: on to the next, waiting for it if need be.
    if (taking_.failure) std::rethrow_exception(taking_.failure);
    if (taking_.last) return true;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !ready_.empty(); });
    queued_bytes_ -= BytesOf(ready_.front());
    taking_ = std::move(ready_.front());
    ready_.pop_front();
    lock.unlock();
    changed_.notify_all();
    next_ = 0;
    return AtEnd();
  }

  // The next line: AtEnd() must have been false.
  void Take(std::string& line) {
    const std::size_t from = next_ == 0 ? 0 : taking_.ends[next_ - 1];
    const std::size_t to = taking_.ends[next_++];
    if (from == 0 && to == taking_.bytes.size() && to > kBufferBytes) {
      line.swap(taking_.bytes);  // a long line comes alone, and is not copied
    } else {
      EmptyForTheNextLine(line);
      line.append(taking_.bytes, from, to - from);
    }
  }

 private:
  static constexpr std::size_t kBatchBytes = 16 << 10;
  static constexpr std::size_t kBatchLines = 512;
  static constexpr std::size_t kAheadBytes = 256 << 10;
  struct Batch {
    std::string bytes;              // the lines, one after another
    std::vector<std::size_t> ends;  // where each ends in bytes
    std::exception_ptr failure;     // what stopped the splitting after these lines
    bool last = false;              // no lines come after these
  };

  void Split() {
    Batch batch;
    std::string line;
    for (std::uint64_t number = 1;; ++number) {
      try {
        if (file_.AtEndHere()) {
          batch.last = true;
          Pass(std::move(batch));
          return;
        }
        file_.ReadLineHere(line, number);
        // A long line goes alone, as it was read.
        const bool long_line = line.size() > kBufferBytes;
        if (long_line && !batch.ends.empty() && !Pass(std::exchange(batch, {}))) return;
        if (long_line) {
          batch.bytes.swap(line);
        } else {
          batch.bytes += line;
        }
        batch.ends.push_back(batch.bytes.size());
      } catch (...) {
        batch.failure = std::current_exception();
        Pass(std::move(batch));
        return;
      }
      if ((batch.bytes.size() >= kBatchBytes || batch.ends.size() >= kBatchLines) && !Pass(std::exchange(batch, {}))) {
        return;
      }
    }
  }

  static std::size_t BytesOf(const Batch& batch) {
    return batch.bytes.size() + batch.ends.size() * sizeof(std::size_t);
  }

  // False when the file is closed meanwhile.
  bool Pass(Batch batch) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopping_ || queued_bytes_ < kAheadBytes; });
    if (stopping_) return false;
    queued_bytes_ += BytesOf(batch);
    ready_.push_back(std::move(batch));
    lock.unlock();
    changed_.notify_all();
    return true;
  }

  TextFile& file_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> ready_;
  std::size_t queued_bytes_ = 0;
  bool stopping_ = false;
  Batch taking_;  // the reader's alone
  std::size_t next_ = 0;
  std::thread thread_;  // last: it starts once the rest is made
};

TextFile::TextFile(std::filesystem::path path, std::uintmax_t read_ahead_from, std::uintmax_t max_bytes, bool as_read)
    : path_(std::move(path)), max_bytes_(max_bytes), as_read_(as_read), buffer_(kBufferBytes) {
  if (const std::string cause = Unreadable(path_, size_, max_bytes_); !cause.empty()) FailAt(path_, cause);
#ifdef _WIN32
  // The C++ library takes a Unix link to a device under Wine for a file, and a long path for
  // none at all.
  if (const std::string cause = win32::NotAFile(path_); !cause.empty()) FailAt(path_, cause);
  const std::filesystem::path opened = win32::LongPathForm(path_);
#else
  const std::filesystem::path& opened = path_;
#endif
  // Through the path itself, which is wide on Windows: any name the file system takes opens.
  if (file_.open(opened, std::ios::in | std::ios::binary) == nullptr) {
#ifdef _WIN32
    // The system's own words, in the user's language: a file another program holds open is
    // a sharing violation there, where the C library says only "Permission denied".
    FailAt(path_, "cannot open the file for reading: " + win32::LastSystemReason());
#else
    FailAt(path_, "cannot open the file for reading: " + LastOsReason());
#endif
  }
  // The byte-order mark, if any, says how the rest is encoded.
  Fill();
  const std::size_t have = end_ - at_;
  if (have >= 3 && std::memcmp(&buffer_[at_], "\xEF\xBB\xBF", 3) == 0) {
    at_ += 3;
  } else if (have >= 2 && buffer_[at_] == 0xFF && buffer_[at_ + 1] == 0xFE) {
    at_ += 2;
    encoding_ = Encoding::kUtf16Le;
  } else if (have >= 2 && buffer_[at_] == 0xFE && buffer_[at_ + 1] == 0xFF) {
    at_ += 2;
    encoding_ = Encoding::kUtf16Be;
  }
  if (size_ >= read_ahead_from) {
    try {
      ahead_ = std::make_unique<ReadAhead>(*this);
    } catch (const std::system_error&) {
      // No thread to be had: read as the lines are asked for.
    }
  }
}

TextFile::~TextFile() = default;

// Up to `count` bytes into `into`; fewer only at the end of the file. A read error is a
// failure, never a shorter file.
std::size_t TextFile::Read(unsigned char* into, std::size_t count) {
  try {
    // Never more than one byte past the limit, which is enough to know it was passed.
    const std::uintmax_t room = max_bytes_ - std::min(consumed_, max_bytes_) + 1;
    const auto got = file_.sgetn(reinterpret_cast<char*>(into), std::streamsize(std::min<std::uintmax_t>(count, room)));
    consumed_ += std::size_t(got);
    if (consumed_ > max_bytes_) {
      FailAt(path_, "the file grew past the " + std::to_string(max_bytes_) +
                        " bytes a credits file may have while it was being read");
    }
    return std::size_t(got);
  } catch (const std::ios_base::failure& error) {
    FailAt(path_, "cannot read the file: " + error.code().message());
  }
}

bool TextFile::Fill() {
  if (at_ < end_) return true;
  at_ = 0;
  end_ = Read(buffer_.data(), buffer_.size());
  return end_ > 0;
}

int TextFile::NextByte() { return Fill() ? buffer_[at_++] : -1; }
int TextFile::PeekByte() { return Fill() ? buffer_[at_] : -1; }

int TextFile::NextUnit() {
  const int first = NextByte();
  if (encoding_ == Encoding::kBytes || first < 0) return first;
  const int second = NextByte();
  if (second < 0) return kOddLastByte;
  return encoding_ == Encoding::kUtf16Le ? (second << 8 | first) : (first << 8 | second);
}

bool TextFile::AtEndHere() { return !Fill(); }

bool TextFile::Eof() { return ahead_ != nullptr ? ahead_->AtEnd() : AtEndHere(); }

std::string TextFile::ReadLine() {
  std::string line;
  ReadLine(line);
  return line;
}

void TextFile::ReadLine(std::string& line) {
  if (Eof()) FailAt(path_, "input past the end of the file");
  if (ahead_ != nullptr) {
    ahead_->Take(line);
  } else {
    ReadLineHere(line, lines_read_ + 1);
  }
  ++lines_read_;
}

void TextFile::ReadLineHere(std::string& line, std::uint64_t number) {
  EmptyForTheNextLine(line);
  try {
    if (encoding_ == Encoding::kBytes) {
      ReadByteLine(line);
    } else {
      ReadUtf16Line(line);
    }
  } catch (const std::bad_alloc&) {
    std::string().swap(line);
    FailAt(path_, "out of memory reading line " + std::to_string(number) + " of the file");
  }
}

void TextFile::GrowFor(std::string& line, std::size_t more) const {
  const std::size_t needed = line.size() + more;
  if (needed <= line.capacity()) return;
  // What the file still holds beyond the buffer, as it was when opened.
  const std::uintmax_t left = size_ > consumed_ ? size_ - consumed_ : 0;
  const std::uintmax_t whole = needed + std::min<std::uintmax_t>(left, line.max_size() - needed);
  line.reserve(std::size_t(std::max<std::uintmax_t>(needed, std::min<std::uintmax_t>(2 * line.capacity(), whole))));
}

void TextFile::ReadByteLine(std::string& bytes) {
  while (Fill()) {
    const unsigned char* start = &buffer_[at_];
    const std::size_t available = end_ - at_;
    // A line feed first, then a carriage return only before it: looking for one that a file
    // of LF lines never has through the whole buffer would cost each line the buffer's length.
    const void* lf = std::memchr(start, '\n', available);
    const unsigned char* stop = lf != nullptr ? static_cast<const unsigned char*>(lf) : start + available;
    if (const void* cr = std::memchr(start, '\r', std::size_t(stop - start)))
      stop = static_cast<const unsigned char*>(cr);
    GrowFor(bytes, std::size_t(stop - start));
    bytes.append(reinterpret_cast<const char*>(start), std::size_t(stop - start));
    at_ += std::size_t(stop - start);
    if (at_ < end_) {
      const bool was_cr = buffer_[at_++] == '\r';
      if (was_cr && PeekByte() == '\n') ++at_;
      break;
    }
  }
  if (!as_read_) bytes = LineToUtf8(std::move(bytes));
}

int TextFile::PeekUnit() {
  if (!Fill()) return -1;
  if (end_ - at_ < 2) return -1;  // only a short read splits a code unit; treat as no unit
  const int first = buffer_[at_];
  const int second = buffer_[at_ + 1];
  return encoding_ == Encoding::kUtf16Le ? (second << 8 | first) : (first << 8 | second);
}

void TextFile::ReadUtf16Line(std::string& line) {
  for (int unit = NextUnit(); unit >= 0; unit = NextUnit()) {
    if (unit == '\n') break;
    if (unit == '\r') {
      if (PeekUnit() == '\n') at_ += 2;
      break;
    }
    if (unit == kOddLastByte) {
      // Drawn as U+FFFD; read as it is, a byte that no UTF-8 has, for a checker to name.
      if (as_read_) {
        line += '\xFF';
      } else {
        AppendUtf8(line, 0xFFFD);
      }
      continue;
    }
    char32_t cp = char32_t(unit);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const int low = PeekUnit();
      if (low >= 0xDC00 && low <= 0xDFFF) {
        at_ += 2;
        cp = 0x10000 + (char32_t(unit - 0xD800) << 10) + char32_t(low - 0xDC00);
      }
    }
    if (as_read_ && cp >= 0xD800 && cp <= 0xDFFF) {
      // A lone surrogate, drawn as U+FFFD; read as it is, in the three bytes UTF-8 would give
      // it were it a character (which UTF-8 forbids), for a checker to name.
      line += char(0xE0 | (cp >> 12));
      line += char(0x80 | ((cp >> 6) & 0x3F));
      line += char(0x80 | (cp & 0x3F));
      continue;
    }
    AppendUtf8(line, cp);  // a lone surrogate becomes U+FFFD here
  }
}

void FileTable::Open(int number, const std::filesystem::path& path) {
  if (files_.count(number) != 0) FailAt(path, "file number " + std::to_string(number) + " is already open");
  last_path_ = path;
  last_lines_ = 0;
  files_[number] = std::make_unique<TextFile>(path);
}

void FileTable::LineInput(int number, std::string& line) {
  TextFile& file = File(number);
  file.ReadLine(line);
  last_lines_ = file.LinesRead();
}

bool FileTable::Eof(int number) { return File(number).Eof(); }

void FileTable::Close(int number) {
  if (number == found_number_) found_ = nullptr;
  files_.erase(number);
}

TextFile& FileTable::File(int number) {
  if (found_ != nullptr && number == found_number_) return *found_;
  auto found = files_.find(number);
  if (found == files_.end()) throw Failure("file number " + std::to_string(number) + " is not open");
  found_number_ = number;
  found_ = found->second.get();
  return *found_;
}

}  // namespace platform
