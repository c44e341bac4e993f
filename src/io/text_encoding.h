// Turning the bytes of a text file's line into UTF-8, the encoding all drawing uses.
#pragma once

#include <string>
#include <string_view>

#include "base/utf8.h"

namespace platform {

// Valid UTF-8 stays as it is; anything else is read as Windows-1252, the 8-bit code page
// that hand-written text files of this kind were saved in.
// Takes the bytes over, so that a valid line is never copied.
std::string LineToUtf8(std::string&& bytes);

}  // namespace platform
