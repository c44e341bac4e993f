/*
 * Turns lines pulled from a callback into table rows. Records joins lines into the fields of one
 * record; ParseTable takes the first record as the column names and reads each later one through
 * the places found there. Problems are gathered beside the rows, not thrown, so one pass can
 * report several; an empty table or a missing Name column ends the parse at once.
 */
#include "credits_file/table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace credits_file {

namespace {

std::string Lower(std::string text) {
  // The unsigned char parameter matters: tolower is undefined for a negative char, which a byte
  // above 127 can be.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

bool Blank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Records of RFC 4180 fields, across lines where a quoted field holds line breaks.
class Records {
 public:
  // Only a reference to the callback is kept, so the callback must outlive this object.
  Records(const std::function<bool(std::string&)>& next_line, char separator)
      : next_line_(next_line), separator_(separator) {}

  // The next record's fields, or false at the end. `unclosed` says that the file ended
  // inside a quoted field, whose text up to there is kept.
  bool Next(std::vector<std::string>& fields, bool& unclosed) {
    fields.clear();
    unclosed = false;
    if (!next_line_(line_)) return false;
    std::string field;
    bool quoted = false, in_quotes = false;
    // `at` moves on as characters are taken and goes back to 0 when a quoted field pulls in
    // another line. An empty line outside quotes ends at once and gives one empty field.
    for (std::size_t at = 0;;) {
      if (at == line_.size()) {
        if (!in_quotes) break;
        // A line break inside quotes is the field's own.
        if (!next_line_(line_)) {
          unclosed = true;
          break;
        }
        field += '\n';
        at = 0;
        continue;
      }
      const char c = line_[at++];
      if (in_quotes) {
        if (c != '"') {
          field += c;
        } else if (at < line_.size() && line_[at] == '"') {
          // Two quotes inside a quoted field stand for one: "a ""b""" gives a "b".
          field += '"';
          ++at;
        } else {
          // `quoted` stays set until the separator, so text after the closing quote is added as it
          // is: "ab"c gives abc.
          in_quotes = false;
        }
      } else if (c == separator_) {
        fields.push_back(std::move(field));
        field.clear();
        quoted = false;
      } else if (c == '"' && !quoted && Blank(field)) {
        // A quoted field: what came before its quote is only blanks, which go.
        field.clear();
        quoted = in_quotes = true;
      } else {
        field += c;
      }
    }
    fields.push_back(std::move(field));
    return true;
  }

 private:
  const std::function<bool(std::string&)>& next_line_;
  char separator_;
  std::string line_;
};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

std::optional<char> TableSeparator(const std::filesystem::path& path) {
  const std::string extension = Lower(path.extension().string());
  if (extension == ".csv") return ',';
  if (extension == ".tsv") return '\t';
  return std::nullopt;
}

Table ParseTable(const std::function<bool(std::string&)>& next_line, char separator) {
  Table table;
  Records records(next_line, separator);
  std::vector<std::string> fields;
  bool unclosed = false;
  // The columns, by their place in a row.
  enum Column { kHead, kRole, kName, kGap, kColumns };
  std::array<int, kColumns> at;
  // -1 marks a column the first row does not name.
  at.fill(-1);
  if (!records.Next(fields, unclosed)) {
    table.problems.push_back({1, "the table is empty: its first row must name the columns, Name among them"});
    return table;
  }
  static constexpr const char* kNames[kColumns] = {"head", "role", "name", "gap"};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string name = Lower(Trimmed(fields[i]));
    const auto known = std::find(std::begin(kNames), std::end(kNames), name);
    // The first column of a name wins; a second one of the same name goes to the ignored columns.
    if (known != std::end(kNames) && at[std::size_t(known - std::begin(kNames))] < 0) {
      at[std::size_t(known - std::begin(kNames))] = int(i);
    } else if (!Blank(fields[i])) {
      table.ignored_columns.push_back(Trimmed(fields[i]));
    }
  }
  if (at[kName] < 0) {
    table.problems.push_back(
        {1, "the first row names no Name column (a table's columns are Head, Role, Name and Gap)"});
    return table;
  }
  const auto cell = [&](Column column) -> std::string {
    // A row may have fewer fields than the first: a cell past its end reads as empty, as does one
    // of blanks alone. Other text keeps its outer blanks.
    const int i = at[column];
    return i >= 0 && std::size_t(i) < fields.size() && !Blank(fields[std::size_t(i)]) ? fields[std::size_t(i)]
                                                                                      : std::string();
  };
  bool in_role = false;  // the row before was a role's, or names under it
  // Rows are counted by record, not by line of the file: a row whose Name cell spans three lines
  // still adds one.
  for (std::uint64_t row = 2; records.Next(fields, unclosed); ++row) {
    if (unclosed) table.problems.push_back({row, "a quoted field is not closed before the file ends"});
    TableRow made;
    made.row = row;
    made.head = cell(kHead);
    made.role = cell(kRole);
    if (const std::string name = cell(kName); !name.empty()) {
      std::size_t from = 0;
      // "Ann\nBob\n" splits into Ann, Bob and an empty name; the loop after this one drops blank
      // names from the end only, so a blank between two names stays.
      for (std::size_t end; (end = name.find('\n', from)) != std::string::npos; from = end + 1) {
        made.names.push_back(name.substr(from, end - from));
      }
      made.names.push_back(name.substr(from));
      while (!made.names.empty() && Blank(made.names.back())) made.names.pop_back();
    }
    if (const std::string gap = Trimmed(cell(kGap)); !gap.empty()) {
      int lines = -1;
      const auto [end, error] = std::from_chars(gap.data(), gap.data() + gap.size(), lines);
      // from_chars stops at the first character it cannot use, so the test of `end` refuses "2.5"
      // or "3 lines"; a minus sign parses and falls to the range test.
      if (error != std::errc() || end != gap.data() + gap.size() || lines < 0 || lines > kMaxGap) {
        table.problems.push_back(
            {row, "the Gap " + Quoted(gap) + " is not a number of empty lines from 0 to " + std::to_string(kMaxGap)});
      } else {
        made.gap = lines;
      }
    }
    if (!made.head.empty() && !made.role.empty()) {
      table.problems.push_back(
          {row, "the row has both a Head and a Role: a row is a heading, or a role and its names"});
    } else if (!made.role.empty() && made.names.empty()) {
      table.problems.push_back({row, "the role " + Quoted(made.role) + " has no name"});
    }
    // Bare names join the role above only in an unbroken run. After a role with Ann, a row with
    // Bob is under it; a row with Cy and Gap 1 is not, and ends the run for the rows that follow.
    made.under_role = in_role && made.head.empty() && made.role.empty() && !made.names.empty() && made.gap == 0;
    in_role = made.head.empty() && !made.names.empty() && (!made.role.empty() || made.under_role);
    table.rows.push_back(std::move(made));
  }
  return table;
}

}  // namespace credits_file
