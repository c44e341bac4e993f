// Text file input: files opened for reading under a file number, read a line at a time.
//
// A line ends at a carriage return, a line feed, or the pair CR LF; the line end is not part
// of the line, and the last line may have none. A UTF-8 byte-order mark is skipped; a UTF-16
// one (either byte order) makes the file read as UTF-16. Lines come out as UTF-8 (see
// LineToUtf8 for files in an 8-bit code page).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace io {

class TextFile {
 public:
  // The largest file taken. A line is kept in memory as it is drawn, once by the reader and
  // once where it is drawn, so a file needs about twice its size; past this, a clear report
  // beats a machine that swaps.
  static constexpr std::uintmax_t kMaxBytes = std::uintmax_t(1) << 30;

  // Only a regular file (or a link to one) is read, so reading always ends: a FIFO, a
  // device or a socket could block or never end. Throws Failure naming the path and the
  // cause (the OS reason, what the path is instead, or a size over kMaxBytes).
  //
  // The size limit holds while reading too: a file that another process keeps writing to is
  // read up to `max_bytes` and then refused, as one that big at the start is.
  //
  // Lines of an 8-bit file come out as UTF-8 (LineToUtf8), unless `as_read` is set: then as
  // their bytes, for a checker to say which were not UTF-8. UTF-16 lines are UTF-8 either
  // way, but for what is not UTF-16, drawn as U+FFFD: as read, a lone surrogate comes out in
  // the three bytes UTF-8 would give it were it a character (ED A0 80 to ED BF BF), and an
  // odd last byte as the byte FF.
  explicit TextFile(std::filesystem::path path, std::uintmax_t max_bytes = kMaxBytes, bool as_read = false);
  bool Utf16() const { return encoding_ != Encoding::kBytes; }
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Lines read so far.
  std::uint64_t LinesRead() const { return lines_read_; }
  bool Eof();
  // Throws Failure when the end of the file has been reached already.
  std::string ReadLine();
  // The same into `line`, whose room is used again: a file of many lines takes no allocation a
  // line. Room past a long line's is let go first, so that one huge line is not kept.
  void ReadLine(std::string& line);

 private:
  enum class Encoding { kBytes, kUtf16Le, kUtf16Be };
  // The next line; `number` counts it, for a report.
  void ReadLineHere(std::string& line, std::uint64_t number);

  std::size_t Read(unsigned char* into, std::size_t count);
  bool Fill();  // false at the end of the file
  int NextByte();
  int PeekByte();
  static constexpr int kOddLastByte = 0x10000;  // what NextUnit gives for half a UTF-16 unit
  int NextUnit();                               // a byte, or a UTF-16 code unit (or kOddLastByte); -1 at the end
  int PeekUnit();                               // the next UTF-16 code unit without taking it; -1 at the end
  void ReadByteLine(std::string& bytes);
  void ReadUtf16Line(std::string& line);

  // Room for a line that has outgrown `line`'s capacity: doubled, but never past what is
  // left of the file, so the longest line is held at its own size and not up to twice it.
  void GrowFor(std::string& line, std::size_t more) const;

  std::filesystem::path path_;
  std::uintmax_t size_ = 0;      // as the file was when opened
  std::uintmax_t consumed_ = 0;  // bytes read so far
  std::uintmax_t max_bytes_;
  bool as_read_ = false;
  std::filebuf file_;
  Encoding encoding_ = Encoding::kBytes;
  std::vector<unsigned char> buffer_;
  std::size_t at_ = 0;
  std::size_t end_ = 0;
  std::uint64_t lines_read_ = 0;
};

// The program's open files by number.
class FileTable {
 public:
  // Throws Failure when the number is already in use or the file cannot be opened.
  void Open(int number, const std::filesystem::path& path);
  void LineInput(int number, std::string& line);
  bool Eof(int number);
  void Close(int number);

  // Where reading stands, for a report of what went wrong meanwhile: the file opened last
  // (empty before any was) and how many of its lines were read.
  const std::filesystem::path& LastPath() const { return last_path_; }
  std::uint64_t LastLines() const { return last_lines_; }

 private:
  TextFile& File(int number);
  std::map<int, std::unique_ptr<TextFile>> files_;
  // A file is read line after line by one number: the one found last is looked at first.
  int found_number_ = 0;
  TextFile* found_ = nullptr;
  std::filesystem::path last_path_;
  std::uint64_t last_lines_ = 0;
};

}  // namespace io
