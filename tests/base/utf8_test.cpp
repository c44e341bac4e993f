// The one UTF-8 decoder: strict, as the reader's test for UTF-8 and the fonts both take it.
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u32string Decode(std::string_view text) {
  std::u32string out;
  for (std::size_t at = 0; at < text.size();) out += base::NextCodePoint(text, at);
  return out;
}

TEST(Utf8, DecodesStrictlyAndStepsPastBadBytesOneAtATime) {
  const struct {
    const char* name;
    std::string bytes;
    std::u32string decoded;
    bool valid;
  } cases[] = {
      {"ASCII", "Ada", U"Ada", true},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"\u00E9\u20AC\U0001F600", true},
      {"U+FFFD itself", "\xEF\xBF\xBD", U"\uFFFD", true},
      {"overlong A in three bytes", "\xE0\x81\x81", U"\uFFFD\uFFFD\uFFFD", false},
      {"overlong NUL", "\xC0\x80", U"\uFFFD\uFFFD", false},
      {"overlong in four bytes", "\xF0\x82\x82\xAC", U"\uFFFD\uFFFD\uFFFD\uFFFD", false},
      {"a surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", false},
      {"cut short, then ASCII",
       "\xE2\x82"
       "A",
       U"\uFFFD\uFFFDA", false},
      {"a lone continuation byte",
       "a\x80"
       "b",
       U"a\uFFFDb", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.decoded) << c.name;
    EXPECT_EQ(base::IsValidUtf8(c.bytes), c.valid) << c.name;
  }
}

// The checker is written apart from the decoder, for speed: the two must agree on every
// lead, every second byte, and the bytes that can follow them.
TEST(Utf8, TheCheckerAgreesWithTheDecoder) {
  const auto decodes_whole = [](std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t from = at;
      if (base::NextCodePoint(text, at) == 0xFFFD && text.substr(from, at - from) != "\xEF\xBF\xBD") return false;
    }
    return true;
  };
  for (int lead = 0; lead < 256; ++lead) {
    for (int second = 0; second < 256; ++second) {
      for (const char* rest : {"", "\x80", "\xBF", "\x80\x80",
                               "\x80"
                               "A",
                               "\xC0\x80", "A"}) {
        const std::string text = std::string{char(lead), char(second)} + rest;
        ASSERT_EQ(base::IsValidUtf8(text), decodes_whole(text)) << lead << " " << second << " " << rest;
        // After eight ASCII bytes, which are checked together.
        ASSERT_EQ(base::IsValidUtf8("Credits " + text), decodes_whole(text)) << lead << " " << second;
      }
    }
  }
}

}  // namespace
