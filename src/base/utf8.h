// UTF-8, as every layer speaks it: one code point at a time, in and out.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace base {

// Appends code point `cp` as UTF-8; surrogates and values beyond U+10FFFF become U+FFFD.
void AppendUtf8(std::string& out, char32_t cp);

// Decodes the character at `at` and moves past it; bytes that are not UTF-8 (overlong forms,
// surrogates and values past U+10FFFF included) read as U+FFFD, one byte at a time.
char32_t NextCodePoint(std::string_view text, std::size_t& at);

// C0 but the tab, DEL and C1, and the line and paragraph separators: nothing to draw, no room
// taken, and nothing to read aloud. A credits line is one line on its own rows, whatever it
// holds: a layout would break at a separator and draw the rest over the line below.
inline bool IsSilentControl(char32_t cp) {
  return (cp < 0x20 && cp != U'\t') || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
}

// Whether `text` reads right to left: its first character of a strong direction is of a
// right-to-left script (Hebrew, Arabic, Syriac, Thaana, N'Ko and their presentation forms).
// Digits, blanks and punctuation have none; a text with no strong character reads left to right.
bool RightToLeft(std::string_view text);

// A path named in UTF-8 (as the command line's arguments come on every system), taken as
// such: not in the ANSI code page, as a narrow path is on Windows.
inline std::filesystem::path PathFromUtf8(std::string_view name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

// Whether all of `text` is UTF-8 as NextCodePoint reads it.
bool IsValidUtf8(std::string_view text);

}  // namespace base
