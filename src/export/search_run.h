#pragma once
// One search from criteria to workbook, shared by the window and the command line.
#include <functional>
#include <string>

#include "export/export.h"
#include "store/search_plan.h"

namespace exporting {

struct SearchOutcome {
  enum class Kind { InvalidDate, NoRecords, Written, Failed, Cancelled };
  Kind kind = Kind::Failed;
  store::InvalidDate invalidDate = store::InvalidDate::None;  // which field, for InvalidDate
  std::string dateMessage;                                    // why, for InvalidDate
  std::string sql;                                            // the text handed to the export
  std::string explanation;  // what was understood of a broad keyword (SearchPlan::explanation)
  ExportResult exported;    // unset for InvalidDate
  // The message to show: what is wrong with the dates, the empty-result text or the
  // failure's cause.
  std::string message() const;
  // The user stopped the search: nothing was written, and there is nothing to tell.
  bool cancelled() const { return kind == Kind::Cancelled; }
};

// What a window tells the user once a search has ended: the date, empty-result or failure
// message, or the warnings about a written workbook joined one a line. Empty text: nothing.
struct SearchReport {
  enum class Severity { Information, Warning, Critical };
  Severity severity = Severity::Information;
  std::string text;
};
SearchReport reportOf(const SearchOutcome& outcome);

// The message when a written workbook could not be opened, naming the file.
std::string workbookNotOpenedMessage(const std::string& path);

// Runs one accepted search and writes its records; reports to `progress` (which may be null)
// and stops when it asks. Never throws.
using Exporter =
    std::function<ExportResult(const store::SearchPlan& plan, ExportProgress* progress)>;

// Reads the criteria into a plan (in `order`, with the criteria a broad keyword names in
// `vocabulary` when given); when the dates are accepted, hands it to `exporter` with `progress`.
SearchOutcome runSearch(const store::SearchCriteria& criteria, const Exporter& exporter,
                        ExportProgress* progress = nullptr,
                        store::SearchOrder order = store::SearchOrder::Usual,
                        const store::QuestionVocabulary* vocabulary = nullptr);

}  // namespace exporting
