// Credits files for the benchmarks, and a credits window loaded from one off screen.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "credits_window/frm_vesk.h"
#include "support.h"

// `lines` credits lines under a count of as many.
inline std::string GeneratedCredits(int lines) {
  std::string text = std::to_string(lines) + "\r\n";
  for (int i = 1; i <= lines; ++i) text += "Credits line number " + std::to_string(i) + "\r\n";
  return text;
}

// LINES names of tests/fixtures/international.txt in turn, as bench/startup.sh makes them.
inline std::string InternationalCredits(int lines) {
  std::ifstream file(CREDITS_INTERNATIONAL, std::ios::binary);
  std::vector<std::string> names;
  std::string line;
  std::getline(file, line);  // its own count line
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) names.push_back(line);
  }
  std::string text = std::to_string(lines) + "\n";
  for (int i = 0; i < lines; ++i) text += names[std::size_t(i) % names.size()] + "\n";
  return text;
}

inline std::string SampleCredits() {
  std::ifstream file(CREDITS_SAMPLE, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

class LoadedCredits {
 public:
  explicit LoadedCredits(const std::string& bytes) {
    folder_.WriteCredits(bytes);
    Load();
  }
  void Load() {
    form_ = std::make_unique<frmVesk>(folder_.Path());
    form_->Form_Load();
  }
  frmVesk& Form() { return *form_; }
  const std::filesystem::path& Folder() const { return folder_.Path(); }

 private:
  testing_support::ScratchFolder folder_;
  std::unique_ptr<frmVesk> form_;
};
