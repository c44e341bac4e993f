#include "io/text_file.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <ios>
#include <new>
#include <system_error>
#include <utility>

#include "base/failure.h"
#include "base/utf8.h"
#include "io/text_encoding.h"
#ifdef _WIN32
#include "os/win32/files.h"
#endif

namespace io {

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
  const std::filesystem::path path = os::win32::LongPathForm(given);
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

TextFile::TextFile(std::filesystem::path path, std::uintmax_t max_bytes, bool as_read)
    : path_(std::move(path)), max_bytes_(max_bytes), as_read_(as_read), buffer_(kBufferBytes) {
  if (const std::string cause = Unreadable(path_, size_, max_bytes_); !cause.empty()) base::FailAt(path_, cause);
#ifdef _WIN32
  // The C++ library takes a Unix link to a device under Wine for a file, and a long path for
  // none at all.
  if (const std::string cause = os::win32::NotAFile(path_); !cause.empty()) base::FailAt(path_, cause);
  const std::filesystem::path opened = os::win32::LongPathForm(path_);
#else
  const std::filesystem::path& opened = path_;
#endif
  // Through the path itself, which is wide on Windows: any name the file system takes opens.
  if (file_.open(opened, std::ios::in | std::ios::binary) == nullptr) {
#ifdef _WIN32
    // The system's own words, in the user's language: a file another program holds open is
    // a sharing violation there, where the C library says only "Permission denied".
    base::FailAt(path_, "cannot open the file for reading: " + os::win32::LastSystemReason());
#else
    base::FailAt(path_, "cannot open the file for reading: " + base::LastOsReason());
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
      base::FailAt(path_, "the file grew past the " + std::to_string(max_bytes_) +
                              " bytes a credits file may have while it was being read");
    }
    return std::size_t(got);
  } catch (const std::ios_base::failure& error) {
    base::FailAt(path_, "cannot read the file: " + error.code().message());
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

bool TextFile::Eof() { return !Fill(); }

std::string TextFile::ReadLine() {
  std::string line;
  ReadLine(line);
  return line;
}

void TextFile::ReadLine(std::string& line) {
  if (Eof()) base::FailAt(path_, "input past the end of the file");
  ReadLineHere(line, lines_read_ + 1);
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
    base::FailAt(path_, "out of memory reading line " + std::to_string(number) + " of the file");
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
        base::AppendUtf8(line, 0xFFFD);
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
    base::AppendUtf8(line, cp);  // a lone surrogate becomes U+FFFD here
  }
}

void FileTable::Open(int number, const std::filesystem::path& path) {
  if (files_.count(number) != 0) base::FailAt(path, "file number " + std::to_string(number) + " is already open");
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
  if (found == files_.end()) throw base::Failure("file number " + std::to_string(number) + " is not open");
  found_number_ = number;
  found_ = found->second.get();
  return *found_;
}

}  // namespace io
