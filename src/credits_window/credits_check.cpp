/*
 * Judges a credits file the way the window would lay it out, writing reports and a closing summary
 * line to a stream, and answers with an exit status. CheckCredits() picks the path: a file with a
 * table separator is parsed whole and goes through Checker::Table(); another gives its first line
 * to CountLine() and the following ones to Line() in file order. Both paths measure text with real
 * fonts and share the canvas height, the faces met, the problem count and the first refused line.
 * Finish() turns that state into the summary, so it has to come last.
 */
#include "credits_window/credits_check.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <vector>

#include "base/failure.h"
#include "base/utf8.h"
#include "credits_file/count_line.h"
#include "credits_window/canvas_plan.h"
#include "credits_window/layout.h"
#include "credits_window/table_layout.h"
#include "io/text_encoding.h"
#include "io/text_file.h"
#include "text/font.h"

namespace credits_window {

namespace {

constexpr double kDotsPerInch = 96.0;

#ifdef _WIN32
constexpr const char* kLegacyEncoding = "the system's ANSI code page";
#else
constexpr const char* kLegacyEncoding = "Windows-1252";
#endif

// At least four hex digits, more when the value needs them: U+0009, U+1F600. The longest 32-bit
// value takes ten characters and the terminator, so 16 bytes hold it.
std::string CodePoint(char32_t cp) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", unsigned(cp));
  return text;
}

// `text` as a report may quote it: a control character (an escape sequence would act on the
// terminal of whoever reads the report) or a separator written out, as \x1b or \u2028.
std::string Quoted(std::string_view text) {
  // NextCodePoint() moves `at` past the character it returns, so [from, at) is that character's
  // own bytes, copied as they stand when nothing in it needs escaping.
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t from = at;
    const char32_t cp = base::NextCodePoint(text, at);
    // The tab is tested apart from the silent controls because it draws a blank, yet in a quoted
    // report it would be mistaken for spaces.
    if (base::IsSilentControl(cp) || cp == U'\t') {
      char escaped[12];
      std::snprintf(escaped, sizeof escaped, cp <= 0xFF ? "\\x%02x" : "\\u%04x", unsigned(cp));
      out += escaped;
    } else if (cp == U'"' || cp == U'\\') {
      // A backslash in the text is doubled, so the four typed characters \x1b come out as \\x1b
      // and cannot be confused with a real escape character written out.
      out += '\\';
      out += char(cp);
    } else {
      out.append(text.substr(from, at - from));
    }
  }
  return out + "\"";
}

}  // namespace

// Looks for the first silent control and quotes the whole name if there is one. A name without any
// comes back unchanged, even with quotes or backslashes in it.
std::string ShownAs(const std::string& name) {
  for (std::size_t at = 0; at < name.size();) {
    if (base::IsSilentControl(base::NextCodePoint(name, at))) return Quoted(name);
  }
  return name;
}

namespace {

// A UTF-16 line as the window draws it, from what the file held (TextFile's `as_read`
// form): each lone surrogate and an odd last byte become U+FFFD, and each is named in `faults`.
std::string DrawnUtf16(std::string_view bytes, std::vector<std::string>& faults) {
  std::string drawn;
  drawn.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    // Plain char may be signed, in which case 0xED would read as a negative number and the
    // comparisons below would fail.
    const auto byte = static_cast<unsigned char>(bytes[at]);
    // A lone surrogate arrives as the three bytes UTF-8's pattern would give it. After a lead byte
    // of 0xED, a second byte below 0xA0 belongs to an ordinary character up to U+D7FF, and one
    // from 0xA0 up to a surrogate. The size test keeps the two reads ahead inside the line.
    const bool surrogate = byte == 0xED && at + 2 < bytes.size() && static_cast<unsigned char>(bytes[at + 1]) >= 0xA0;
    if (byte == 0xFF) {
      faults.push_back("an odd last byte");
    } else if (surrogate) {
      // Puts the code point together from the six payload bits of each following byte: ED A0 80
      // gives 0xD000 | 0x800 | 0, which is U+D800.
      const char32_t cp = char32_t(0xD000 | ((bytes[at + 1] & 0x3F) << 6) | (bytes[at + 2] & 0x3F));
      faults.push_back("a lone surrogate " + CodePoint(cp));
      // The loop's own step passes the third byte.
      at += 2;
    } else {
      drawn += char(byte);
      continue;
    }
    // U+FFFD in UTF-8. Both faults reach this line; ordinary bytes have left through `continue`.
    drawn += "\xEF\xBF\xBD";
  }
  return drawn;
}

