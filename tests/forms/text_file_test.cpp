/*
 * Writes exact bytes to a scratch file, reads them back as lines and compares these with the
 * expected UTF-8 text, whatever encoding the file was in. Further tests cover lines longer than a
 * read buffer, the errors for files that cannot be opened or have no more lines, and the table
 * that gives open files a number.
 */
#include "forms/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/failure.h"
#include "support.h"

namespace {

using Lines = std::vector<std::string>;

// Eof is asked before each read because reading past the last line throws. An empty file therefore
// gives no lines at all.
Lines ReadAll(const std::filesystem::path& path) {
  platform::TextFile file(path);
  Lines lines;
  while (!file.Eof()) lines.push_back(file.ReadLine());
  return lines;
}

struct LinesCase {
  const char* name;
  std::string bytes;
  Lines lines;
};

// A line end closes a line and does not start another: "\n" is one empty line, and "a\r\n\r\n" is
// "a" and one empty line. Cases with zero bytes pass their length, since a plain literal would
// stop at the first zero. Some literals are split because a following digit or letter would be
// read as part of the escape before it, as the 3 after \xBF would.
TEST(TextFile, SplitsLinesAtEveryKindOfLineEnd) {
  // clang-format off: one case a line reads best, with the byte strings as they are split.
  const LinesCase cases[] = {
      {"CR", "a\rb\r", {"a", "b"}},
      {"LF", "a\nb\n", {"a", "b"}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
      {"last line without an end", "a\r\nb", {"a", "b"}},
      {"ends in an empty line", "a\r\n\r\n", {"a", ""}},
      {"blank lines kept as they are", "  a  \n\n\t\n", {"  a  ", "", "\t"}},
      {"only a line end", "\n", {""}},
      {"empty", "", {}},
      {"UTF-8 mark skipped",
       "\xEF\xBB\xBF"
       "3\nx",
       {"3", "x"}},
      {"Windows-1252 read as such", "caf\xE9 \x80\n", {"caf\xC3\xA9 \xE2\x82\xAC"}},
      {"UTF-8 kept", "caf\xC3\xA9\n", {"caf\xC3\xA9"}},
      {"UTF-16 little-endian",
       std::string("\xFF\xFE"
                   "3\0\r\0\n\0\xE9\0\r\0",
                   12),
       {"3", "\xC3\xA9"}},
      {"UTF-16 big-endian",
       std::string("\xFE\xFF\0"
                   "3\0\n\0"
                   "a\0\r\0"
                   "b",
                   12),
       {"3", "a", "b"}},
      {"UTF-16 surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), {"\xF0\x9F\x98\x80"}},
      {"UTF-16 lone surrogate",
       std::string("\xFF\xFE\x3D\xD8"
                   "a\0",
                   6),
       {"\xEF\xBF\xBD"
        "a"}},
      {"NUL kept inside a line", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
  };
  // clang-format on
  testing_support::ScratchFolder folder;
  for (const LinesCase& c : cases) {
    EXPECT_EQ(ReadAll(folder.Write("lines.txt", c.bytes)), c.lines) << c.name;
  }
}

TEST(TextFile, LongLineAcrossBufferRefills) {
  testing_support::ScratchFolder folder;
  const std::string long_line(200000, 'x');
  EXPECT_EQ(ReadAll(folder.Write("long.txt", long_line + "\r\n" + "y")), (Lines{long_line, "y"}));
  // A CR LF pair split by a refill is still one line end.
  const std::string split(65535, 'z');
  EXPECT_EQ(ReadAll(folder.Write("split.txt", split + "\r\nq")), (Lines{split, "q"}));
}

TEST(TextFile, FailuresNameThePathAndTheReason) {
  testing_support::ScratchFolder folder;
  const auto missing = folder.Path() / "missing.txt";
  try {
    platform::TextFile file(missing);
    FAIL() << "opened a missing file";
  } catch (const platform::Failure& failure) {
    // Compares the whole message, so the path, the action and the system's reason are all fixed,
    // in that order.
    EXPECT_EQ(std::string(failure.what()),
              missing.string() + ": cannot open the file for reading: No such file or directory");
  }
  std::filesystem::create_directory(folder.Path() / "folder.txt");
  // POSIX lets a folder be opened for reading and fails at the read, so a successful open is not
  // enough: the constructor itself must throw.
  EXPECT_THROW(platform::TextFile(folder.Path() / "folder.txt"), platform::Failure);

  platform::TextFile file(folder.Write("one.txt", "a"));
  // Takes the one line, which has no line end; the next read is past the end.
  file.ReadLine();
  EXPECT_THROW(file.ReadLine(), platform::Failure);
}

TEST(FileTable, OneFileANumber) {
  testing_support::ScratchFolder folder;
  const auto path = folder.Write("t.txt", "a\nb\n");
  platform::FileTable files;
  files.Open(1, path);
  // The refused Open must leave the first file open at its place, which the read of "a" below
  // shows.
  EXPECT_THROW(files.Open(1, path), platform::Failure);
  std::string line;
  files.LineInput(1, line);
  EXPECT_EQ(line, "a");
  files.Close(1);
  EXPECT_THROW(files.Eof(1), platform::Failure);
  files.Open(1, path);  // free again after Close
}

}  // namespace
