#pragma once
// The second half of a search: run the query and write every record into a new workbook.
#include <optional>
#include <string>
#include <vector>

#include "database/query_watch.h"
#include "store/search_plan.h"

namespace exporting {

inline constexpr const char* kNoRecordsMessage =
    "No se encontrarón registros con los criterios seleccionados";
inline constexpr const char* kSearchCancelledMessage = "Búsqueda cancelada.";

struct ExportOptions {
  std::string dbPath;           // the database to search
  std::string programFolder;    // where the linked documents lie
  std::string workbookPath;     // the new workbook to write
  bool replaceExisting = true;  // false: a file found at workbookPath is kept, and the export fails
  // The criteria that made `sql`, written into the workbook with the command line that repeats
  // the search; without them the workbook records the SQL text only.
  std::optional<store::SearchCriteria> criteria = std::nullopt;
};

// Long exports report how far they are; the window shows it, the logic never touches a widget.
// As a query watch it also hears that the query still runs before its first record, and may
// cancel the search: the export then ends Cancelled and writes nothing.
// The records are written as the query yields them, so their total is known only at the end:
// until then `total` is kTotalNotYetKnown, and the last report gives written == total.
inline constexpr long long kTotalNotYetKnown = -1;

class ExportProgress : public database::QueryWatch {
 public:
  virtual ~ExportProgress() = default;
  virtual void exportProgress(long long written, long long total) = 0;
  // The records are all written and the workbook is being closed: its parts compressed into
  // the file, which on a large result takes longer than the rows did, and reports nothing
  // meanwhile. Then the workbook is complete: the file stands whole under its name.
  virtual void closingWorkbook() {}
  virtual void workbookComplete() {}
};

// Every this many records a walk reports its progress and looks whether it was cancelled.
inline constexpr long long kProgressEvery = 256;

// Reports progress to `progress` (when there is one); throws database::QueryCancelled when the
// search was cancelled.
void reportProgress(ExportProgress* progress, long long written, long long total);

struct ExportResult {
  enum class Status { Written, NoRecords, Failed, Cancelled };
  Status status = Status::Failed;
  long long records = 0;              // records written
  std::string workbookPath;           // the file written
  std::string message;                // the empty-result message, the cause of a failure, or
                                      // kSearchCancelledMessage
  std::vector<std::string> warnings;  // what the user should know about a written workbook
};

// Runs `sql` and writes the result. Never throws: every failure becomes a Failed result with
// a Spanish message naming its cause, a stopped search a Cancelled one; nothing is left
// half-written.
ExportResult exportSearchResults(const std::string& sql, const ExportOptions& options,
                                 ExportProgress* progress = nullptr);

}  // namespace exporting
