#include "export/export.h"

#include <exception>

#include "export/result_sheet.h"
#include "platform/text.h"
#include "store/store.h"

namespace exporting {

namespace {

struct FieldIndices {
  std::array<int, kColumnCount> columns{};
  int fecha1 = -1;
  int fecha2 = -1;
};

FieldIndices locateFields(const platform::Recordset& records) {
  FieldIndices indices;
  auto find = [&](const char* name) {
    const int index = records.fieldIndex(name);
    if (index < 0)
      throw platform::DatabaseError("El resultado de la búsqueda no tiene la columna «" +
                                    std::string(name) + "».");
    return index;
  };
  for (int i = 0; i < kColumnCount; ++i)
    indices.columns[static_cast<std::size_t>(i)] = find(kSheetColumns[static_cast<std::size_t>(i)].field);
  indices.fecha1 = find("fecha1");
  indices.fecha2 = find("fecha2");
  return indices;
}

std::string_view readValue(std::string_view raw, ReadRule rule) {
  switch (rule) {
    case ReadRule::Trimmed: return platform::trimmedBlanks(raw);
    case ReadRule::Title: return platform::leadingCharacters(raw, kTitleCharacters);
    case ReadRule::AsRead: break;
  }
  return raw;
}

// Fills `record` in place: its texts keep their storage from one record to the next.
void readRecord(const platform::Recordset& records, const FieldIndices& indices,
                InitiativeRecord& record) {
  for (int i = 0; i < kColumnCount; ++i) {
    const auto column = static_cast<std::size_t>(i);
    record.values[column].assign(
        readValue(records.field(indices.columns[column]), kSheetColumns[column].rule));
  }
  record.fecha1.assign(records.field(indices.fecha1));
  record.fecha2.assign(records.field(indices.fecha2));
}

// How often the walk reports progress and looks whether the search was cancelled.
constexpr long long kProgressEvery = 256;

void reportProgress(ExportProgress* progress, long long written, long long total) {
  if (!progress) return;
  if (progress->queryCancelled()) throw platform::QueryCancelled();
  progress->exportProgress(written, total);
}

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
    const FieldIndices indices = locateFields(records);
    // The records are written as the query yields them: the result is never held whole.
    ResultSheet sheet(options.workbookPath, options.dbPath, options.programFolder);
    InitiativeRecord record;
    long long total = 0, written = 0;
    for (; !records.eof(); records.moveNext()) {
      ++total;
      if (total <= ResultSheet::kMaxRecords) {
        readRecord(records, indices, record);
        sheet.writeRecord(total, record);
        written = total;
      }
      if (total % kProgressEvery == 0) reportProgress(progress, written, kTotalNotYetKnown);
    }
    reportProgress(progress, written, written);
    ExportResult result;
    result.warnings = sheet.finish(written);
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
