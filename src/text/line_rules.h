// What both font implementations (text/pango/, text/directwrite/) share about lines, beside
// the libraries they lay them out with: the text a layout gets, where a code point
// starts, how the pieces of a long line stand along it, and the tests' family substitutes.
// Not for use outside text/.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "text/font.h"

namespace text::line_rules {

// The tests' family substitutes, by the family asked for (Font::SubstituteFamily).
std::map<std::string, std::string>& Substitutes();

// Valid UTF-8 without the characters that draw nothing (base::IsSilentControl, the one rule
// the window, the screen reader and --check share): what a layout gets.
std::string WithoutSilentControls(std::string_view text);

// The start of the code point that holds byte `at` (or `at` itself at the end).
std::size_t CodePointStart(std::string_view text, std::size_t at);

// Sets each piece's place from the widths before it in reading order, right to left from
// the line's right edge in a right-to-left line, and the line's width.
void PlacePieces(LinePieces& line);

// The family looked up for `family`: the one SubstituteFamily set, else itself.
std::string SubstitutedFamily(const std::string& family);

}  // namespace text::line_rules
