#include <gtest/gtest.h>

#include "text/font.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Every machine draws the tests' text with the same installed font.
  text::Font::SubstituteFamily("Verdana", "DejaVu Sans");
  text::Font::SubstituteFamily("Sans", "DejaVu Sans");
  return RUN_ALL_TESTS();
}
