// Turning the bytes of a text file's line into UTF-8, the encoding all drawing uses.
#pragma once

#include <string>
#include <string_view>

namespace platform {

bool IsValidUtf8(std::string_view bytes);

// Valid UTF-8 stays as it is; anything else is read as Windows-1252, the 8-bit code page
// that hand-written text files of this kind were saved in.
std::string LineToUtf8(std::string_view bytes);

// Appends code point `cp` as UTF-8; surrogates and values beyond U+10FFFF become U+FFFD.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace platform
