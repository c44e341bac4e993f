#include "text/line_rules.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "base/utf8.h"

namespace platform {

namespace {

std::map<std::string, std::string>& Substitutes() {
  static std::map<std::string, std::string> substitutes;
  return substitutes;
}

}  // namespace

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
  Substitutes()[family] = replacement;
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

namespace line_rules {

std::string WithoutSilentControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const char32_t cp = NextCodePoint(text, at);
    if (!IsSilentControl(cp)) AppendUtf8(out, cp);
  }
  return out;
}

std::size_t CodePointStart(std::string_view text, std::size_t at) {
  while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

void PlacePieces(LinePieces& line) {
  std::int64_t along = 0;
  for (const LinePieces::Piece& piece : line.pieces) along += piece.width;
  line.width = along;
  std::int64_t x = 0;
  for (LinePieces::Piece& piece : line.pieces) {
    piece.x = line.right_to_left ? along - x - piece.width : x;
    x += piece.width;
  }
  line.pieces.shrink_to_fit();
}

std::string SubstitutedFamily(const std::string& family) {
  const auto found = Substitutes().find(family);
  return found != Substitutes().end() ? found->second : family;
}

}  // namespace line_rules

}  // namespace platform
