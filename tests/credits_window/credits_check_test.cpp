// `credits --check`: small files, each to its exact reports and status. The faces are the
// tests' pinned one (DejaVu Sans); sizes come from the canvas's font as the window opens it,
// so the table holds on every platform.
#include "credits_window/credits_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "credits_window/layout.h"
#include "fixtures.h"
#include "support.h"
#include "text/font.h"

namespace {

// What one run leaves behind: its status (0 nothing to report, 1 reports, 2 unreadable) and the
// text of both streams.
struct Checked {
  int status;
  std::string out;
  std::string errors;
};

// The name to show is passed apart from the path, so reports begin with "f.txt:" wherever the
// scratch folder lies.
Checked Check(const std::filesystem::path& path) {
  std::ostringstream out, errors;
  const int status = credits_window::CheckCredits(path, "f.txt", out, errors, false);
  return {status, out.str(), errors.str()};
}

std::shared_ptr<const text::Font> CanvasFont() {
  return text::Font::Open({credits_window::kCanvasFont.family, true, credits_window::kCanvasPoints}, 96);
}

// The summary of a file of `lines` lines whose canvas the count line sizes.
// A count below zero (NaN here) means one the window refuses.
std::string Summary(int lines, double count, int reports) {
  const int h = CanvasFont()->LineHeight();
  // The larger of the room the count asks for and the room the lines need, at 3 extra pixels a
  // line and one row below. With h = 20, two lines counted as 2 give max(240, 47) = 240. A NaN
  // count stays NaN through std::max, and then neither the height nor the seconds are used.
  const double height = std::max(count * h + 200, double(lines * (h + 3) + 1));
  std::ostringstream seconds;
  // Three significant digits, not three decimals: a height of 240 gives (270 + 240 + 1) / 100,
  // written 5.11.
  seconds.precision(3);
  seconds << (270 + height + 1) / 100;
  const std::string canvas = std::isnan(count)
                                 ? "which the window refuses (line 1)"
                                 : "a canvas " + std::to_string(int(height)) + " pixels high, a scroll of " +
                                       seconds.str() + " s at 96 dpi";  // every case scrolls for under a minute
  return "f.txt: " + std::to_string(lines) + (lines == 1 ? " line" : " lines") + ", " + canvas +
         "; faces: DejaVu Sans; " +
         (reports == 0 ? std::string("nothing to report")
                       : std::to_string(reports) + (reports == 1 ? " report" : " reports")) +
         "\n";
}

// What --check says of a line `width` px wide: the window centres it and draws its face three
// steps right of the first shadow, so past 433 - 6 px the canvas's right edge cuts the face.
std::string CutReport(int line, std::int64_t width) {
  return "f.txt:" + std::to_string(line) + ": " + std::to_string(width) +
         " px wide, more than the 427 px a line has on the canvas: the right edge cuts up to " +
         std::to_string(std::int64_t(std::ceil(double(width) / 2 + 3 - 433.0 / 2))) + " px off its face\n";
}

// UTF-16LE with a byte-order mark, from UTF-16 code units.
std::string Utf16Le(std::u16string_view units) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : units) {
    bytes += char(unit & 0xFF);
    bytes += char(unit >> 8);
  }
  return bytes;
}

