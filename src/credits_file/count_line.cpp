#include "credits_file/count_line.h"

#include <locale.h>

#include <clocale>
#include <cstdlib>
#include <string>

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

}  // namespace

double CountLineValue(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  const std::string_view rest = line.substr(start);
  const std::size_t length = NumberLength(rest);
  if (length == 0) return 0.0;
  // The number is checked already, so strtod only converts it; the "C" locale keeps the
  // decimal point a point whatever the user's locale says.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  const std::string number(rest.substr(0, length));
  return strtod_l(number.c_str(), nullptr, c_locale);
}

}  // namespace credits_file
