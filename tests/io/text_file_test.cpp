#include "io/text_file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/failure.h"
#include "support.h"

namespace {

using Lines = std::vector<std::string>;

// Into one string, as the form code reads: each line must be whole and only itself.
Lines ReadAll(const std::filesystem::path& path) {
  io::TextFile file(path);
  Lines lines;
  std::string line = "left from before";
  while (!file.Eof()) {
    file.ReadLine(line);
    lines.push_back(line);
  }
  return lines;
}

struct LinesCase {
  const char* name;
  std::string bytes;
  Lines lines;
};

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
  for (const LinesCase& c : cases) EXPECT_EQ(ReadAll(folder.Write("lines.txt", c.bytes)), c.lines) << c.name;
}

TEST(TextFile, LongLinesAndManyLines) {
  testing_support::ScratchFolder folder;
  const std::string long_line(200000, 'x');
  // A CR LF pair split by a refill is still one line end.
  const std::string split(65535, 'z');
  // More lines, and more bytes, than the reader's buffer holds.
  std::string many;
  Lines many_lines;
  for (int i = 0; i < 60000; ++i) {
    many_lines.push_back(i % 3 == 0 ? "" : "Name number " + std::to_string(i));
    many += many_lines.back() + "\n";
  }
  const std::string mixed = "a\n" + long_line + "\nb\n" + long_line + "y\n" + long_line + "z";
  EXPECT_EQ(ReadAll(folder.Write("long.txt", long_line + "\r\n" + "y")), (Lines{long_line, "y"}));
  EXPECT_EQ(ReadAll(folder.Write("split.txt", split + "\r\nq")), (Lines{split, "q"}));
  EXPECT_EQ(ReadAll(folder.Write("mixed.txt", mixed)), (Lines{"a", long_line, "b", long_line + "y", long_line + "z"}));
  EXPECT_EQ(ReadAll(folder.Write("many.txt", many)), many_lines);

  // The long line's room is not kept for the short lines after it.
  io::TextFile file(folder.Write("long.txt", long_line + "\r\n" + "y"));
  std::string line;
  file.ReadLine(line);
  file.ReadLine(line);
  EXPECT_LT(line.capacity(), long_line.size());
  EXPECT_THROW(file.ReadLine(line), base::Failure);
}

TEST(TextFile, FailuresNameThePathAndTheReason) {
  testing_support::ScratchFolder folder;
  const auto missing = folder.Path() / "missing.txt";
  try {
    io::TextFile file(missing);
    FAIL() << "opened a missing file";
  } catch (const base::Failure& failure) {
    EXPECT_EQ(std::string(failure.what()),
              missing.string() + ": cannot open the file for reading: " + testing_support::MissingFileReason());
  }
  std::filesystem::create_directory(folder.Path() / "folder.txt");
  EXPECT_THROW(io::TextFile(folder.Path() / "folder.txt"), base::Failure);

  io::TextFile file(folder.Write("one.txt", "a"));
  file.ReadLine();
  EXPECT_THROW(file.ReadLine(), base::Failure);
}

// A file that another process keeps writing to is read up to the limit, then refused, as
// one that big at the start would be. It starts longer than what is read before the first
// line is taken, so that reading meets what was added.
TEST(TextFile, AFileThatGrowsPastTheLimitWhileReadIsRefused) {
  testing_support::ScratchFolder folder;
  constexpr std::uintmax_t kLimit = 2 << 20;
  std::string lines;
  for (int i = 0; lines.size() < (1 << 20); ++i) lines += "Credits line number " + std::to_string(i) + "\n";
  const auto path = folder.Write("growing.txt", lines);
  io::TextFile file(path, kLimit);
  {
    std::ofstream more(path, std::ios::app | std::ios::binary);
    more << lines << lines;
  }
  try {
    while (!file.Eof()) file.ReadLine();
    FAIL() << "read a file past its limit";
  } catch (const base::Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), path.string() + ": the file grew past the " + std::to_string(kLimit) +
                                               " bytes a credits file may have while it was being read");
  }
  // Up to the limit it is read whole.
  io::TextFile full(folder.Write("full.txt", std::string(999, 'a') + "\n"), 1000);
  EXPECT_EQ(full.ReadLine(), std::string(999, 'a'));
  EXPECT_TRUE(full.Eof());
}

[[maybe_unused]] std::string FailureOpening(const std::filesystem::path& path) {
  try {
    io::TextFile file(path);
  } catch (const base::Failure& failure) {
    return failure.what();
  }
  return "opened";
}

#ifndef _WIN32
// Only a regular file is read, so reading always ends: each of these would block in the
// open or never end, and fails at once instead, saying what the path is.
TEST(TextFile, ReadsOnlyRegularFiles) {
  testing_support::ScratchFolder folder;
  const auto fifo = folder.Path() / "fifo.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto zero = folder.Path() / "zero.txt";
  std::filesystem::create_symlink("/dev/zero", zero);
  const auto socket_path = folder.Path() / "socket.txt";
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const auto huge = folder.Write("huge.txt", "");
  std::filesystem::resize_file(huge, io::TextFile::kMaxBytes + 1);  // sparse: no disk used
  const struct {
    std::filesystem::path path;
    std::string cause;
  } cases[] = {
      {fifo, "cannot read the file: it is a FIFO (a named pipe), not a file"},
      {zero, "cannot read the file: it is a link to a character device (/dev/zero), not a file"},
      {"/dev/null", "cannot read the file: it is a character device, not a file"},
      {socket_path, "cannot read the file: it is a socket, not a file"},
      {huge, "the file is 1073741825 bytes, more than the 1073741824 a credits file may have"},
  };
  for (const auto& c : cases) EXPECT_EQ(FailureOpening(c.path), c.path.string() + ": " + c.cause);
  close(listener);
  // The largest file taken is still read.
  std::filesystem::resize_file(huge, io::TextFile::kMaxBytes);
  EXPECT_FALSE(io::TextFile(huge).Eof());
}
#endif

TEST(FileTable, OneFileANumber) {
  testing_support::ScratchFolder folder;
  const auto path = folder.Write("t.txt", "a\nb\n");
  io::FileTable files;
  files.Open(1, path);
  EXPECT_THROW(files.Open(1, path), base::Failure);
  std::string line;
  files.LineInput(1, line);
  EXPECT_EQ(line, "a");
  files.Close(1);
  EXPECT_THROW(files.Eof(1), base::Failure);
  files.Open(1, path);  // free again after Close
}

}  // namespace
