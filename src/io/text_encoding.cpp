/*
 * Decides line by line how bytes become UTF-8, so one file may mix encodings; the fallback decoder
 * is a single pointer shared by every call.
 */
#include "io/text_encoding.h"

#include <array>
#include <utility>

#include "base/utf8.h"

namespace io {

namespace {

// Windows-1252 for 0x80 to 0x9F; the five unassigned bytes map to U+FFFD.
constexpr std::array<char32_t, 32> kCp1252High = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                                  0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

LegacyDecoder legacy_decoder = nullptr;

}  // namespace

void SetLegacyDecoder(LegacyDecoder decoder) { legacy_decoder = decoder; }

std::string LineToUtf8(std::string&& bytes) {
  // One invalid byte sends the whole line to the fallback, its valid multi-byte characters
  // included.
  if (base::IsValidUtf8(bytes)) return std::move(bytes);
  if (legacy_decoder != nullptr) return legacy_decoder(bytes);
  std::string out;
  // A first guess, not a bound: 0x80 becomes U+20AC, three bytes.
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    // Where char is signed, 0xE9 would be negative and pass for ASCII below.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else if (byte < 0xA0) {
      // 0x93 gives index 19, U+201C.
      base::AppendUtf8(out, kCp1252High[byte - 0x80]);
    } else {
      base::AppendUtf8(out, byte);  // 0xA0 to 0xFF are Latin-1
    }
  }
  return out;
}

}  // namespace io
