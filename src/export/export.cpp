/*
 * Writes a search's records into a workbook through ResultSheet, reporting progress through
 * ExportProgress. exportSearchResults runs the query and returns NoRecords at once for an empty
 * result. Otherwise it clears day-old partial workbooks from the target folder, then walks every
 * record: up to ResultSheet::kMaxRecords are read and written, the rest only counted. It then
 * hands a SearchStory to sheet.finish, which composes the workbook and consults a cancel callback.
 * reportProgress is also used by the data export, and is where a cancellation becomes a
 * QueryCancelled exception.
 */
#include "export/export.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <utility>

#include "export/record_reader.h"
#include "export/result_sheet.h"
#include "files/output_file.h"
#include "store/store.h"

namespace exporting {

namespace {

// Builds a result with only status and message set, with zero records and no warnings, for the two
// catch paths.
ExportResult failed(ExportResult::Status status, const std::string& message) {
  ExportResult result;
  result.status = status;
  result.message = message;
  return result;
}

}  // namespace

void reportProgress(ExportProgress* progress, long long written, long long total) {
  if (!progress) return;
  // Checking cancellation before reporting lets every walk that reports stop at its next report;
  // without a progress object nothing can cancel.
  if (progress->queryCancelled()) throw database::QueryCancelled();
  progress->exportProgress(written, total);
}

ExportResult exportSearchResults(const std::string& sql, const ExportOptions& options,
                                 ExportProgress* progress) {
  try {
    // Taken before the query runs, so the story records when the search started.
    const auto searchedAt = std::chrono::system_clock::now();
    store::StoreOperation operation(options.dbPath, progress);
    database::Recordset& records = operation.query(sql);
    // Checked before the sheet is created, so an empty search creates no workbook and cleans no
    // folder.
    if (records.eof() && records.bof()) {
      ExportResult result;
      result.status = ExportResult::Status::NoRecords;
      result.message = kNoRecordsMessage;
      return result;
    }
    const RecordReader reader(records);
    // Partial workbooks that an ended program left beside this one go, once a day old.
    const std::filesystem::path folder = std::filesystem::path(options.workbookPath).parent_path();
    // A bare file name has an empty parent path, which stands for the current folder.
    files::removeAbandonedHiddenFiles(folder.empty() ? "." : folder.string(), "", ".xlsx",
                                      std::chrono::hours(24));
    // The records are written as the query yields them: the result is never held whole.
    ResultSheet sheet(options.workbookPath, options.dbPath, options.programFolder,
                      options.replaceExisting ? files::OutputFile::Existing::Replace
                                              : files::OutputFile::Existing::Refuse);
    InitiativeRecord record;
    long long total = 0, written = 0;
    for (; !records.eof(); records.moveNext()) {
      ++total;
      // Records past the limit are still walked so that total counts them all while written stays
      // at the limit. With N+10 records, total ends at N+10 and written at N, and the warning
      // below names both.
      if (total <= ResultSheet::kMaxRecords) {
        reader.read(record);
        sheet.writeRecord(total, record);
        written = total;
      }
      // Reports written rather than total, so past the limit the reported count stays put while
      // the walk goes on.
      if (total % kProgressEvery == 0) reportProgress(progress, written, kTotalNotYetKnown);
    }
    reportProgress(progress, written, written);
    ExportResult result;
    SearchStory story;
    story.criteria = options.criteria;
    story.sql = sql;
    story.dbPath = options.dbPath;
    story.workbookPath = options.workbookPath;
    story.searchedAt = searchedAt;
    story.recordsFound = total;
    if (progress) progress->closingWorkbook();
    // Stopped while the workbook was composed (no progress can be told meanwhile): no workbook.
    result.warnings = sheet.finish(written, std::move(story),
                                   [progress] { return !progress || !progress->queryCancelled(); });
    if (progress) progress->workbookComplete();
    // The limit warning is put first, ahead of any warnings the sheet returned.
    if (written < total)
      result.warnings.insert(result.warnings.begin(),
                             "La búsqueda encontró " + std::to_string(total) +
                                 " registros, pero una hoja admite " + std::to_string(written) +
                                 "; se escribieron los primeros " + std::to_string(written) + ".");
    result.status = ExportResult::Status::Written;
    result.records = written;
    result.workbookPath = options.workbookPath;
    return result;
  } catch (const database::QueryCancelled&) {
    return failed(ExportResult::Status::Cancelled, kSearchCancelledMessage);
  } catch (const std::exception& error) {
    return failed(ExportResult::Status::Failed, error.what());
  }
}

}  // namespace exporting
