// Helpers shared by the tests: a scratch folder holding a credits file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace testing_support {

// What a failure to open a missing file gives as its reason: the system's own words, which on
// Windows are FormatMessage's in the user's language.
std::string MissingFileReason();

// Whether the tests run under Wine, whose DirectWrite lacks a few things Windows has: the
// tests that need them say so and are skipped there, and only there.
// (support.cpp: so that no test sees the Windows headers' macros through this one.)
bool UnderWine();

class ScratchFolder {
 public:
  ScratchFolder() {
    std::random_device random;
    do {
      path_ = std::filesystem::temp_directory_path() / ("credits-test-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(path_));
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path Write(const std::string& name, const std::string& bytes) const {
    const auto file = path_ / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  std::filesystem::path WriteCredits(const std::string& bytes) const { return Write("about.txt", bytes); }

 private:
  std::filesystem::path path_;
};

// A frame of random 0x00RRGGBB rows that scrolls, as the converter of frames to video meets
// them: each step drops `move` rows off the top, adds new ones at the foot, and draws row
// `drawn` anew in place (none where it is negative), as a message is drawn.
class ScrollingFrame {
 public:
  struct Step {
    int move;
    int drawn = -1;
  };
  ScrollingFrame(int width, int height, unsigned seed) : width_(width), height_(height), random_(seed) {
    while (int(rows_.size()) < height_) rows_.push_back(NewRow());
  }
  void Take(const Step& step) {
    rows_.erase(rows_.begin(), rows_.begin() + step.move);
    while (int(rows_.size()) < height_) rows_.push_back(NewRow());
    if (step.drawn >= 0) rows_[std::size_t(step.drawn)] = NewRow();
  }
  // Row y made plain, of one colour, as a canvas's background is.
  void MakePlain(int y, std::uint32_t colour) { rows_[std::size_t(y)].assign(std::size_t(width_), colour); }
  std::vector<const std::uint32_t*> Rows() const {
    std::vector<const std::uint32_t*> rows;
    for (const auto& row : rows_) rows.push_back(row.data());
    return rows;
  }

 private:
  std::vector<std::uint32_t> NewRow() {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width_));
    for (auto& p : pixels) p = random_() & 0xFFFFFF;
    return pixels;
  }
  int width_;
  int height_;
  std::mt19937 random_;
  std::vector<std::vector<std::uint32_t>> rows_;
};

}  // namespace testing_support