TEST(CreditsCheck, EachProblemIsOneReportAtItsLine) {
  const std::string wide(60, 'W');
  const std::int64_t wide_px = CanvasFont()->Width(wide);
  ASSERT_GT(wide_px, 433);
  // The narrowest line of H's that the canvas's edge cuts, and the widest it leaves whole.
  std::string cut = "H", whole;
  while (CanvasFont()->Width(cut) <= 427) whole = std::exchange(cut, cut + "H");
  ASSERT_LE(CanvasFont()->Width(cut), 433) << "a line the old check, which knew only the canvas's width, passed";
  const struct {
    const char* what;
    std::string bytes;
    std::string reports;
    int lines;
    double count;
  } cases[] = {
      {"nothing wrong", "2\nAda Marsh\nBen Okafor\n", "", 2, 2},
      {"blank lines count", "3\nAda\n\nBen\n", "", 3, 3},
      {"more lines than counted", "1\nAda\nBen\n", "f.txt:1: the count line says 1 lines, and 2 follow it\n", 2, 1},
      {"no number", "names\nAda\n",
       "f.txt:1: the count line \"names\" starts with no number: the window counts it as 0\n"
       "f.txt:1: the count line says 0 lines, and 1 follow it\n",
       1, 0},
      {"negative past the spare room", "-100\nAda\n",
       "f.txt:1: the count line gives -100, below zero: the window will refuse the file, a canvas " +
           std::to_string(-100 * CanvasFont()->LineHeight() + 200) + " pixels high\n",
       1, NAN},
      {"infinite", "1e400\nAda\n",
       "f.txt:1: the count line gives inf: the window will refuse the file, a canvas of no finite height\n", 1, NAN},
      {"wider than the canvas", "1\n" + wide + "\n", CutReport(2, wide_px), 1, 1},
      {"narrower than the canvas, but not by the shadow's steps", "2\n" + whole + "\n" + cut + "\n",
       CutReport(3, CanvasFont()->Width(cut)), 2, 2},
      {"a line separator inside a line",
       "1\nAAA\xE2\x80\xA8"
       "BBB\n",
       "f.txt:2: characters that draw nothing: U+2028\n", 1, 1},
      {"a lone surrogate in UTF-16", Utf16Le(u"1\nAl\xD800ice\n"),
       "f.txt:2: not UTF-16, drawn as U+FFFD: a lone surrogate U+D800\n", 1, 1},
      {"an odd last byte of UTF-16", Utf16Le(u"1\nAlice\n") + "A",
       "f.txt:3: not UTF-16, drawn as U+FFFD: an odd last byte\n"
       "f.txt:1: the count line says 1 lines, and 2 follow it\n",
       2, 1},
      {"an escape sequence, shown escaped", "1\n\x1B[2J\xE9\n",
#ifdef _WIN32
       "f.txt:2: bytes that are not UTF-8, read as the system's ANSI code page: \"\\x1b[2J\xC3\xA9\"\n"
#else
       "f.txt:2: bytes that are not UTF-8, read as Windows-1252: \"\\x1b[2J\xC3\xA9\"\n"
#endif
       "f.txt:2: characters that draw nothing: U+001B\n",
       1, 1},
      {"a character no face has", "1\nAda \xCD\xB8\n", "f.txt:2: no installed face draws U+0378 (\xCD\xB8)\n", 1, 1},
      {"not UTF-8", "1\nCaf\xE9\n",
#ifdef _WIN32
       "f.txt:2: bytes that are not UTF-8, read as the system's ANSI code page: \"Caf\xC3\xA9\"\n",
#else
       "f.txt:2: bytes that are not UTF-8, read as Windows-1252: \"Caf\xC3\xA9\"\n",
#endif
       1, 1},
      {"controls",
       "2\nAda\x07Marsh\n\xE2\x80\xAE"
       "Ben \xE2\x80\xAC\xE2\x80\xAC\n",
       "f.txt:2: characters that draw nothing: U+0007\n"
       "f.txt:3: characters that draw nothing: U+202C (closes nothing)\n",
       2, 2},
      {"an override never closed",
       "1\n\xE2\x81\xA7"
       "Ben\n",
       "f.txt:2: characters that draw nothing: U+2067 (never closed)\n", 1, 1},
  };
  testing_support::ScratchFolder folder;
  for (const auto& c : cases) {
    const Checked checked = Check(folder.Write("f.txt", c.bytes));
    int reports = 0;
    for (const char ch : c.reports) reports += ch == '\n';
    EXPECT_EQ(checked.out, c.reports + Summary(c.lines, c.count, reports)) << c.what;
    EXPECT_EQ(checked.status, reports == 0 ? 0 : 1) << c.what;
    EXPECT_EQ(checked.errors, "") << c.what;
  }
}

