/*
 * Reads one credits file through the shared file table, under one fixed file number. Open settles
 * the path and opens it; the reading methods then take lines in order from one shared position,
 * until Close. ReadTable starts from that same position, so it sees the whole file only when no
 * line has been read since Open.
 */
#include "credits_file/credits_file.h"

#include "base/failure.h"

namespace credits_file {

std::filesystem::path Location(const std::filesystem::path& program_directory) { return program_directory / kFileName; }

void CreditsFile::Open(const std::filesystem::path& program_directory) {
  path_ = named_.empty() ? Location(program_directory) : named_;
  files_.Open(kFileNumber, path_);
}

void CreditsFile::ReadCountLine(std::string& line) {
  if (files_.Eof(kFileNumber)) {
    base::FailAt(path_, "the credits file is empty: its first line must give the number of credits lines");
  }
  files_.LineInput(kFileNumber, line);
}

bool CreditsFile::AtEnd() { return files_.Eof(kFileNumber); }

void CreditsFile::ReadLine(std::string& line) { files_.LineInput(kFileNumber, line); }

Table CreditsFile::ReadTable(char separator) {
  Table table = ParseTable(
      [this](std::string& line) {
        if (AtEnd()) return false;
        ReadLine(line);
        return true;
      },
      separator);
  // ParseTable gathers its problems in row order, so the front one is the earliest.
  if (!table.problems.empty()) {
    const TableProblem& first = table.problems.front();
    throw base::Failure(path_.string() + ":" + std::to_string(first.row) + ": " + first.message);
  }
  return table;
}

void CreditsFile::Close() { files_.Close(kFileNumber); }

}  // namespace credits_file
