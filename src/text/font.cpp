// What every font implementation shares: the lock on the text libraries, the open fonts
// shared by all who ask for the same, the tests' family substitutes, and a long line's cut
// into pieces, kept for its drawing.
#include "text/font.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "text/line_rules.h"

namespace text {

std::unique_lock<std::recursive_mutex> Font::LockTextLibraries() {
  static std::recursive_mutex libraries;
  return std::unique_lock(libraries);
}

std::shared_ptr<const Font> Font::Open(const FontRequest& request, double dots_per_inch) {
  // Points at the screen's resolution, rasterised at that size in whole pixels, as a screen
  // font is: crisp at any scale.
  const int pixels = std::max(1, int(std::lround(request.points * dots_per_inch / 72.0)));
  // A font never changes once open, so every surface asking for the same one shares it. The
  // list has a lock of its own: finding a font there never waits on a layout.
  static std::mutex listing;
  static std::map<std::tuple<std::string, bool, int>, std::shared_ptr<const Font>> open_fonts;
  const auto key = std::make_tuple(request.family, request.bold, pixels);
  const auto listed = [&]() -> std::shared_ptr<const Font> {
    const std::lock_guard lock(listing);
    const auto found = open_fonts.find(key);
    return found == open_fonts.end() ? nullptr : found->second;
  };
  if (auto font = listed()) return font;
  const auto libraries = LockTextLibraries();
  if (auto font = listed()) return font;  // opened by another thread meanwhile
  // Listed only once whole: a font that failed to open is not kept half made.
  std::shared_ptr<const Font> font = Made(request, pixels);
  const std::lock_guard lock(listing);
  return open_fonts.emplace(key, std::move(font)).first->second;
}

void Font::SubstituteFamily(const std::string& family, const std::string& replacement) {
  const auto libraries = LockTextLibraries();
  line_rules::Substitutes()[family] = replacement;
}

std::shared_ptr<const LinePieces> Font::PiecesOf(std::string_view text) const {
  if (!LaidOutInPieces(text)) return nullptr;
  const auto libraries = LockTextLibraries();
  const std::size_t hash = std::hash<std::string_view>{}(text);
  for (const CutLine& cut : cut_lines_) {
    if (cut.hash == hash && cut.size == text.size()) return cut.pieces;
  }
  // The last two: a line is measured, then drawn, and the next one measured meanwhile.
  if (cut_lines_.size() == 2) cut_lines_.erase(cut_lines_.begin());
  cut_lines_.push_back(CutLine{hash, text.size(), Cut(text)});
  return cut_lines_.back().pieces;
}

}  // namespace text
