#include "credits_window/table_layout.h"

#include "base/utf8.h"

namespace credits_window {

std::vector<TablePiece> LayOutTable(const credits_file::Table& table, const CanvasPlan& plan, double line,
                                    double heading_line) {
  std::vector<TablePiece> pieces;
  // Each text line takes its height and the shadow's steps; the plan's own line step is a name's.
  const auto next = [&](double y, double height) { return y + plan.Length(kShadowSteps) + height; };
  double y = 0.0;
  for (const credits_file::TableRow& row : table.rows) {
    for (int i = 0; i < row.gap; ++i) y = next(y, line);
    if (row.Empty()) {
      y = next(y, line);
      continue;
    }
    if (!row.head.empty()) {
      if (!pieces.empty()) y = next(y, line);
      pieces.push_back({row.head, TablePiece::Style::kHeading, TablePiece::Align::kCentre, y, row.row});
      y = next(y, heading_line);
      continue;
    }
    if (row.role.empty() && !row.under_role) {
      for (const std::string& name : row.names) {
        pieces.push_back({name, TablePiece::Style::kName, TablePiece::Align::kCentre, y, row.row});
        y = next(y, line);
      }
      continue;
    }
    // Reading order runs from the role to its names: right to left, the role stands right.
    const bool rtl = base::RightToLeft(row.role.empty() ? row.names.front() : row.role);
    const auto role_side = rtl ? TablePiece::Align::kStartsAfterCentre : TablePiece::Align::kEndsBeforeCentre;
    const auto name_side = rtl ? TablePiece::Align::kEndsBeforeCentre : TablePiece::Align::kStartsAfterCentre;
    if (!row.role.empty()) pieces.push_back({row.role, TablePiece::Style::kRole, role_side, y, row.row});
    for (const std::string& name : row.names) {
      pieces.push_back({name, TablePiece::Style::kName, name_side, y, row.row});
      y = next(y, line);
    }
  }
  return pieces;
}

}  // namespace credits_window
