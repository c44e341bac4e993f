/*
 * Checks how screen resolution and other integer settings are read from desktop data, using bytes
 * and text made in memory, so no test here opens a display. One helper lays out a two-setting
 * binary block, and the tests hand its bytes to the readers whole, cut short or with an unusable
 * value. A separate table feeds resource text to the other resolution reader. Throughout, an
 * answer that can't be had is expected as nullopt, not as a default number.
 */
#include "backends/x11/x11_desktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An _XSETTINGS_SETTINGS block in either byte order: a string setting, then Xft/DPI.
std::vector<std::uint8_t> Settings(bool msb_first, int dpi_times_1024, std::size_t cut = 0) {
  std::vector<std::uint8_t> out;
  auto card = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      // The 2-byte length 13 becomes 00 0D with the high byte first, 0D 00 otherwise.
      const int shift = 8 * (msb_first ? bytes - 1 - i : i);
      out.push_back(std::uint8_t(value >> shift));
    }
  };
  // Padding counts from the block's start, which works because each text begins at a multiple of
  // four: the 13-byte name runs from 16 to 29 and is filled to 32.
  auto text = [&](const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
    while (out.size() % 4 != 0) out.push_back(0);
  };
  card(msb_first ? 1 : 0, 1);
  card(0, 3);
  card(7, 4);  // serial
  card(2, 4);  // settings
  card(1, 1);
  card(0, 1);
  card(13, 2);
  text("Net/ThemeName");
  card(0, 4);
  card(7, 4);
  text("Adwaita");
  // Type 0 marks an integer, whose value follows the serial directly, with no length as the string
  // above has.
  card(0, 1);
  card(0, 1);
  card(7, 2);
  text("Xft/DPI");
  card(0, 4);
  card(std::uint32_t(dpi_times_1024), 4);
  out.resize(out.size() - cut);
  return out;
}

TEST(XsettingsDotsPerInch, ReadsXftDpiInEitherByteOrder) {
  for (const bool msb_first : {false, true}) {
    const auto block = Settings(msb_first, 192 * 1024);
    EXPECT_EQ(backends::x11::XsettingsDotsPerInch(block.data(), block.size()), 192.0) << msb_first;
    const auto fractional = Settings(msb_first, 147456 + 512);  // 144.5
    EXPECT_EQ(backends::x11::XsettingsDotsPerInch(fractional.data(), fractional.size()), 144.5) << msb_first;
  }
}

TEST(XsettingsDotsPerInch, SaysNothingForACutBlockOrANonsenseValue) {
  // Of 68 bytes, cuts of 1 and 4 reach the DPI value, 9 leaves its name but no serial, and 30 ends
  // inside the first setting's value length.
  for (const std::size_t cut : {1u, 4u, 9u, 30u}) {
    const auto block = Settings(false, 192 * 1024, cut);
    EXPECT_EQ(backends::x11::XsettingsDotsPerInch(block.data(), block.size()), std::nullopt) << cut;
  }
  const auto unset = Settings(false, -1);  // what a daemon publishes for "default"
  EXPECT_EQ(backends::x11::XsettingsDotsPerInch(unset.data(), unset.size()), std::nullopt);
  EXPECT_EQ(backends::x11::XsettingsDotsPerInch(nullptr, 0), std::nullopt);
}

// Gtk/EnableAnimations 0 is what GNOME publishes with animations off: the same reader finds
// any integer setting by its name.
TEST(XsettingsInteger, FindsASettingByItsName) {
  const auto block = Settings(false, 96 * 1024);
  EXPECT_EQ(backends::x11::XsettingsInteger(block.data(), block.size(), "Xft/DPI"), 96 * 1024);
  EXPECT_EQ(backends::x11::XsettingsInteger(block.data(), block.size(), "Gtk/EnableAnimations"), std::nullopt);
  EXPECT_EQ(backends::x11::XsettingsInteger(block.data(), block.size(), "Net/ThemeName"), std::nullopt);  // a string
}

}  // namespace

namespace {

// The resources as xrdb leaves them on the root window.
TEST(XftDpiResource, ReadsTheLastXftDpiLine) {
  // Near-miss names, zero and words give nothing; a missing final newline or spaces around the
  // name do no harm.
  const struct {
    std::string resources;
    std::optional<double> dpi;
  } cases[] = {
      {"Xft.dpi:\t192\n", 192.0},
      {"*customization:\t-color\nXft.antialias:\t1\nXft.dpi:  144\nXft.hinting:\t1\n", 144.0},
      {"  Xft.dpi : 120.5", 120.5},
      {"Xft.dpi:\t96\nXft.dpi:\t192\n", 192.0},
      {"Xft.dpi:\t0\n", std::nullopt},
      {"Xft.dpi:\tlarge\n", std::nullopt},
      {"Xft.dpix:\t192\nXterm.dpi:\t192\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(backends::x11::XftDpiResource(c.resources), c.dpi) << c.resources;
}

}  // namespace
