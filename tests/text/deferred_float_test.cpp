// A DeferredFloat that waits on a text's width must read as the float that measuring first and then
// computing in plain single precision gives: the same steps, rounded the same way.
#include "text/deferred_float.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "support.h"
#include "text/font.h"

namespace {

using text::DeferredFloat;
using text::Font;

TEST(DeferredFloat, AWaitingWidthReadsAsTheEagerArithmetic) {
  const auto font = Font::Open({"Verdana", true, 12}, 96);
  // Wider than 2^24 pixels, where adding 1 no longer moves a float; under Wine, whose
  // DirectWrite takes seconds a megabyte, only far wider than a window.
  std::string huge;
  while (huge.size() < (testing_support::UnderWine() ? 300'000u : 3'000'000u)) huge += "Wide names ";
  struct Case {
    const char* name;
    std::function<DeferredFloat(DeferredFloat)> waiting;
    std::function<float(float)> eager;
  };
  const Case cases[] = {
      {"centred, three steps on", [](DeferredFloat w) { return ((446.0f / 2 - w / 2) + 1 + 1) + 1; },
       [](float w) { return ((446.0f / 2 - w / 2) + 1 + 1) + 1; }},
      {"in twips and back", [](DeferredFloat w) { return (w * 15.0f) / 15.0f - 7; },
       [](float w) { return (w * 15.0f) / 15.0f - 7; }},
      {"the value second", [](DeferredFloat w) { return 3 - (100.0f / w) * 2; },
       [](float w) { return 3 - (100.0f / w) * 2; }},
      {"more steps than are kept", [](DeferredFloat w) { return w + 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10; },
       [](float w) { return w + 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10; }},
      {"two widths", [&](DeferredFloat w) { return w - DeferredFloat::WidthOf(font, "Ada") / 2; },
       [&](float w) { return w - float(font->Width("Ada")) / 2; }},
  };
  for (const std::string& text : {std::string("  Ada Marsh  "), std::string("\xE5\xB1\xB1\xE7\x94\xB0"), huge}) {
    for (const Case& c : cases) {
      const DeferredFloat waiting = c.waiting(DeferredFloat::WidthOf(font, text));
      const float eager = c.eager(float(font->Width(text)));
      EXPECT_EQ(std::bit_cast<std::uint32_t>(float(waiting)), std::bit_cast<std::uint32_t>(eager))
          << c.name << ", " << text.size() << " bytes";
    }
  }
}

TEST(DeferredFloat, StaysUnmeasuredThroughPlainArithmetic) {
  const DeferredFloat centred = 223.0f - DeferredFloat::WidthOf(Font::Open({"Verdana", true, 12}, 96), "Ada") / 2 + 1;
  EXPECT_TRUE(centred.Waiting());
  // With a double the arithmetic is the double's, as it would be with a float.
  static_assert(std::is_same_v<decltype(centred + 1.0), double>);
  EXPECT_EQ(centred + 1.0, double(float(centred)) + 1.0);
}

}  // namespace
