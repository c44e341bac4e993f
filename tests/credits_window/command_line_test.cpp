// The command line's conventions: no arguments shows the credits beside the program, a FILE
// that file, --check judges one; --help and --version answer; anything else is a usage
// error that names what was wrong.
#include "credits_window/command_line.h"

#include <gtest/gtest.h>

namespace {

using credits_window::CommandLine;

TEST(CommandLine, TakesOneFileAndOneActionAndRefusesTheRest) {
  const struct {
    std::vector<std::string> arguments;
    CommandLine::Action action;
    std::string file;
    std::string error;
  } cases[] = {
      {{}, CommandLine::Action::kShow, "", ""},
      {{"names.txt"}, CommandLine::Action::kShow, "names.txt", ""},
      {{"--", "--odd name.txt"}, CommandLine::Action::kShow, "--odd name.txt", ""},
      {{"--check"}, CommandLine::Action::kCheck, "", ""},
      {{"--check", "names.txt"}, CommandLine::Action::kCheck, "names.txt", ""},
      {{"names.txt", "--check"}, CommandLine::Action::kCheck, "names.txt", ""},
      {{"--help"}, CommandLine::Action::kHelp, "", ""},
      {{"-h"}, CommandLine::Action::kHelp, "", ""},
      {{"--version"}, CommandLine::Action::kVersion, "", ""},
      {{"--bogus"}, CommandLine::Action::kUsageError, "", "unknown option '--bogus'"},
      {{"a.txt", "b.txt"}, CommandLine::Action::kUsageError, "", "a second FILE, 'b.txt': one file at a time"},
      {{"--check", "a.txt", "b.txt"},
       CommandLine::Action::kUsageError,
       "",
       "a second FILE, 'b.txt': one file at a time"},
      {{"--help", "--version"}, CommandLine::Action::kUsageError, "", "--check, --help and --version go one at a time"},
      {{"--version", "a.txt"}, CommandLine::Action::kUsageError, "", "'a.txt': --help and --version take no FILE"},
      {{""}, CommandLine::Action::kUsageError, "", "an empty FILE name"},
      {{"--check", ""}, CommandLine::Action::kUsageError, "", "an empty FILE name"},
      {{"--", ""}, CommandLine::Action::kUsageError, "", "an empty FILE name"},
  };
  for (const auto& c : cases) {
    const CommandLine line = credits_window::ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(line.file, c.file) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(line.error, c.error) << ::testing::PrintToString(c.arguments);
  }
  EXPECT_EQ(credits_window::VersionLine(), "credits 1.0");
  const std::string usage = credits_window::Usage("credits");
  for (const char* named : {"--check", "FILE", "--help", "--version", "about.txt", "Escape"}) {
    EXPECT_NE(usage.find(named), std::string::npos) << named;
  }
}

}  // namespace