TEST(CreditsCheck, AFileThatCannotBeReadIsStatusTwoAndAnEmptyOneIsAReport) {
  testing_support::ScratchFolder folder;
  const Checked missing = Check(folder.Path() / "missing.txt");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.errors.find("missing.txt: cannot open the file for reading"), std::string::npos) << missing.errors;
  const Checked folder_named = Check(folder.Path());
  EXPECT_EQ(folder_named.status, 2);
  const Checked empty = Check(folder.Write("f.txt", ""));
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.out,
            "f.txt:1: the file is empty: the window will refuse it, for its first line must give the number of credits "
            "lines\n" +
                Summary(0, NAN, 1));
}

// A name with a newline would split the report's lines: it is quoted, with the newline
// written out.
TEST(CreditsCheck, ANameWithAControlCharacterIsQuoted) {
  testing_support::ScratchFolder folder;
  std::ostringstream out, errors;
  credits_window::CheckCredits(folder.Write("f.txt", "x\n"), "a\nb.txt", out, errors, false);
  EXPECT_EQ(out.str().substr(0, out.str().find(": ")), "\"a\\x0ab.txt\":1") << out.str();
}

// The file the program ships with says what it holds.
TEST(CreditsCheck, TheSampleFilePasses) {
  testing_support::ScratchFolder folder;
  std::ostringstream out, errors;
  // A status other than 0 prints the reports, which tell what in the sample was objected to.
  EXPECT_EQ(credits_window::CheckCredits(folder.Write("about.txt", fixtures::kSample), "about.txt", out, errors, false),
            0)
      << out.str();
}

}  // namespace

namespace {

// A table is judged row by row as its layout places it: what its reader refuses, columns it
// ignores, and a role too wide for its half of the canvas, each at its row and in row order;
// the summary counts rows. A table the window takes says nothing.
TEST(CreditsCheck, ATableIsJudgedAtItsRows) {
  testing_support::ScratchFolder folder;
  const Checked good = Check(folder.Write("good.csv", "Head,Role,Name\nCast,,\n,Keeper,Ada Marsh\n,,Ben Okafor\n"));
  EXPECT_EQ(good.status, 0) << good.out;
  EXPECT_NE(good.out.find("f.txt: 3 rows, a canvas "), std::string::npos) << good.out;
  EXPECT_NE(good.out.find("; nothing to report"), std::string::npos) << good.out;

  const Checked bad = Check(
      folder.Write("bad.csv", "Role,Name,Notes\nAn assistant to the assistant of the director,Ada\nKeeper,\n,Ben\n"));
  EXPECT_EQ(bad.status, 1);
  std::istringstream lines(bad.out);
  std::vector<std::string> reports;
  for (std::string line; std::getline(lines, line);) reports.push_back(line);
  ASSERT_EQ(reports.size(), 4u) << bad.out;
  EXPECT_EQ(reports[0], "f.txt:1: columns the window ignores: \"Notes\" (it reads Head, Role, Name and Gap)");
  // In row order, though the reader finds row 3's fault before the layout measures row 2.
  EXPECT_EQ(reports[1].rfind("f.txt:2: the role \"An assistant to the assistant of the director\" is ", 0), 0u)
      << reports[1];
  EXPECT_NE(reports[1].find("px more than the 207 px its column has"), std::string::npos) << reports[1];
  EXPECT_EQ(reports[2], "f.txt:3: the role \"Keeper\" has no name: the window will refuse the file");
  EXPECT_EQ(reports[3], "f.txt: 3 rows, which the window refuses (row 3); faces: DejaVu Sans; 3 reports");
}

}  // namespace
