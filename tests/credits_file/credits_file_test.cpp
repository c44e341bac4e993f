/*
 * Checks where the credits file is looked for, how it is read and what its failures say, with real
 * files written to a scratch folder. Each reading goes in one order: Open on the folder, then
 * ReadCountLine, then ReadLine for as long as AtEnd is false. FailureOf takes the same opening
 * steps and hands back the failure's text without its path, so the expected messages hold in
 * whatever folder the test runs.
 */
#include "credits_file/credits_file.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "support.h"

namespace {

TEST(CreditsFile, LivesBesideTheProgram) {
  EXPECT_EQ(credits_file::Location("/opt/credits"), std::filesystem::path("/opt/credits/about.txt"));
  EXPECT_EQ(credits_file::Location("/"), std::filesystem::path("/about.txt"));
}

TEST(CreditsFile, CountLineThenEveryCreditsLine) {
  testing_support::ScratchFolder folder;
  // The count says 2 but three lines follow, and all three are read: the number does not limit the
  // reading. The last line has no line end and still counts.
  folder.WriteCredits("2\r\nAda\r\nBen\r\nCy");
  io::FileTable files;
  credits_file::CreditsFile credits(files);
  credits.Open(folder.Path());
  std::string line;
  credits.ReadCountLine(line);
  EXPECT_EQ(line, "2");
  std::vector<std::string> read;
  while (!credits.AtEnd()) {
    credits.ReadLine(line);
    read.push_back(line);
  }
  EXPECT_EQ(read, (std::vector<std::string>{"Ada", "Ben", "Cy"}));
  credits.Close();
}

// Null bytes mean that no file is written, while a pointer to an empty string writes an empty one;
// the two fail differently.
std::string FailureOf(const std::string* bytes, bool as_folder = false) {
  testing_support::ScratchFolder folder;
  if (bytes != nullptr) folder.WriteCredits(*bytes);
  if (as_folder) std::filesystem::create_directory(folder.Path() / "about.txt");
  io::FileTable files;
  credits_file::CreditsFile credits(files);
  try {
    credits.Open(folder.Path());
    std::string line;
    credits.ReadCountLine(line);
  } catch (const base::Failure& failure) {
    const std::string message = failure.what();
    const std::string prefix = (folder.Path() / "about.txt").string() + ": ";
    // A match at position 0 is required, so a message that lacks the path comes back marked and
    // fails the comparison.
    return message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : "unnamed path: " + message;
  }
  return "no failure";
}

TEST(CreditsFile, BadFilesFailNamingThePath) {
  const std::string empty;
  EXPECT_EQ(FailureOf(nullptr), "cannot open the file for reading: " + testing_support::MissingFileReason());
  EXPECT_EQ(FailureOf(nullptr, true), "cannot open the file for reading: it is a folder");
  EXPECT_EQ(FailureOf(&empty), "the credits file is empty: its first line must give the number of credits lines");
}

TEST(CreditsFile, CountLineAloneGivesNoCreditsLines) {
  testing_support::ScratchFolder folder;
  folder.WriteCredits("5\r\n");
  io::FileTable files;
  credits_file::CreditsFile credits(files);
  credits.Open(folder.Path());
  std::string line;
  credits.ReadCountLine(line);
  EXPECT_TRUE(credits.AtEnd());
}

}  // namespace
