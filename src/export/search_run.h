#pragma once
// One search from criteria to workbook, shared by the window and the command line.
#include <functional>
#include <string>

#include "export/export.h"
#include "store/search_query.h"

namespace exporting {

struct SearchOutcome {
  enum class Kind { InvalidDate, NoRecords, Written, Failed };
  Kind kind = Kind::Failed;
  store::InvalidDate invalidDate = store::InvalidDate::None;  // which field, for InvalidDate
  std::string dateMessage;                                   // why, for InvalidDate
  std::string sql;                                           // the text handed to the export
  ExportResult exported;                                      // unset for InvalidDate
  // The message to show: what is wrong with the dates, the empty-result text or the
  // failure's cause.
  std::string message() const;
};

using Exporter = std::function<ExportResult(const std::string& sql)>;

// Builds the query; when the dates are accepted, hands it to `exporter`.
SearchOutcome runSearch(const store::SearchCriteria& criteria, const Exporter& exporter);

}  // namespace exporting
