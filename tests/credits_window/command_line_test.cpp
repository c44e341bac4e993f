// The command line's conventions: no arguments shows the credits beside the program, a FILE
// that file, --check judges one, --render writes one's scroll; --help and --version answer;
// anything else is a usage error that names what was wrong.
#include "credits_window/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

using credits_window::CommandLine;

TEST(CommandLine, TakesOneFileAndOneActionAndRefusesTheRest) {
  // The arguments come without the program's own name, so an empty list is a plain start. After
  // "--" whatever follows is a FILE, which is how a name that begins with dashes can be given.
  const struct {
    std::vector<std::string> arguments;
    CommandLine::Action action;
    // A usage error leaves this empty even when a good name came first: with "a.txt" then "b.txt"
    // the result does not keep "a.txt".
    std::string file;
    // Compared whole, so a change of wording in the parser must be made here too. It is empty
    // whenever the arguments are accepted.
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
      {{"--help", "--version"},
       CommandLine::Action::kUsageError,
       "",
       "--check, --render, --help and --version go one at a time"},
      {{"--version", "a.txt"}, CommandLine::Action::kUsageError, "", "'a.txt': --help and --version take no FILE"},
      {{""}, CommandLine::Action::kUsageError, "", "an empty FILE name"},
      {{"--check", ""}, CommandLine::Action::kUsageError, "", "an empty FILE name"},
      {{"--", ""}, CommandLine::Action::kUsageError, "", "an empty FILE name"},
  };
  for (const auto& c : cases) {
    const CommandLine line = credits_window::ParseCommandLine(c.arguments);
    // The cases have no names, so the printed arguments tell which one failed.
    EXPECT_EQ(line.action, c.action) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(line.file, c.file) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(line.error, c.error) << ::testing::PrintToString(c.arguments);
  }
  EXPECT_EQ(credits_window::VersionLine(), "credits 1.0");
  const std::string usage = credits_window::Usage("credits");
  // The usage text is searched for these words and not compared whole: its wording may change as
  // long as each of them is still mentioned.
  for (const char* named :
       {"--check", "--render", "--fps", "--size", "FILE", "--help", "--version", "about.txt", "Escape"}) {
    EXPECT_NE(usage.find(named), std::string::npos) << named;
  }
}

// The window shown live: --speed within its range, --loop; neither with --check or --render.
TEST(CommandLine, FullScreenSpeedAndLoopGoWithTheWindow) {
  const CommandLine faster =
      credits_window::ParseCommandLine({"--speed", "2", "--loop", "--fullscreen", "--monitor", "2", "names.txt"});
  // If the line was refused, the fields below would say nothing useful, so the test stops here and
  // prints the parser's reason.
  ASSERT_EQ(faster.action, CommandLine::Action::kShow) << faster.error;
  EXPECT_EQ(faster.showing.speed, 2.0);
  EXPECT_TRUE(faster.showing.loop);
  EXPECT_TRUE(faster.showing.full_screen);
  EXPECT_EQ(faster.showing.monitor, 2);
  EXPECT_EQ(faster.file, "names.txt");
  // No arguments at all gives the defaults that the options above changed: normal speed, one pass,
  // a window that is neither full screen nor transparent.
  const CommandLine plain = credits_window::ParseCommandLine({});
  EXPECT_EQ(plain.showing.speed, 1.0);
  EXPECT_FALSE(plain.showing.loop);
  EXPECT_FALSE(plain.showing.full_screen);
  EXPECT_FALSE(plain.showing.transparent);
  const CommandLine clear = credits_window::ParseCommandLine({"--transparent"});
  ASSERT_EQ(clear.action, CommandLine::Action::kShow) << clear.error;
  EXPECT_TRUE(clear.showing.transparent);
  // The window and the render each have a transparent flag of their own, and the option sets the
  // one that belongs to the action. Without --render the render's flag stays false.
  EXPECT_FALSE(clear.render.transparent);
  // Zero means that no monitor was chosen. Monitors given by the user count from 1, which is why
  // "--monitor 0" is among the refused lines below.
  EXPECT_EQ(plain.showing.monitor, 0) << "the pointer's";
  // A quarter is accepted while 0.1 and 9 are refused below. It has an exact binary form, so
  // comparing with == holds.
  EXPECT_EQ(credits_window::ParseCommandLine({"--speed", "0.25"}).showing.speed, 0.25);
  // Four kinds of refusal: a value that is missing, one out of range, one not written as a plain
  // number, and an option that does not go with the rest. --monitor is of the last kind without
  // --fullscreen, as are --loop with --check and --speed or --fullscreen with --render.
  for (const std::vector<std::string>& refused :
       std::vector<std::vector<std::string>>{{"--speed"},
                                             {"--speed", "9"},
                                             {"--speed", "0.1"},
                                             {"--speed", "2x"},
                                             {"--speed", "nan"},
                                             // Numbers one way on every system: no blank, sign, exponent or 0x.
                                             {"--speed", " 2"},
                                             {"--speed", "0x2"},
                                             {"--speed", "+2"},
                                             {"--speed", "2e0"},
                                             {"--speed", "2."},
                                             {"--fullscreen", "--monitor", " 1"},
                                             {"--fullscreen", "--monitor", "0x1"},
                                             {"--check", "--loop"},
                                             {"--render", "out.y4m", "--speed", "2"},
                                             {"--monitor", "1"},
                                             {"--fullscreen", "--monitor", "0"},
                                             {"--fullscreen", "--monitor"},
                                             {"--render", "o.y4m", "--fullscreen"}}) {
    const CommandLine line = credits_window::ParseCommandLine(refused);
    EXPECT_EQ(line.action, CommandLine::Action::kUsageError) << ::testing::PrintToString(refused);
  }
}

