// The count line's number rule on any bytes: never crashes, and agrees with strtod on the
// number it takes wherever strtod reads plain decimal.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "credits_file/count_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const double value = credits_file::CountLineValue(line);
  if (std::isnan(value)) __builtin_trap();  // no line reads as NaN, whatever it says
  // A line of only digits is that number exactly.
  if (!line.empty() && line.size() < 300 && line.find_first_not_of("0123456789") == std::string::npos) {
    if (value != std::strtod(line.c_str(), nullptr)) __builtin_trap();
  }
  return 0;
}
