// Helpers shared by the tests: a scratch folder holding a credits file.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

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

}  // namespace testing_support
