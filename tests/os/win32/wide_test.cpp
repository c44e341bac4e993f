#include "os/win32/wide.h"

#include <gtest/gtest.h>

#include <string_view>

namespace os::win32 {
namespace {

TEST(Wide, ConvertsEveryPlaneBothWays) {
  struct Case {
    std::string_view utf8;
    std::wstring_view wide;
  };
  const Case cases[] = {
      {"", L""},
      {"Cr\xc3\xa9"
       "dits",
       L"Cr\u00e9dits"},
      {"\xe6\x97\xa5\xe6\x9c\xac", L"\u65e5\u672c"},
      {"\xf0\x9f\x8e\xac", L"\xd83c\xdfac"},  // beyond the first plane: a surrogate pair
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Wide(c.utf8), c.wide) << c.utf8;
    EXPECT_EQ(Narrow(c.wide), c.utf8) << c.utf8;
  }
}

TEST(Wide, WhatIsNotTextBecomesTheReplacementCharacter) {
  EXPECT_EQ(Wide("a\xff"
                 "b"),
            L"a\ufffdb");
  // A file name may hold a lone surrogate; a high one before another high one is lone too.
  EXPECT_EQ(Narrow(L"a\xd800"
                   L"b"),
            "a\xef\xbf\xbd"
            "b");
  EXPECT_EQ(Narrow(L"\xd800\xd83c\xdfac"), "\xef\xbf\xbd\xf0\x9f\x8e\xac");
  EXPECT_EQ(Narrow(L"\xdc00"), "\xef\xbf\xbd");
}

}  // namespace
}  // namespace os::win32
