#pragma once
// The search written down, so that a workbook says what made it and can be made again: the
// criteria as the user chose them, the database file, when, with which program, and the
// command line that writes the same workbook.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/search_plan.h"

namespace exporting {

using Lines = std::vector<std::pair<std::string, std::string>>;  // caption, value

// One line per criterion, as the window shows it: a list's entry (its first entry when it
// does not restrict), the texts and the dates, empty ones as «(vacío)».
Lines criteriaLines(const store::SearchCriteria& criteria);

// The criteria that restrict the search, on one line ("Legislatura: LX; Partido: PRI"), or
// «Todas las iniciativas».
std::string criteriaSummary(const store::SearchCriteria& criteria);

// `text` as one word of a POSIX shell: itself when it holds only safe characters, otherwise
// between single quotes (a quote inside as '\'').
std::string shellQuoted(std::string_view text);

// The propuestario-cli command that writes the same search to `workbookPath`.
std::string commandLine(const store::SearchCriteria& criteria, const std::string& dbPath,
                        const std::string& workbookPath);

// The database file's name, size and modification time, for the record; empty values when the
// file cannot be examined.
struct FileFacts {
  std::string name;
  std::string size;      // «1 234 567 bytes»
  std::string modified;  // local time, «08/12/2026 04:35:12»
};
FileFacts fileFacts(const std::string& path);

// A moment as local time, «08/12/2026 04:35:12».
std::string localTimeText(std::chrono::system_clock::time_point moment);

// The program's version.
std::string programVersion();

}  // namespace exporting
