#include "credits_file/count_line.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

namespace credits_file {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipDigits(std::string_view text, std::size_t at) {
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at;
}

// The length of the number at the start of `text`, or 0 where there is none.
std::size_t NumberLength(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  const std::size_t integer_end = SkipDigits(text, at);
  std::size_t end = integer_end;
  bool digits = integer_end > at;
  if (end < text.size() && text[end] == '.') {
    const std::size_t fraction_end = SkipDigits(text, end + 1);
    digits = digits || fraction_end > end + 1;
    end = fraction_end;
  }
  if (!digits) return 0;
  // An exponent counts only with digits after it: "5e" and "5e+" are 5.
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    std::size_t exponent = end + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    const std::size_t exponent_end = SkipDigits(text, exponent);
    if (exponent_end > exponent) end = exponent_end;
  }
  return end;
}

// Where a number too large or too small for a double lies: the power of ten of its first
// significant digit, saturated far past any double's range.
std::int64_t DecimalMagnitude(std::string_view number) {
  std::size_t at = number.empty() || (number[0] != '+' && number[0] != '-') ? 0 : 1;
  std::int64_t magnitude = -1;
  bool point = false, significant = false;
  for (; at < number.size() && number[at] != 'e' && number[at] != 'E'; ++at) {
    if (number[at] == '.') {
      point = true;
    } else if (significant || number[at] != '0') {
      significant = true;
      if (!point) ++magnitude;
    } else if (point) {
      --magnitude;
    }
  }
  std::int64_t exponent = 0;
  if (at < number.size()) {
    const bool negative = at + 1 < number.size() && number[at + 1] == '-';
    for (std::size_t d = at + 1; d < number.size(); ++d) {
      if (IsDigit(number[d]) && exponent < 1000000) exponent = exponent * 10 + (number[d] - '0');
    }
    if (negative) exponent = -exponent;
  }
  return magnitude + exponent;
}

}  // namespace

bool CountLineHasNumber(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  return NumberLength(line.substr(start)) > 0;
}

double CountLineValue(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  std::string_view number = line.substr(start, NumberLength(line.substr(start)));
  if (number.empty()) return 0.0;
  // The number is checked already, so from_chars only converts it, with a point for the
  // decimal point whatever the user's locale; it takes no plus sign.
  const bool negative = number[0] == '-';
  if (number[0] == '+' || negative) number.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    // Too large is infinite and too small is zero, as a C library's conversion gives them.
    value = DecimalMagnitude(number) >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

}  // namespace credits_file
