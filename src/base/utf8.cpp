#include "base/utf8.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace base {

void AppendUtf8(std::string& out, char32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | cp >> 6);
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | cp >> 12);
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | cp >> 18);
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// Strict: overlong forms (C0, C1, E0 below A0, F0 below 90), surrogates and values past
// U+10FFFF are not UTF-8. A bad sequence reads as U+FFFD and is stepped past one byte at a
// time, so the text after it is read as it is.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  int length = 0;
  char32_t cp = 0, least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 1, cp = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 2, cp = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 3, cp = lead & 0x07, least = 0x10000;
  } else {
    return 0xFFFD;
  }
  std::size_t next = at;
  for (int k = 0; k < length; ++k, ++next) {
    if (next >= text.size() || (static_cast<unsigned char>(text[next]) & 0xC0) != 0x80) return 0xFFFD;
    cp = cp << 6 | (static_cast<unsigned char>(text[next]) & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  at = next;
  return cp;
}

namespace {

// What a lead byte starts: how long the sequence is (0: none) and the range its second byte
// must be in; every later byte is 80..BF. The same rules as NextCodePoint's.
struct Lead {
  std::uint8_t length = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
};

constexpr std::array<Lead, 256> kLeads = [] {
  std::array<Lead, 256> leads{};
  for (int b = 0; b < 0x80; ++b) leads[std::size_t(b)].length = 1;
  for (int b = 0xC2; b <= 0xDF; ++b) leads[std::size_t(b)].length = 2;
  for (int b = 0xE0; b <= 0xEF; ++b) leads[std::size_t(b)].length = 3;
  for (int b = 0xF0; b <= 0xF4; ++b) leads[std::size_t(b)].length = 4;
  leads[0xE0].low = 0xA0;   // not overlong
  leads[0xED].high = 0x9F;  // not a surrogate
  leads[0xF0].low = 0x90;   // not overlong
  leads[0xF4].high = 0x8F;  // not past U+10FFFF
  return leads;
}();

}  // namespace

bool IsValidUtf8(std::string_view text) {
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = at + text.size();
  while (at < end) {
    if (*at < 0x80) {
      // Most credits are ASCII: eight bytes at a time while none has its high bit set.
      std::uint64_t eight = 0x80;
      if (end - at >= 8) std::memcpy(&eight, at, 8);
      at += (eight & 0x8080808080808080u) == 0 ? 8 : 1;
      continue;
    }
    const Lead lead = kLeads[*at];
    if (lead.length == 0 || end - at < lead.length || at[1] < lead.low || at[1] > lead.high) return false;
    if (lead.length >= 3 && (at[2] & 0xC0) != 0x80) return false;
    if (lead.length == 4 && (at[3] & 0xC0) != 0x80) return false;
    at += lead.length;
  }
  return true;
}

bool RightToLeft(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const char32_t cp = NextCodePoint(text, at);
    if ((cp >= 0x0590 && cp <= 0x08FF) || (cp >= 0xFB1D && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF) ||
        (cp >= 0x10800 && cp <= 0x10FFF) || (cp >= 0x1E800 && cp <= 0x1EFFF)) {
      // Arabic-Indic digits and the like are weak: they say nothing on their own.
      if ((cp >= 0x0660 && cp <= 0x0669) || (cp >= 0x06F0 && cp <= 0x06F9)) continue;
      return true;
    }
    const bool latin_letter = (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
    const bool other_letter = cp >= 0x00C0 && cp != 0x00D7 && cp != 0x00F7 && !(cp >= 0x2000 && cp <= 0x2BFF) &&
                              !(cp >= 0x3000 && cp <= 0x303F) && !(cp >= 0xFE00 && cp <= 0xFE6F) &&
                              !(cp >= 0xFF00 && cp <= 0xFF20) && !(cp >= 0x1F000 && cp <= 0x1FAFF);
    if (latin_letter || other_letter) return false;
  }
  return false;
}

}  // namespace base
