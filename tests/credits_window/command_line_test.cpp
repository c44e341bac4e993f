// The command line's conventions: no arguments shows the credits; --help and --version
// answer; anything else is a usage error that names what was wrong.
#include "credits_window/command_line.h"

#include <gtest/gtest.h>

namespace {

using credits_window::CommandLine;

TEST(CommandLine, TakesHelpAndVersionAloneAndRefusesTheRest) {
  const struct {
    std::vector<std::string> arguments;
    CommandLine::Action action;
    std::string error;
  } cases[] = {
      {{}, CommandLine::Action::kShow, ""},
      {{"--help"}, CommandLine::Action::kHelp, ""},
      {{"-h"}, CommandLine::Action::kHelp, ""},
      {{"--version"}, CommandLine::Action::kVersion, ""},
      {{"--version", "--version"}, CommandLine::Action::kVersion, ""},
      {{"--bogus"}, CommandLine::Action::kUsageError, "unknown option '--bogus'"},
      {{"-"}, CommandLine::Action::kUsageError, "unexpected argument '-'"},
      {{"about.txt"}, CommandLine::Action::kUsageError, "unexpected argument 'about.txt'"},
      {{"--help", "--nope"}, CommandLine::Action::kUsageError, "unknown option '--nope'"},
      {{"--help", "--version"}, CommandLine::Action::kUsageError, "--help and --version go alone"},
  };
  for (const auto& c : cases) {
    const CommandLine line = credits_window::ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(line.error, c.error) << ::testing::PrintToString(c.arguments);
  }
  EXPECT_EQ(credits_window::VersionLine(), "credits 1.0");
  const std::string usage = credits_window::Usage("credits");
  for (const char* named : {"--help", "--version", "about.txt", "Escape"}) {
    EXPECT_NE(usage.find(named), std::string::npos) << named;
  }
}

}  // namespace
