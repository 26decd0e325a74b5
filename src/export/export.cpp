#include "export/export.h"

#include <exception>

#include "export/record_reader.h"
#include "export/result_sheet.h"
#include "store/store.h"

namespace exporting {

namespace {

ExportResult failed(const std::string& message) {
  ExportResult result;
  result.status = ExportResult::Status::Failed;
  result.message = message;
  return result;
}

}  // namespace

void signalRunningSpreadsheet() {}

ExportResult exportSearchResults(const std::string& sql, const ExportOptions& options,
                                 ExportProgress* progress) {
  signalRunningSpreadsheet();
  try {
    store::StoreOperation operation(options.dbPath, progress);
    platform::Recordset& records = operation.query(sql);
    if (records.eof() && records.bof()) {
      ExportResult result;
      result.status = ExportResult::Status::NoRecords;
      result.message = kNoRecordsMessage;
      return result;
    }
    const RecordReader reader(records);
    const long long total = records.recordCount();
    const long long written = std::min(total, ResultSheet::kMaxRecords);

    ResultSheet sheet(options.workbookPath, options.dbPath, options.programFolder, written);
    InitiativeRecord record;
    records.moveFirst();
    for (long long k = 1; k <= written; ++k) {
      reader.read(record);
      sheet.writeRecord(k, record);
      records.moveNext();
      if (progress && (k % 256 == 0 || k == written)) {
        if (progress->queryCancelled()) throw platform::QueryCancelled();
        progress->exportProgress(k, written);
      }
    }
    ExportResult result;
    result.warnings = sheet.finish();
    if (written < total)
      result.warnings.insert(result.warnings.begin(),
                             "La búsqueda encontró " + std::to_string(total) +
                                 " registros, pero una hoja admite " + std::to_string(written) +
                                 "; se escribieron los primeros " + std::to_string(written) + ".");
    result.status = ExportResult::Status::Written;
    result.records = written;
    result.workbookPath = options.workbookPath;
    return result;
  } catch (const platform::QueryCancelled&) {
    return failed(kSearchCancelledMessage);
  } catch (const std::exception& error) {
    return failed(error.what());
  }
}

}  // namespace exporting
