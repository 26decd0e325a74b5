#pragma once
// The sheet «Búsqueda»: what made the workbook, so that a result can be cited and repeated.
#include <chrono>
#include <optional>
#include <string>

#include "store/search_plan.h"
#include "workbook/workbook.h"

namespace exporting {

inline constexpr const char* kSearchSheetName = "Búsqueda";

struct SearchStory {
  std::optional<store::SearchCriteria> criteria;  // unknown when a bare query was exported
  std::string sql;
  std::string dbPath;
  std::string workbookPath;
  std::chrono::system_clock::time_point searchedAt;
  long long initiatives = 0;
  long long records = 0;       // written
  long long recordsFound = 0;  // found: more than written when a sheet could not hold them
};

// Adds the sheet after the workbook's others and sets the document's properties (title,
// criteria, command line). Throws workbook::WorkbookError.
void writeSearchSheet(workbook::Workbook& workbook, const SearchStory& story);

}  // namespace exporting
