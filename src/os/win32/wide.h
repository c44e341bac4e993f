// UTF-8, as the program keeps its text, to and from the UTF-16 that Windows' wide calls take.
#pragma once

#include <string>
#include <string_view>

namespace os::win32 {

// Bytes that are not UTF-8 become U+FFFD, as the decoder reads them.
std::wstring Wide(std::string_view utf8);

// A lone surrogate (a file name may hold one) becomes U+FFFD.
std::string Narrow(std::wstring_view wide);

}  // namespace os::win32
