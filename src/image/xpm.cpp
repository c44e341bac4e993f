#include "image/xpm.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "base/failure.h"

namespace platform {

Image ImageFromXpm(const char* const* xpm) {
  int width = 0, height = 0, colours = 0, chars = 0;
  if (xpm == nullptr || std::sscanf(xpm[0], "%d %d %d %d", &width, &height, &colours, &chars) != 4 || width <= 0 ||
      height <= 0 || colours <= 0 || chars <= 0) {
    throw Failure("the icon image is not a valid XPM image");
  }
  std::map<std::string, Pixel> palette;
  for (int i = 1; i <= colours; ++i) {
    const std::string line = xpm[i];
    std::istringstream rest(line.substr(std::size_t(chars)));
    std::string kind, value;
    rest >> kind >> value;
    Pixel pixel = 0x00000000;  // None: transparent
    if (value.size() == 7 && value[0] == '#') pixel = 0xFF000000 | Pixel(std::stoul(value.substr(1), nullptr, 16));
    palette[line.substr(0, std::size_t(chars))] = pixel;
  }
  Image image(width, height, 0);
  for (int y = 0; y < height; ++y) {
    const char* row = xpm[1 + colours + y];
    if (std::strlen(row) < std::size_t(width) * std::size_t(chars)) throw Failure("the icon image has a short row");
    for (int x = 0; x < width; ++x) {
      auto found = palette.find(std::string(row + std::size_t(x) * std::size_t(chars), std::size_t(chars)));
      if (found == palette.end()) throw Failure("the icon image uses a colour it does not define");
      image.Set(x, y, found->second);
    }
  }
  return image;
}

}  // namespace platform
