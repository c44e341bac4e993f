#include "credits_file/count_line.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "support.h"

namespace {

struct CountCase {
  const char* line;
  double value;
};

TEST(CountLineValue, ReadsTheLeadingNumber) {
  const CountCase cases[] = {
      {"12 word", 12}, {"  7", 7},   {"abc", 0},  {"", 0},      {"\t3", 3},    {"-5", -5},
      {"+4", 4},       {"2.5", 2.5}, {".5", 0.5}, {"5.", 5},    {"1e3", 1000}, {"1E+2x", 100},
      {"25e-1", 2.5},  {"5e", 5},    {"5e+", 5},  {"5ex", 5},   {"-", 0},      {".", 0},
      {"+.e5", 0},     {"0x1A", 0},  {"012", 12}, {"1,000", 1}, {"3,5", 3},    {"inf", 0},
      {"NaN", 0},      {"1 2", 1},   {"- 3", 0},  {"66\r", 66}, {"1e-400", 0}, {"007.50", 7.5},
  };
  for (const CountCase& c : cases) {
    EXPECT_EQ(credits_file::CountLineValue(c.line), c.value) << '"' << c.line << '"';
  }
}

// Out of a double's range: too large is infinite, too small is zero, by where the number's
// first significant digit lies, not by the exponent's sign alone.
TEST(CountLineValue, OverflowIsInfiniteAndUnderflowZero) {
  const double inf = std::numeric_limits<double>::infinity();
  const CountCase cases[] = {{"1e400", inf},         {"-1e400", -inf},       {"10000e305", inf},
                             {"0.001e-322", 0},      {"123456789e-400", 0},  {"-1e-400", -0.0},
                             {"0.00001e312", 1e307}, {"1e99999999999", inf}, {"1e-99999999999", 0}};
  for (const CountCase& c : cases) {
    EXPECT_EQ(credits_file::CountLineValue(c.line), c.value) << '"' << c.line << '"';
  }
  EXPECT_EQ(credits_file::CountLineValue(std::string(400, '9')), inf);
}

#ifndef _WIN32
// Switches LC_NUMERIC to a locale with a decimal comma. A fresh machine has none installed,
// so one is compiled from glibc's German sources into `folder` and found through LOCPATH.
bool UseDecimalCommaLocale(const testing_support::ScratchFolder& folder) {
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) return true;
  const std::string command =
      "localedef -i de_DE -f UTF-8 '" + (folder.Path() / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  setenv("LOCPATH", folder.Path().c_str(), 1);
  const bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  unsetenv("LOCPATH");
  return switched;
}

TEST(CountLineValue, KeepsThePointWhateverTheLocale) {
  // A user locale with a decimal comma must not change how "2.5" reads.
  const testing_support::ScratchFolder folder;
  ASSERT_TRUE(UseDecimalCommaLocale(folder)) << "cannot make a German locale (is the locales package installed?)";
  ASSERT_EQ(*std::localeconv()->decimal_point, ',');
  EXPECT_EQ(credits_file::CountLineValue("2.5"), 2.5);
  std::setlocale(LC_NUMERIC, "C");
}
#endif

}  // namespace
