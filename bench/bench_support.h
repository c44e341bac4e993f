// Credits files for the benchmarks, and a credits window loaded from one off screen.
#pragma once

#include <fstream>
#include <memory>
#include <string>

#include "credits_window/frm_vesk.h"
#include "support.h"

// `lines` credits lines under a count of as many.
inline std::string GeneratedCredits(int lines) {
  std::string text = std::to_string(lines) + "\r\n";
  for (int i = 1; i <= lines; ++i) text += "Credits line number " + std::to_string(i) + "\r\n";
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
