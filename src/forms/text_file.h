// Text file input: files opened for reading under a file number, read a line at a time.
//
// A line ends at a carriage return, a line feed, or the pair CR LF; the line end is not part
// of the line, and the last line may have none. A UTF-8 byte-order mark is skipped; a UTF-16
// one (either byte order) makes the file read as UTF-16. Lines come out as UTF-8 (see
// LineToUtf8 for files in an 8-bit code page).
#pragma once

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class TextFile {
 public:
  // Throws Failure naming the path and the OS reason when the file cannot be read.
  explicit TextFile(std::filesystem::path path);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  bool Eof();
  // Throws Failure when the end of the file has been reached already.
  std::string ReadLine();

 private:
  enum class Encoding { kBytes, kUtf16Le, kUtf16Be };

  bool Fill();  // false at the end of the file
  int NextByte();
  int PeekByte();
  int NextUnit();  // a byte, or a UTF-16 code unit; -1 at the end
  int PeekUnit();  // the next UTF-16 code unit without taking it; -1 at the end
  std::string ReadByteLine();
  std::string ReadUtf16Line();

  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  Encoding encoding_ = Encoding::kBytes;
  std::vector<unsigned char> buffer_;
  std::size_t at_ = 0;
  std::size_t end_ = 0;
};

// The program's open files by number.
class FileTable {
 public:
  // Throws Failure when the number is already in use or the file cannot be opened.
  void Open(int number, const std::filesystem::path& path);
  void LineInput(int number, std::string& line);
  bool Eof(int number);
  void Close(int number);

 private:
  TextFile& File(int number);
  std::map<int, std::unique_ptr<TextFile>> files_;
};

}  // namespace platform
