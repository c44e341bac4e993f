/*
 * Reads text files a line at a time through a 64 KiB buffer and hands the lines out under file
 * numbers. Opening a file reads its first bytes to settle the encoding, and that choice picks the
 * byte or the UTF-16 line reader for each later line. Both readers draw on Fill, which refills the
 * buffer once the unread range from at_ to end_ is empty, so a line may span refills.
 */
#include "forms/text_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "base/failure.h"
#include "forms/text_encoding.h"

namespace platform {

namespace {
constexpr std::size_t kBufferBytes = 1 << 16;
}

TextFile::TextFile(std::filesystem::path path) : path_(std::move(path)), buffer_(kBufferBytes) {
  file_ = std::fopen(path_.c_str(), "rb");
  if (file_ == nullptr) FailAt(path_, "cannot open the file for reading: " + LastOsReason());
  struct stat info {};
  if (fstat(fileno(file_), &info) == 0 && S_ISDIR(info.st_mode)) {
    // The destructor does not run when a constructor throws, so the handle is closed here.
    std::fclose(file_);
    file_ = nullptr;
    FailAt(path_, "cannot open the file for reading: it is a folder");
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

TextFile::~TextFile() {
  if (file_ != nullptr) std::fclose(file_);
}

bool TextFile::Fill() {
  // Unread bytes stay put: a refill overwrites the buffer from its start, so it waits until all
  // are taken.
  if (at_ < end_) return true;
  at_ = 0;
  end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  if (end_ == 0 && std::ferror(file_)) FailAt(path_, "cannot read the file: " + LastOsReason());
  // Fill a short read up to the mark's three bytes, so the mark test sees them together.
  while (end_ > 0 && end_ < 3 && !std::feof(file_)) {
    const std::size_t more = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
    if (more == 0) break;
    end_ += more;
  }
  return end_ > 0;
}

// Bytes are unsigned, so 0xFF comes back as 255 and cannot be mistaken for the -1 of the end.
int TextFile::NextByte() { return Fill() ? buffer_[at_++] : -1; }
int TextFile::PeekByte() { return Fill() ? buffer_[at_] : -1; }

int TextFile::NextUnit() {
  const int first = NextByte();
  if (encoding_ == Encoding::kBytes || first < 0) return first;
  const int second = NextByte();
  if (second < 0) return 0xFFFD;  // a lone last byte of UTF-16 text
  return encoding_ == Encoding::kUtf16Le ? (second << 8 | first) : (first << 8 | second);
}

bool TextFile::Eof() { return !Fill(); }

std::string TextFile::ReadLine() {
  if (Eof()) FailAt(path_, "input past the end of the file");
  return encoding_ == Encoding::kBytes ? ReadByteLine() : ReadUtf16Line();
}

std::string TextFile::ReadByteLine() {
  std::string bytes;
  while (Fill()) {
    const unsigned char* start = &buffer_[at_];
    const std::size_t available = end_ - at_;
    const void* cr = std::memchr(start, '\r', available);
    const void* lf = std::memchr(start, '\n', available);
    const unsigned char* stop = start + available;
    if (cr != nullptr) stop = static_cast<const unsigned char*>(cr);
    if (lf != nullptr && lf < stop) stop = static_cast<const unsigned char*>(lf);
    bytes.append(reinterpret_cast<const char*>(start), std::size_t(stop - start));
    at_ += std::size_t(stop - start);
    if (at_ < end_) {
      const bool was_cr = buffer_[at_++] == '\r';
      // Peeking may refill the buffer, so a CR LF pair split across two reads still counts as one
      // line end.
      if (was_cr && PeekByte() == '\n') ++at_;
      break;
    }
  }
  // Converted once the line is whole, since a refill may fall inside a multi-byte character.
  return LineToUtf8(bytes);
}

int TextFile::PeekUnit() {
  if (!Fill()) return -1;
  if (end_ - at_ < 2) return -1;  // only a short read splits a code unit; treat as no unit
  const int first = buffer_[at_];
  const int second = buffer_[at_ + 1];
  return encoding_ == Encoding::kUtf16Le ? (second << 8 | first) : (first << 8 | second);
}

std::string TextFile::ReadUtf16Line() {
  std::string line;
  for (int unit = NextUnit(); unit >= 0; unit = NextUnit()) {
    if (unit == '\n') break;
    if (unit == '\r') {
      if (PeekUnit() == '\n') at_ += 2;
      break;
    }
    char32_t cp = char32_t(unit);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const int low = PeekUnit();
      // A unit that is no low surrogate is left unread, and the next round takes it as a character
      // of its own.
      if (low >= 0xDC00 && low <= 0xDFFF) {
        at_ += 2;
        // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        cp = 0x10000 + (char32_t(unit - 0xD800) << 10) + char32_t(low - 0xDC00);
      }
    }
    AppendUtf8(line, cp);  // a lone surrogate becomes U+FFFD here
  }
  return line;
}

void FileTable::Open(int number, const std::filesystem::path& path) {
  if (files_.count(number) != 0) FailAt(path, "file number " + std::to_string(number) + " is already open");
  // The file is opened before the map entry is made, so a failed open leaves the number free.
  files_[number] = std::make_unique<TextFile>(path);
}

// At the end of the file ReadLine throws before the assignment, and `line` keeps its old value.
void FileTable::LineInput(int number, std::string& line) { line = File(number).ReadLine(); }

bool FileTable::Eof(int number) { return File(number).Eof(); }

// Erasing the entry destroys the TextFile, which closes its handle; a number that is not open is
// ignored.
void FileTable::Close(int number) { files_.erase(number); }

TextFile& FileTable::File(int number) {
  auto found = files_.find(number);
  if (found == files_.end()) throw Failure("file number " + std::to_string(number) + " is not open");
  return *found->second;
}

}  // namespace platform