// Two ranges, since U+202C between them closes an embedding or override and is handled in
// Silent().
bool IsBidiOpener(char32_t cp) { return (cp >= 0x202A && cp <= 0x202B) || (cp >= 0x202D && cp <= 0x202E); }
bool IsIsolateOpener(char32_t cp) { return cp >= 0x2066 && cp <= 0x2068; }

// The characters of `text` that draw nothing: C0 and C1 controls (a tab draws a blank), and
// bidirectional embeddings, overrides and isolates that are not closed, or close nothing.
std::vector<std::string> Silent(std::string_view text) {
  std::vector<std::string> found;
  // Works as a stack in text order, the innermost opener last. It starts empty for each call, so
  // an opener is not carried from one line to the next.
  std::vector<std::pair<char32_t, bool>> open;  // opener, and whether it is an isolate
  for (std::size_t at = 0; at < text.size();) {
    const char32_t cp = base::NextCodePoint(text, at);
    if (base::IsSilentControl(cp)) {
      found.push_back(CodePoint(cp));
    } else if (IsBidiOpener(cp) || IsIsolateOpener(cp)) {
      open.emplace_back(cp, IsIsolateOpener(cp));
    } else if (cp == 0x202C || cp == 0x2069) {
      const bool isolate = cp == 0x2069;
      // Searches from the innermost opener outwards for one of the closer's own kind: U+2069
      // closes isolates, U+202C embeddings and overrides.
      const auto match = std::find_if(open.rbegin(), open.rend(), [&](const auto& o) { return o.second == isolate; });
      if (match == open.rend()) {
        found.push_back(CodePoint(cp) + " (closes nothing)");
      } else {
        // std::next(match).base() is the forward iterator to the matched opener itself. It goes
        // together with what was opened after it: U+2067, U+202B, U+2069 leaves the stack empty,
        // and the embedding inside the closed isolate is not reported.
        open.erase(std::next(match).base(), open.end());
      }
    }
  }
  for (const auto& [cp, isolate] : open) found.push_back(CodePoint(cp) + " (never closed)");
  return found;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : ", ") + part;
  return out;
}

// The code points of `text` that no installed face draws, each with the character itself.
std::vector<std::string> Undrawn(const text::Font& font, std::string_view text) {
  std::vector<std::string> found;
  // The text is tested whole first, so a line that draws completely skips the search character by
  // character.
  if (font.MissingGlyphs(text) == 0) return found;
  std::set<char32_t> seen;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t from = at;
    const char32_t cp = base::NextCodePoint(text, at);
    // Spaces and controls are not meant to draw a glyph, and the controls have their own report
    // from Silent(). The set names a repeated character once.
    if (cp <= 0x20 || base::IsSilentControl(cp) || !seen.insert(cp).second) continue;
    const std::string_view one = text.substr(from, at - from);
    if (font.MissingGlyphs(one) > 0) found.push_back(CodePoint(cp) + " (" + std::string(one) + ")");
  }
  // Glyphs can be missing from the whole text although no character fails by itself; then there is
  // no single one to name, and the number stands in for it.
  if (found.empty()) found.push_back(std::to_string(font.MissingGlyphs(text)) + " characters in their context");
  return found;
}

// Use one Checker for one file: CountLine() and then Line() for each later line, or Table() alone,
// and Finish() once at the end. It keeps a reference to the output stream, which must outlive it.
class Checker {
 public:
  Checker(const std::string& shown_as, std::ostream& out, double max_height)
      : shown_as_(ShownAs(shown_as)),
        out_(out),
        font_(text::Font::Open({kCanvasFont.family, kCanvasFont.bold, kCanvasPoints}, kDotsPerInch)),
        line_height_(font_->Height("Test Height")),
        canvas_width_(InPixels(kCanvasTwips, forms::Screen(kDotsPerInch)).width),
        plan_(line_height_, max_height) {}

  // The one place that counts problems, and so what decides between exit status 0 and 1.
  void Report(std::uint64_t line, const std::string& message) {
    out_ << shown_as_ << ':' << line << ": " << message << '\n';
    ++problems_;
  }

