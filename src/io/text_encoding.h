// Turning the bytes of a text file's line into UTF-8, the encoding all drawing uses.
#pragma once

#include <string>
#include <string_view>

namespace io {

// Valid UTF-8 stays as it is; anything else is read in the system's 8-bit code page: the
// one set by SetLegacyDecoder, else Windows-1252, what hand-written text files of this kind
// were saved in on the systems that had no code page of their own to say.
// Takes the bytes over, so that a valid line is never copied.
std::string LineToUtf8(std::string&& bytes);

// Reads bytes of the system's 8-bit code page as UTF-8. A platform that knows the system's
// code page (Windows: the ANSI one) sets it before any file is read; nullptr goes back to
// Windows-1252.
using LegacyDecoder = std::string (*)(std::string_view bytes);
void SetLegacyDecoder(LegacyDecoder decoder);

}  // namespace io
