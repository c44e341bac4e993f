/*
 * Cleans a line's text, finds code point starts and turns piece widths into places; only the
 * substitutes map outlives a call.
 */
#include "text/line_rules.h"

#include <algorithm>
#include <map>

#include "base/utf8.h"

namespace text {

namespace line_rules {

std::map<std::string, std::string>& Substitutes() {
  static std::map<std::string, std::string> substitutes;
  return substitutes;
}

std::string WithoutSilentControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const char32_t cp = base::NextCodePoint(text, at);
    if (!base::IsSilentControl(cp)) base::AppendUtf8(out, cp);
  }
  return out;
}

// With a two-byte character at 0, `at` 1 steps back to 0; at the text's size no byte is read.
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
    // Widths 10, 20 and 30 stand at 50, 30 and 0 right to left, at 0, 10 and 30 otherwise.
    piece.x = line.right_to_left ? along - x - piece.width : x;
    x += piece.width;
  }
  line.pieces.shrink_to_fit();
}

std::string SubstitutedFamily(const std::string& family) {
  const auto found = Substitutes().find(family);
  // Looked up once: a replacement is not itself replaced.
  return found != Substitutes().end() ? found->second : family;
}

}  // namespace line_rules

}  // namespace text
