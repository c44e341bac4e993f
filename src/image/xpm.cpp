/*
 * Turns the lines of an XPM image into pixels, stopping with a Failure at the first thing wrong.
 * The header fixes how many lines are colours and how many are rows; the colours become a map from
 * key to pixel, and each row is then cut into keys of equal length and looked up there.
 */
#include "image/xpm.h"

#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "base/failure.h"

namespace image {

namespace {

constexpr int kLargestSide = 1024;  // an icon, not a photograph
// In characters per pixel.
constexpr int kLongestKey = 4;

[[noreturn]] void Bad(const std::string& what) {
  throw base::Failure("the icon image is not a valid XPM image: " + what);
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// "c #RRGGBB" or "c None" after the key.
Pixel ColourOf(const std::string& rest, int line) {
  std::istringstream in(rest);
  std::string kind, value, extra;
  in >> kind >> value;
  const std::string where = "colour line " + std::to_string(line);
  // A third word is refused as well, so a line giving a second colour kind fails.
  if (kind != "c" || value.empty() || (in >> extra)) Bad(where + " is not \"KEY c VALUE\"");
  if (value == "None" || value == "none") return 0x00000000;  // transparent
  if (value.size() != 7 || value[0] != '#') Bad(where + " gives " + value + ", neither #RRGGBB nor None");
  // Checked digit by digit because stoul alone would accept a sign or a 0x prefix, as in
  // "#0x1234".
  for (std::size_t i = 1; i < value.size(); ++i) {
    if (!IsHex(value[i])) Bad(where + " gives " + value + ", neither #RRGGBB nor None");
  }
  // Opaque alpha is added: #FF8000 becomes 0xFFFF8000.
  return 0xFF000000 | Pixel(std::stoul(value.substr(1), nullptr, 16));
}

}  // namespace

Image ImageFromXpm(std::span<const char* const> xpm) {
  if (xpm.empty() || xpm[0] == nullptr) Bad("it has no header");
  int width = 0, height = 0, colours = 0, chars = 0;
  std::istringstream header(xpm[0]);
  std::string extra;
  if (!(header >> width >> height >> colours >> chars) || (header >> extra)) Bad("its header is not four sizes");
  if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide || colours <= 0 || chars <= 0 ||
      chars > kLongestKey) {
    Bad("its sizes are out of range");
  }
  if (xpm.size() < 1 + std::size_t(colours) + std::size_t(height)) Bad("it has fewer lines than its header says");
  std::map<std::string, Pixel> palette;
  for (int i = 1; i <= colours; ++i) {
    if (xpm[std::size_t(i)] == nullptr) Bad("it has fewer lines than its header says");
    const std::string line = xpm[std::size_t(i)];
    if (line.size() <= std::size_t(chars)) Bad("colour line " + std::to_string(i) + " is short");
    // The key is cut by length, not at a space, so a space can itself be a key.
    if (!palette.emplace(line.substr(0, std::size_t(chars)), ColourOf(line.substr(std::size_t(chars)), i)).second) {
      Bad("colour line " + std::to_string(i) + " defines its key again");
    }
  }
  Image image(width, height, 0);
  for (int y = 0; y < height; ++y) {
    const char* row = xpm[1 + std::size_t(colours) + std::size_t(y)];
    // The exact length keeps every key read below inside the row.
    if (row == nullptr || std::strlen(row) != std::size_t(width) * std::size_t(chars)) {
      Bad("row " + std::to_string(y + 1) + " is not " + std::to_string(width) + " keys long");
    }
    for (int x = 0; x < width; ++x) {
      // With two characters a key, pixel 3 is read from characters 6 and 7.
      auto found = palette.find(std::string(row + std::size_t(x) * std::size_t(chars), std::size_t(chars)));
      if (found == palette.end()) Bad("row " + std::to_string(y + 1) + " uses a colour it does not define");
      image.Set(x, y, found->second);
    }
  }
  return image;
}

}  // namespace image
