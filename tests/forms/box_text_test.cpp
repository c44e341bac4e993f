/*
 * Checks how forms::BoxText fits a report into a message box, with over-long paths shortened in
 * the middle and short reports left alone, measuring line width in characters through LongestLine.
 */
#include "forms/box_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

std::size_t LongestLine(const std::string& text) {
  std::istringstream lines(text);
  std::size_t longest = 0;
  for (std::string line; std::getline(lines, line);) {
    std::size_t characters = 0;
    // UTF-8 continuation bytes look like 10xxxxxx, so skipping them counts characters, not bytes:
    // E6 97 A5 adds one, not three.
    for (const char c : line) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    longest = std::max(longest, characters);
  }
  return longest;
}

// A report that names a long path fits the box: the path keeps its start and its end, and
// the reason after it shows, on lines of the box's width.
TEST(BoxText, ALongPathKeepsItsEndsAndTheReasonShows) {
  const struct {
    const char* what;
    std::string path;
  } cases[] = {
      {"260 characters", "/home/ada/" + std::string(240, 'd') + "/about.txt"},
      {"5,000 characters", "/home/ada/" + std::string(4980, 'd') + "/about.txt"},
      {"5,000 characters in another script", "/home/ada/" +
                                                 [] {
                                                   std::string deep;
                                                   for (int i = 0; i < 1000; ++i) deep += "\xE6\x97\xA5";  // 日
                                                   return deep;
                                                 }() +
                                                 "/about.txt"},
  };
  for (const auto& c : cases) {
    const std::string box = forms::BoxText(c.path + ": cannot open the file for reading: No such file or directory");
    EXPECT_LE(LongestLine(box), 64u) << c.what;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(box.rfind("/home/ada/", 0), 0u) << c.what;
    EXPECT_NE(box.find("/about.txt:"), std::string::npos) << c.what;
    // These bytes are the UTF-8 ellipsis, U+2026, standing for the part of the path cut out.
    EXPECT_NE(box.find("\xE2\x80\xA6"), std::string::npos) << c.what;
    EXPECT_NE(box.find("No such file or directory"), std::string::npos) << c.what;
    // This limit is in bytes over the whole box, so wrapping the full path onto many lines would
    // fail.
    EXPECT_LT(box.size(), 200u) << c.what;
  }
}

TEST(BoxText, AShortReportIsAsItWasAndLinesItBreaksStay) {
  EXPECT_EQ(forms::BoxText("about.txt: the credits file is empty"), "about.txt: the credits file is empty");
  EXPECT_EQ(forms::BoxText("one\ntwo"), "one\ntwo");
  // 30 + 1 + 40 = 71 characters exceed 64, so the break replaces the space.
  EXPECT_EQ(forms::BoxText(std::string(30, 'a') + " " + std::string(40, 'b')),
            std::string(30, 'a') + "\n" + std::string(40, 'b'));
}

}  // namespace