// --duration fits a video or a filled monitor to a length; a window keeps its own pace, and the
// pace is the duration's, not --speed's.
TEST(CommandLine, ADurationGoesWithARenderOrFullScreen) {
  // The same option lands in a different place by action: in render.duration with --render, and in
  // showing.duration with --fullscreen.
  EXPECT_EQ(credits_window::ParseCommandLine({"--render", "o.mp4", "--duration", "95"}).render.duration, 95.0);
  // --loop may go with a duration, since it does not set the pace; --speed does, and is refused
  // beside it below.
  EXPECT_EQ(credits_window::ParseCommandLine({"--fullscreen", "--duration", "62.5", "--loop"}).showing.duration, 62.5);
  // The first case has neither a render nor a full screen to fit. The others lack a value, give
  // one that is not a positive finite number, add a unit, or combine the duration with --speed or
  // --check.
  for (const std::vector<std::string>& refused :
       std::vector<std::vector<std::string>>{{"--duration", "10"},
                                             {"--fullscreen", "--duration"},
                                             {"--fullscreen", "--duration", "0"},
                                             {"--fullscreen", "--duration", "-3"},
                                             {"--fullscreen", "--duration", "10s"},
                                             {"--fullscreen", "--duration", "inf"},
                                             {"--fullscreen", "--duration", "10", "--speed", "2"},
                                             {"--check", "--duration", "10"}}) {
    EXPECT_EQ(credits_window::ParseCommandLine(refused).action, CommandLine::Action::kUsageError)
        << ::testing::PrintToString(refused);
  }
}

