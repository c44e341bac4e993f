// A table credits file: its fields as RFC 4180 has them, its columns in any order and case, its
// rows as headings, roles with names and names alone, and each fault at its row.
#include "credits_file/table.h"

#include <gtest/gtest.h>

#include <sstream>

#include "io/text_file.h"
#include "support.h"

namespace {

using credits_file::ParseTable;
using credits_file::Table;

// The table of `bytes`, through the credits file's own reader (its encodings and line ends).
Table Parsed(const std::string& bytes, char separator = ',') {
  testing_support::ScratchFolder folder;
  io::TextFile file(folder.Write("t.csv", bytes));
  return ParseTable(
      [&](std::string& line) {
        // False tells ParseTable that no line was left to give, so it is returned before the line
        // is touched.
        if (file.Eof()) return false;
        file.ReadLine(line);
        return true;
      },
      separator);
}

TEST(Table, FieldsAreRfc4180sInAnyEncodingAndLineEnd) {
  const struct {
    const char* what;
    // A std::string with a given length where needed, because UTF-16 text holds zero bytes that
    // would end a plain literal: its 20 bytes are two for the mark and two for each of nine
    // characters.
    std::string bytes;
    char separator;
    std::vector<std::string> names;
  } cases[] = {
      {"plain", "Name\nAda\nBen\n", ',', {"Ada", "Ben"}},
      {"a comma and doubled quotes in quotes", "Name,Role\n\"Marsh, Ada \"\"A.\"\"\",x\n", ',', {"Marsh, Ada \"A.\""}},
      {"CR LF, and no line end at the last", "name\r\nAda\r\nBen", ',', {"Ada", "Ben"}},
      {"a UTF-8 byte-order mark", "\xEF\xBB\xBFName\nAda\n", ',', {"Ada"}},
      {"UTF-16 with its mark", std::string("\xFF\xFEN\0a\0m\0e\0\n\0A\0d\0a\0\n\0", 20), ',', {"Ada"}},
      {"tabs", "Role\tName\n\tAda, Ben\n", '\t', {"Ada, Ben"}},
      {"a blank before a quoted field", "Role,Name\nx, \"Ada, Ben\"\n", ',', {"Ada, Ben"}},
  };
  for (const auto& c : cases) {
    const Table table = Parsed(c.bytes, c.separator);
    // The streamed text is evaluated when the check fails, so front() is not reached while the
    // list is empty.
    EXPECT_TRUE(table.problems.empty()) << c.what << ": " << table.problems.front().message;
    std::vector<std::string> names;
    // Names are gathered across the rows, so these cases check their text and order but not how
    // rows group them.
    for (const auto& row : table.rows) names.insert(names.end(), row.names.begin(), row.names.end());
    EXPECT_EQ(names, c.names) << c.what;
  }
}

TEST(Table, RowsAreHeadingsRolesWithTheirNamesAndEmptyLines) {
  const Table table = Parsed(
      "GAP,Notes,Head,ROLE,Name\n"
      ",,Cast,,\n"
      ",,,Keeper,Ada Marsh\n"
      ",,,Villagers,\"Ben Okafor\nChloe Lindqvist\n\"\n"
      ",,,,Dmitri Volkov\n"
      ",,,,\n"
      "2,,,,Eun-ji Park\n");
  ASSERT_TRUE(table.problems.empty()) << table.problems.front().message;
  EXPECT_EQ(table.ignored_columns, std::vector<std::string>{"Notes"});
  // Nine lines of text make six rows: the header is not among them, and the quoted field spreads
  // one row over three lines. An assertion, since the rows are indexed up to 5 below.
  ASSERT_EQ(table.rows.size(), 6u);
  EXPECT_EQ(table.rows[0].head, "Cast");
  EXPECT_EQ(table.rows[1].role, "Keeper");
  // The line end before the closing quote adds no third, empty name.
  EXPECT_EQ(table.rows[2].names, (std::vector<std::string>{"Ben Okafor", "Chloe Lindqvist"})) << "one name a line";
  // Rows count from 1 with the header as the first, so the third row below it is 4.
  EXPECT_EQ(table.rows[2].row, 4u);
  EXPECT_TRUE(table.rows[3].under_role) << "names with no role of their own, right after a role's";
  EXPECT_TRUE(table.rows[4].Empty());
  EXPECT_EQ(table.rows[5].gap, 2);
  EXPECT_FALSE(table.rows[5].under_role) << "an empty row ends the role's names";
}

TEST(Table, EachFaultIsSaidAtItsRow) {
  const struct {
    std::string bytes;
    // The unclosed quote is reported at row 3, where it opens, although the text runs on for
    // another line.
    std::uint64_t row;
    const char* says;
  } cases[] = {
      {"", 1, "the table is empty"},
      {"Role,Person\nA,B\n", 1, "names no Name column"},
      {"Head,Role,Name\nCast,Keeper,Ada\n", 2, "both a Head and a Role"},
      {"Role,Name\n,Ada\nKeeper,\n", 3, "the role \"Keeper\" has no name"},
      {"Name,Gap\nAda,two\n", 2, "the Gap \"two\" is not a number"},
      {"Name,Gap\nAda,101\n", 2, "from 0 to 100"},
      {"Name\nAda\n\"Ben\nand so on\n", 3, "a quoted field is not closed"},
  };
  for (const auto& c : cases) {
    const Table table = Parsed(c.bytes);
    // An assertion, because front() on an empty list would be undefined.
    ASSERT_FALSE(table.problems.empty()) << c.says;
    EXPECT_EQ(table.problems.front().row, c.row) << c.says;
    EXPECT_NE(table.problems.front().message.find(c.says), std::string::npos) << table.problems.front().message;
  }
}

// The ending decides, in either case of letters; a bare "csv" without a dot is a name, not an
// ending.
TEST(Table, OnlyCsvAndTsvNamesAreTables) {
  EXPECT_EQ(credits_file::TableSeparator("credits.csv"), ',');
  EXPECT_EQ(credits_file::TableSeparator("CREW.TSV"), '\t');
  EXPECT_FALSE(credits_file::TableSeparator("about.txt"));
  EXPECT_FALSE(credits_file::TableSeparator("csv"));
}

}  // namespace
