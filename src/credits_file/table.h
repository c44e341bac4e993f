// A credits file that is a table, as a spreadsheet saves one: `.csv` (commas) or `.tsv`
// (tabs). Its first row names the columns, in any order and any case: Head, Role, Name and
// Gap; others are ignored. Each row after it is a section heading, a role with its names, names
// alone, or (all empty) an empty line; Gap puts that many empty lines before the row. A Name
// cell of several lines is one name a line; a row with names and no role, right after a role's,
// adds its names under that role.
//
// Fields are RFC 4180's: a quoted field may hold the separator, doubled quotes and line breaks.
// The lines come from the credits file's own reader, so its encodings and line ends hold.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace credits_file {

// The separator of a table file, by its name's ending in any case: ',' for .csv, '\t' for
// .tsv; none for any other name, which is read as plain credits.
std::optional<char> TableSeparator(const std::filesystem::path& path);

struct TableRow {
  std::uint64_t row = 0;  // the table's row, its first (the column names) row 1
  int gap = 0;            // empty lines before it
  std::string head;
  std::string role;
  std::vector<std::string> names;
  bool under_role = false;  // names with no role of their own, under the role above
  bool Empty() const { return head.empty() && role.empty() && names.empty(); }
};

struct TableProblem {
  std::uint64_t row = 0;
  std::string message;
};

struct Table {
  std::vector<TableRow> rows;
  std::vector<std::string> ignored_columns;  // as the first row names them
  std::vector<TableProblem> problems;        // in row order; the window refuses a table with any
};

inline constexpr int kMaxGap = 100;

// The table whose lines `next_line` gives, one a call (false at the end), with `separator`.
Table ParseTable(const std::function<bool(std::string&)>& next_line, char separator);

}  // namespace credits_file