  void CountLine(const std::string& text) {
    count_ = credits_file::CountLineValue(text);
    const double height = plan_.CountedHeight(count_);
    const std::string refused = ": the window will refuse the file, a canvas ";
    // Asked before the height is judged, so text without a number gets this report alone here. The
    // count becomes 0, and if three lines follow, Finish() also reports that 0 does not match 3.
    if (!credits_file::CountLineHasNumber(text)) {
      Report(1, "the count line " + Quoted(text) + " starts with no number: the window counts it as 0");
      count_ = 0;
    } else if (plan_.Judge(height) == CanvasPlan::Verdict::kNotFinite) {
      Report(1, "the count line gives " + Number(count_) + refused + "of no finite height");
      Refused(1);
    } else if (plan_.Judge(height) == CanvasPlan::Verdict::kBelowZero) {
      Report(1, "the count line gives " + Number(count_) + ", below zero" + refused + Number(height) + " pixels high");
      Refused(1);
    } else if (plan_.Judge(height) == CanvasPlan::Verdict::kTooTall) {
      Report(1, "the count line gives " + Number(count_) + refused + plan_.TooTallWords(height));
      Refused(1);
    } else if (count_ < 0) {
      Report(1, "the count line gives " + Number(count_) + ", below zero: the canvas is " + Number(height) +
                    " pixels high, less than the " + Number(kCanvasSpare) + " of no lines");
    }
    // Becomes the starting height that Line() grows. An infinite or negative one is replaced by 0
    // so that the later maximum and the scroll time stay finite.
    canvas_height_ = std::isfinite(height) ? std::max(height, 0.0) : 0.0;
  }

  // The window refuses the file, for what line `line` is or holds.
  void Refused(std::uint64_t line) {
    // Later refusals leave the line number alone, because the window stops at the first.
    if (!refused_) refused_line_ = line;
    refused_ = true;
  }

  void Line(std::uint64_t number, const std::string& bytes, bool utf16) {
    // UTF-16 is excluded first: its surrogate and odd-byte markers are not valid UTF-8 and would
    // otherwise be taken for the legacy encoding.
    const bool legacy = !utf16 && !base::IsValidUtf8(bytes);
    std::vector<std::string> not_utf16;
    const std::string text = legacy ? io::LineToUtf8(std::string(bytes)) : utf16 ? DrawnUtf16(bytes, not_utf16) : bytes;
    if (legacy)
      Report(number, std::string("bytes that are not UTF-8, read as ") + kLegacyEncoding + ": " + Quoted(text));
    if (!not_utf16.empty()) Report(number, "not UTF-16, drawn as U+FFFD: " + Joined(not_utf16));
    if (const auto silent = Silent(text); !silent.empty())
      Report(number, "characters that draw nothing: " + Joined(silent));
    // The line is centred by its width and its face drawn the shadow's steps right of the
    // first shadow copy: past what the canvas holds less two steps of them, the canvas's
    // right edge cuts the face.
    const std::int64_t width = font_->Width(text);
    const std::int64_t room = canvas_width_ - 2 * kShadowSteps;
    if (width > room) {
      // How far the face passes the right edge, rounded up. On a canvas 600 px wide with 3 shadow
      // steps the room is 594 px; a line of 605 px gives 302.5 + 3 - 300 = 5.5, reported as 6.
      const auto cut = std::int64_t(std::ceil(double(width) / 2 + kShadowSteps - double(canvas_width_) / 2));
      Report(number, std::to_string(width) + " px wide, more than the " + std::to_string(room) +
                         " px a line has on the canvas: the right edge cuts up to " + std::to_string(cut) +
                         " px off its face");
    }
    // Printable ASCII takes the same faces on every line: one such line says it for all.
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    if (!ascii || !ascii_judged_) {
      if (const auto undrawn = Undrawn(*font_, text); !undrawn.empty()) {
        Report(number, "no installed face draws " + Joined(undrawn));
      }
      for (const std::string& face : font_->FacesOf(text)) {
        if (std::find(faces_.begin(), faces_.end(), face) == faces_.end()) faces_.push_back(face);
      }
      // all_of() is true of an empty line, so emptiness is tested too: a blank line would
      // otherwise pass for the judged one, and the first real ASCII line would go unexamined.
      ascii_judged_ = ascii_judged_ || (ascii && !text.empty());
    }
    // The canvas grows to hold each line, as the window's does, and the window refuses the
    // file at the first line that needs more than the canvas can take.
    const double needed = plan_.HeightWithLine(y_, line_height_);
    if (plan_.TooTall(needed) && !refused_) {
      Report(number,
             "the credits lines need a canvas " + plan_.TooTallWords(needed) + ": the window will refuse the file");
      Refused(number);
    }
    canvas_height_ = std::max(canvas_height_, needed);
    y_ = plan_.NextLine(y_);
    ++lines_;
  }

