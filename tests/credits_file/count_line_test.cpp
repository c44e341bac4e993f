#include "credits_file/count_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

TEST(CountLineValue, OverflowIsInfinite) {
  EXPECT_EQ(credits_file::CountLineValue("1e400"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(credits_file::CountLineValue("-1e400"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(credits_file::CountLineValue(std::string(400, '9')), std::numeric_limits<double>::infinity());
}

TEST(CountLineValue, KeepsThePointWhateverTheLocale) {
  // A user locale with a decimal comma must not change how "2.5" reads.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale here";
  EXPECT_EQ(credits_file::CountLineValue("2.5"), 2.5);
  std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
