// The credits file: "about.txt" beside the program, read under file number 1.
//
// Its first line, the count line, says how many credits lines to make room for; every
// further line is one credits line, taken exactly as read.
#pragma once

#include <filesystem>
#include <string>

#include "credits_file/table.h"
#include "io/text_file.h"

namespace credits_file {

inline constexpr int kFileNumber = 1;
inline constexpr const char* kFileName = "about.txt";

std::filesystem::path Location(const std::filesystem::path& program_directory);

class CreditsFile {
 public:
  // `named`, where not empty, is read in place of about.txt: a file given to preview.
  explicit CreditsFile(io::FileTable& files, std::filesystem::path named = {})
      : files_(files), named_(std::move(named)) {}

  // Throws Failure naming the path and the reason when there is no readable file.
  void Open(const std::filesystem::path& program_directory);
  // Throws Failure for an empty file, which has no count line.
  void ReadCountLine(std::string& line);
  bool AtEnd();
  void ReadLine(std::string& line);
  // The whole file read as a table with `separator` (credits_file/table.h). Throws Failure
  // "PATH:ROW: what" for the first row the window cannot take.
  Table ReadTable(char separator);
  void Close();

  const std::filesystem::path& Path() const { return path_; }
  // The file named to preview, if one was: not the about.txt beside the program.
  const std::filesystem::path& Named() const { return named_; }

 private:
  io::FileTable& files_;
  std::filesystem::path named_;
  std::filesystem::path path_;
};

}  // namespace credits_file