  // A table (credits_file/table.h): what its reader found, and each piece as the layout
  // places it, in the font it is drawn in; the reports in the order of their rows, as an
  // editor's list of them is read.
  void Table(const credits_file::Table& table) {
    // Finish() compares counts from 0 up, so a negative one turns that comparison off.
    count_ = -1;  // no count line
    rows_ = true;
    // Reader problems and layout findings come in separate passes, so messages wait here until
    // they can be sorted by row.
    std::vector<std::pair<std::uint64_t, std::string>> held;
    const auto hold = [&held](std::uint64_t row, std::string message) { held.emplace_back(row, std::move(message)); };
    if (!table.ignored_columns.empty()) {
      std::vector<std::string> quoted;
      for (const std::string& name : table.ignored_columns) quoted.push_back(Quoted(name));
      hold(1, "columns the window ignores: " + Joined(quoted) + " (it reads Head, Role, Name and Gap)");
    }
    for (const credits_file::TableProblem& problem : table.problems) {
      hold(problem.row, problem.message + ": the window will refuse the file");
      Refused(problem.row);
    }
    const auto heading =
        text::Font::Open({kCanvasFont.family, kCanvasFont.bold, kCanvasPoints * kHeadingScale}, kDotsPerInch);
    const auto role = text::Font::Open({kCanvasFont.family, false, kCanvasPoints}, kDotsPerInch);
    const int heading_line = heading->Height("Test Height");
    // The width on one side of the centre, less the gutter and the shadow's steps. With a canvas
    // of 600 px, a gutter of 10 and 3 steps it would be 300 - 10 - 3 = 287 px.
    const std::int64_t column = canvas_width_ / 2 - std::int64_t(kColumnGutter) - kShadowSteps;
    for (const TablePiece& piece : LayOutTable(table, plan_, line_height_, heading_line)) {
      const bool is_heading = piece.style == TablePiece::Style::kHeading;
      const text::Font& font = is_heading ? *heading : piece.style == TablePiece::Style::kRole ? *role : *font_;
      const char* what = is_heading ? "heading" : piece.style == TablePiece::Style::kRole ? "role" : "name";
      const std::int64_t width = font.Width(piece.text);
      const bool centred = piece.align == TablePiece::Align::kCentre;
      const std::int64_t room = centred ? canvas_width_ - 2 * kShadowSteps : column;
      if (width > room) {
        hold(piece.row, "the " + std::string(what) + " " + Quoted(piece.text) + " is " + std::to_string(width) +
                            " px wide, " + std::to_string(width - room) + " px more than the " + std::to_string(room) +
                            " px " + (centred ? "a line has" : "its column has") +
                            " on the canvas: the canvas's edge cuts it");
      }
      if (const auto undrawn = Undrawn(font, piece.text); !undrawn.empty()) {
        hold(piece.row, "no installed face draws " + Joined(undrawn));
      }
      for (const std::string& face : font.FacesOf(piece.text)) {
        if (std::find(faces_.begin(), faces_.end(), face) == faces_.end()) faces_.push_back(face);
      }
      const double needed = plan_.HeightWithLine(piece.y, is_heading ? heading_line : line_height_);
      if (plan_.TooTall(needed) && !refused_) {
        hold(piece.row, "the rows need a canvas " + plan_.TooTallWords(needed) + ": the window will refuse the file");
        Refused(piece.row);
      }
      canvas_height_ = std::max(canvas_height_, needed);
    }
    // The sort must be stable: messages on the same row keep the order they were found in, the
    // reader's before the layout's.
    std::stable_sort(held.begin(), held.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [row, message] : held) Report(row, message);
    // Counts the table's rows, not the pieces laid out, of which a row may give several.
    lines_ = table.rows.size();
  }

