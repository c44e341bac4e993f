// The number a credits file's first line gives.
#pragma once

#include <string_view>

namespace credits_file {

// Reads a decimal number from the line's leading characters: blanks skipped, then an
// optional sign, digits, an optional fraction and an optional exponent. Reading stops at the
// first character that cannot continue the number; a line that starts with no number is 0.
// Hexadecimal or octal prefixes, thousands separators, a decimal comma and words such as
// "inf" or "nan" are not part of a number. A value too large for a double is infinite.
double CountLineValue(std::string_view line);
// Whether the line starts with a number at all (after blanks): one that does not counts as 0.
bool CountLineHasNumber(std::string_view line);

}  // namespace credits_file
