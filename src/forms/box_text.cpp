/*
 * Splits the report into code points so that widths count characters, not bytes, then walks it
 * once and builds the wrapped text greedily. A newline in the report restarts the column, and each
 * word passes through the shortening before it is measured, so it is the shortened length that
 * decides where lines break.
 */
#include "forms/box_text.h"

#include <vector>

namespace forms {

namespace {

// Characters (code points) of UTF-8 text, each as its bytes.
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t next = at + 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
    out.push_back(text.substr(at, next - at));
    at = next;
  }
  return out;
}

std::string Joined(const std::vector<std::string>& characters, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) out += characters[i];
  return out;
}

// A word of more than `longest` characters as its start, "…" and its end.
std::vector<std::string> Shortened(std::vector<std::string> word, std::size_t longest) {
  if (word.size() <= longest) return word;
  // The "…" takes one place and the end gets the odd one: at 60, 29 characters stay in front and
  // 30 behind.
  const std::size_t keep = (longest - 1) / 2;
  std::vector<std::string> out(word.begin(), word.begin() + std::ptrdiff_t(keep));
  out.push_back("\xE2\x80\xA6");
  out.insert(out.end(), word.end() - std::ptrdiff_t(longest - 1 - keep), word.end());
  return out;
}

}  // namespace

std::string BoxText(const std::string& report, std::size_t width, std::size_t longest) {
  std::string out;
  std::size_t column = 0;
  const std::vector<std::string> characters = Characters(report);
  for (std::size_t at = 0; at < characters.size();) {
    if (characters[at] == "\n") {
      out += '\n';
      column = 0;
      ++at;
      continue;
    }
    // Spaces are dropped here and one is put back between words, so runs of them collapse and no
    // line starts or ends with one.
    if (characters[at] == " ") {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < characters.size() && characters[end] != " " && characters[end] != "\n") ++end;
    const std::vector<std::string> word = Shortened(
        std::vector<std::string>(characters.begin() + std::ptrdiff_t(at), characters.begin() + std::ptrdiff_t(end)),
        longest);
    // The 1 is the joining space: with a width of 64 and column 58, a word of 5 still fits and one
    // of 6 wraps.
    if (column > 0 && column + 1 + word.size() > width) {
      out += '\n';
      column = 0;
    } else if (column > 0) {
      out += ' ';
      ++column;
    }
    out += Joined(word, 0, word.size());
    column += word.size();
    at = end;
  }
  return out;
}

}  // namespace forms
