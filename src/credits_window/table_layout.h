// Where each piece of a table's rows stands on the canvas: the one layout that the window draws
// and --check measures. A heading is centred, larger, with an empty line above it unless it
// opens the credits; a role ends just before the canvas's centre and its names start just after
// it, one a line (a right-to-left row the other way about); names alone are centred lines, as
// the plain format's; a Gap is empty lines before its row, and an empty row one empty line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "credits_file/table.h"
#include "credits_window/canvas_plan.h"

namespace credits_window {

// A heading's size against a name's.
inline constexpr float kHeadingScale = 1.5f;
// The room either side of the canvas's centre between a role and its names, in the window's
// pixels.
inline constexpr double kColumnGutter = 6.0;

struct TablePiece {
  enum class Style { kName, kRole, kHeading };
  enum class Align { kCentre, kEndsBeforeCentre, kStartsAfterCentre };
  std::string text;
  Style style = Style::kName;
  Align align = Align::kCentre;
  double y = 0.0;  // its top on the canvas
  std::uint64_t row = 0;
};

// `line`: a name's or a role's text line on the canvas; `heading_line`: a heading's.
std::vector<TablePiece> LayOutTable(const credits_file::Table& table, const CanvasPlan& plan, double line,
                                    double heading_line);

}  // namespace credits_window
