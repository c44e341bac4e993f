#include "os/win32/wide.h"

#include "base/utf8.h"

namespace os::win32 {

std::wstring Wide(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t cp = base::NextCodePoint(utf8, at);
    if (cp < 0x10000) {
      out.push_back(wchar_t(cp));
    } else {
      cp -= 0x10000;
      out.push_back(wchar_t(0xD800 + (cp >> 10)));
      out.push_back(wchar_t(0xDC00 + (cp & 0x3FF)));
    }
  }
  return out;
}

std::string Narrow(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t cp = wide[i];
    // A high surrogate makes a pair only with a low one after it; a lone one is U+FFFD.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[++i] - 0xDC00);
    }
    base::AppendUtf8(out, cp);
  }
  return out;
}

}  // namespace os::win32
