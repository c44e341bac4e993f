// UTF-8, as every layer speaks it: one code point at a time, in and out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// Appends code point `cp` as UTF-8; surrogates and values beyond U+10FFFF become U+FFFD.
void AppendUtf8(std::string& out, char32_t cp);

// Decodes the character at `at` and moves past it; bytes that are not UTF-8 (overlong forms,
// surrogates and values past U+10FFFF included) read as U+FFFD, one byte at a time.
char32_t NextCodePoint(std::string_view text, std::size_t& at);

// Whether all of `text` is UTF-8 as NextCodePoint reads it.
bool IsValidUtf8(std::string_view text);

}  // namespace base