  int Finish() {
    // Compared as doubles, so a count with a fraction matches no number of lines. A refused file
    // skips this, as does a negative count, which CountLine() has already reported.
    if (!refused_ && count_ >= 0 && count_ != double(lines_)) {
      Report(1, "the count line says " + Number(count_) + " lines, and " + std::to_string(lines_) + " follow it");
    }
    // Without text to judge, as in an empty file, the summary names the face that draws the
    // measuring text.
    if (faces_.empty())
      faces_.push_back(font_->FacesOf("Test Height").empty() ? "none" : font_->FacesOf("Test Height")[0]);
    // Capped at what the canvas can take, then rounded to whole pixels with ties to even, as the
    // window rounds its own canvas height.
    const double height = std::nearbyint(std::min(canvas_height_, plan_.MaxHeight()));
    const double window = forms::Screen(kDotsPerInch).Pixels(kClientHeightTwips);
    const double seconds = CanvasPlan::ScrollTicks(window, height) * kTickMilliseconds / 1000.0;
    std::ostringstream duration;
    duration.precision(3);
    if (seconds < 60) {
      duration << seconds << " s";
    } else {
      // Rounded once to whole seconds before it is split, so no part can show 60: 3725 s becomes 1
      // h 2 min 5 s.
      const auto whole = std::int64_t(std::llround(seconds));
      if (whole >= 3600) duration << whole / 3600 << " h ";
      duration << whole % 3600 / 60 << " min " << whole % 60 << " s";
    }
    const char* unit = rows_ ? " row" : " line";
    out_ << shown_as_ << ": " << lines_ << unit << (lines_ == 1 ? "" : "s") << ", ";
    if (refused_) {
      out_ << "which the window refuses (" << (rows_ ? "row " : "line ") << refused_line_ << ")";
    } else {
      out_ << "a canvas " << Number(height) << " pixels high, a scroll of " << duration.str() << " at 96 dpi";
    }
    out_ << "; faces: " << Joined(faces_) << "; "
         << (problems_ == 0 ? "nothing to report"
                            : std::to_string(problems_) + (problems_ == 1 ? " report" : " reports"))
         << '\n';
    // Each refusal comes with a report, so a refused file does not return 0.
    return problems_ == 0 ? 0 : 1;
  }

  std::uint64_t Lines() const { return lines_; }

 private:
  std::string shown_as_;
  std::ostream& out_;
  // Members are initialised in the order they are declared: the font has to precede line_height_,
  // which is measured with it, and line_height_ has to precede plan_.
  std::shared_ptr<const text::Font> font_;
  int line_height_;
  int canvas_width_;
  double count_ = 0;
  double canvas_height_ = 0;
  double y_ = 0;
  std::uint64_t lines_ = 0;
  std::uint64_t problems_ = 0;
  CanvasPlan plan_;
  bool refused_ = false;  // the window cannot take the canvas the file needs
  std::uint64_t refused_line_ = 0;
  bool ascii_judged_ = false;
  bool rows_ = false;  // a table's rows, not lines
  std::vector<std::string> faces_;
};

}  // namespace

int CheckCredits(const std::filesystem::path& file, const std::string& shown_as, std::ostream& out,
                 std::ostream& errors, bool progress, double max_height) {
  // The checker is built inside the try, so a base::Failure while its font is opened also ends in
  // status 2. Reports already written by then stay, without a summary line.
  try {
    Checker checker(shown_as, out, max_height);
    if (const std::optional<char> separator = credits_file::TableSeparator(file)) {
      io::TextFile text(file);
      checker.Table(credits_file::ParseTable(
          [&](std::string& line) {
            // Returning false tells the parser that the rows have ended.
            if (text.Eof()) return false;
            text.ReadLine(line);
            line = io::LineToUtf8(std::move(line));
            return true;
          },
          *separator));
      return checker.Finish();
    }
    // The lines are wanted as the file held them, because Line() decodes them itself and reports
    // what was wrong with the bytes.
    io::TextFile text(file, io::TextFile::kMaxBytes, true);
    std::string line;
    // Handled before the first read, since there is no count line to judge. Marking the refusal
    // makes the summary say so in place of a canvas height.
    if (text.Eof()) {
      checker.Refused(1);
      checker.Report(1,
                     "the file is empty: the window will refuse it, for its first line must give the number of "
                     "credits lines");
      return checker.Finish();
    }
    text.ReadLine(line);
    std::vector<std::string> not_utf16;
    checker.CountLine(text.Utf16() ? DrawnUtf16(line, not_utf16) : io::LineToUtf8(std::string(line)));
    for (std::uint64_t number = 2; !text.Eof(); ++number) {
      text.ReadLine(line);
      checker.Line(number, line, text.Utf16());
      // The carriage return makes each count overwrite the one before, and the flush shows it
      // although no newline follows.
      if (progress && number % 10000 == 0) errors << "\rchecked " << number << " lines" << std::flush;
    }
    if (progress && checker.Lines() >= 10000) errors << "\r\033[K" << std::flush;
    return checker.Finish();
  } catch (const base::Failure& failure) {
    errors << "credits: " << failure.what() << '\n';
    return 2;
  }
}

}  // namespace credits_window