// OUT's name picks the format; --fps and --size take what a video can be, in any order.
TEST(CommandLine, RenderTakesAFormatByNameARateAndASize) {
  using credits_window::VideoFormat;
  // Every case gives --render followed by its OUT, which the checks below rely on. The first ones
  // leave out rate and size and so pin the defaults: 50 frames a second at 1920 by 1080.
  const struct {
    std::vector<std::string> arguments;
    VideoFormat format;
    // The rate is kept as a fraction because 29.97 is taken as 30000/1001, about 29.97003, which
    // the decimal does not hit exactly. A whole rate such as 100 becomes 100/1, and 24000/1001
    // stays as it was given.
    int fps_num, fps_den, width, height;
    std::string file;
  } taken[] = {
      {{"--render", "out.y4m"}, VideoFormat::kY4m, 50, 1, 1920, 1080, ""},
      {{"--render", "out.mp4"}, VideoFormat::kMp4, 50, 1, 1920, 1080, ""},
      {{"--render", "out.webm"}, VideoFormat::kWebm, 50, 1, 1920, 1080, ""},
      {{"--render", "out.mov"}, VideoFormat::kMov, 50, 1, 1920, 1080, ""},
      {{"--render", "f%04d.png", "names.txt"}, VideoFormat::kPngSequence, 50, 1, 1920, 1080, "names.txt"},
      {{"--fps", "29.97", "--render", "out.y4m", "--size", "446x270"}, VideoFormat::kY4m, 30000, 1001, 446, 270, ""},
      {{"--render", "out.y4m", "--fps", "24000/1001"}, VideoFormat::kY4m, 24000, 1001, 1920, 1080, ""},
      {{"--render", "out.y4m", "--fps", "100"}, VideoFormat::kY4m, 100, 1, 1920, 1080, ""},
      {{"--render", "f%d.png", "--", "--odd.txt"}, VideoFormat::kPngSequence, 50, 1, 1920, 1080, "--odd.txt"},
      {{"--transparent", "--render", "out.webm"}, VideoFormat::kWebm, 50, 1, 1920, 1080, ""},
      {{"--render", "OUT.MP4"}, VideoFormat::kMp4, 50, 1, 1920, 1080, ""},  // a name's case is the user's
      {{"--render", "x%d.PNG"}, VideoFormat::kPngSequence, 50, 1, 1920, 1080, ""},
      {{"--render", "-"}, VideoFormat::kY4m, 50, 1, 1920, 1080, ""},  // raw frames to standard output
  };
  for (const auto& c : taken) {
    const CommandLine line = credits_window::ParseCommandLine(c.arguments);
    // An assertion inside the loop ends the whole test, so the cases after a refused one are not
    // tried.
    ASSERT_EQ(line.action, CommandLine::Action::kRender) << ::testing::PrintToString(c.arguments) << line.error;
    EXPECT_EQ(line.render.format, c.format) << ::testing::PrintToString(c.arguments);
    // The expected OUT is taken from the case itself: the argument right after --render. In the
    // 29.97 case --render is at index 2, so OUT is the one at index 3, "out.y4m". A case without
    // --render would index past the end.
    EXPECT_EQ(
        line.render.out,
        c.arguments[std::size_t(std::find(c.arguments.begin(), c.arguments.end(), "--render") - c.arguments.begin()) +
                    1]);
    EXPECT_EQ(std::pair(line.render.fps_num, line.render.fps_den), std::pair(c.fps_num, c.fps_den));
    EXPECT_EQ(std::pair(line.render.width, line.render.height), std::pair(c.width, c.height));
    EXPECT_EQ(line.file, c.file);
    // Expected to be true exactly when the case's arguments contain --transparent, so the table
    // needs no column for it.
    EXPECT_EQ(line.render.transparent,
              std::find(c.arguments.begin(), c.arguments.end(), "--transparent") != c.arguments.end());
  }
  // A PNG name needs one number pattern: "frames.png" has none, "f%d%d.png" has two, and
  // "f%5d.png" asks for a width without the leading zero that the accepted "f%04d.png" has. Rates
  // of 0, 1/2 and 2000 are refused, and so are sizes that are zero, lack a height or have the odd
  // width 1921. --fps and --size need --render, and --transparent is refused for MP4 and Y4M
  // though WebM takes it.
  for (const std::vector<std::string>& refused : std::vector<std::vector<std::string>>{
           {"--render"},
           {"--render", "out.avi"},
           {"--render", "frames.png"},
           {"--render", "f%d%d.png"},
           {"--render", "f%5d.png"},
           {"--render", "out.y4m", "--fps", "0"},
           {"--render", "out.y4m", "--fps", "1/2"},
           {"--render", "out.y4m", "--fps", "2000"},
           {"--render", "out.y4m", "--fps", "25fps"},
           {"--render", "out.y4m", "--fps", " 30"},
           {"--render", "x.y4m", "--render", "y.y4m"},  // one OUT, not the last of several
           {"--render", "out.y4m", "--size", "1921x1080"},
           {"--render", "out.y4m", "--size", "0x0"},
           {"--render", "out.y4m", "--size", "1920"},
           {"--render", "out.y4m", "--size"},
           {"--fps", "25"},
           {"--check", "--size", "446x270"},
           {"--render", "out.y4m", "--check"},
           {"--render", "out.mp4", "--transparent"},
           {"--render", "out.y4m", "--transparent"},
           {"--check", "--transparent"},
       }) {
    const CommandLine line = credits_window::ParseCommandLine(refused);
    EXPECT_EQ(line.action, CommandLine::Action::kUsageError) << ::testing::PrintToString(refused);
    // The wording is left open here, but a refusal must give some reason, since that text is what
    // tells the user what was wrong.
    EXPECT_FALSE(line.error.empty()) << ::testing::PrintToString(refused);
  }
}

}  // namespace
