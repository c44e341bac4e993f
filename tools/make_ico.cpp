// Writes the program's icon as a Windows icon file: one 32 x 32 image in 16 colours, the
// XPM's pixels exactly, its "None" pixels transparent through the icon's mask.
//
//   make_ico assets/credits.ico
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "credits_window/icon.h"
#include "image/xpm.h"

namespace {

void Put16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(std::uint8_t(value));
  out.push_back(std::uint8_t(value >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.ico\n", argv[0]);
    return 2;
  }
  const image::Image icon = image::ImageFromXpm(credits_window::kIconXpm);
  const int size = icon.Width();
  if (size != 32 || icon.Height() != 32) {
    std::fprintf(stderr, "the icon is %d x %d, not 32 x 32\n", icon.Width(), icon.Height());
    return 1;
  }
  std::vector<image::Pixel> palette;  // opaque colours, in the order they first appear
  auto index_of = [&](image::Pixel pixel) -> int {
    const image::Pixel rgb = pixel & 0xFFFFFF;
    for (std::size_t i = 0; i < palette.size(); ++i) {
      if (palette[i] == rgb) return int(i);
    }
    palette.push_back(rgb);
    return int(palette.size() - 1);
  };
  // Rows bottom up, two pixels a byte; the mask one bit a pixel, rows padded to 32 bits.
  std::vector<std::uint8_t> colours(std::size_t(size) * size / 2, 0);
  std::vector<std::uint8_t> mask(std::size_t(size) * 4, 0);
  for (int y = 0; y < size; ++y) {
    const int row = size - 1 - y;
    for (int x = 0; x < size; ++x) {
      const image::Pixel pixel = icon.At(x, y);
      if ((pixel >> 24) == 0) {
        mask[std::size_t(row) * 4 + std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
        continue;
      }
      const int index = index_of(pixel);
      colours[std::size_t(row) * (size / 2) + std::size_t(x / 2)] |= std::uint8_t(x % 2 == 0 ? index << 4 : index);
    }
  }
  if (palette.size() > 16) {
    std::fprintf(stderr, "the icon has %zu colours, more than 16\n", palette.size());
    return 1;
  }
  palette.resize(16, 0);

  const std::uint32_t image_bytes = 40 + 16 * 4 + std::uint32_t(colours.size() + mask.size());
  std::vector<std::uint8_t> out;
  Put16(out, 0);  // the icon directory: reserved, type 1 (icon), one image
  Put16(out, 1);
  Put16(out, 1);
  out.push_back(std::uint8_t(size));  // its entry: size, 16 colours, planes, bits, where
  out.push_back(std::uint8_t(size));
  out.push_back(16);
  out.push_back(0);
  Put16(out, 1);
  Put16(out, 4);
  Put32(out, image_bytes);
  Put32(out, 22);
  Put32(out, 40);  // BITMAPINFOHEADER: the height counts the colours and the mask
  Put32(out, std::uint32_t(size));
  Put32(out, std::uint32_t(size) * 2);
  Put16(out, 1);
  Put16(out, 4);
  for (int i = 0; i < 6; ++i) Put32(out, 0);
  for (const image::Pixel rgb : palette) Put32(out, rgb);  // blue, green, red, 0
  out.insert(out.end(), colours.begin(), colours.end());
  out.insert(out.end(), mask.begin(), mask.end());

  std::ofstream file(argv[1], std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  if (!file.flush()) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
