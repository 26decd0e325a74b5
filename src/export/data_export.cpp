/*
 * Writes a search's records to a CSV, JSON or NDJSON file or to standard output. exportSearchData
 * runs the query through a StoreOperation and opens a DataOutput. It streams encoder.begin(), one
 * encoder.record() per row and encoder.end() into that output. DataOutput::finish then flushes,
 * checks the stream and commits the file. Any exception is caught and becomes a Cancelled or
 * Failed result.
 */
#include "export/data_export.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "export/record_reader.h"
#include "files/output_file.h"
#include "store/store.h"
#include "text/text.h"

namespace exporting {

namespace {

// Where the data goes: a hidden file that takes the target's name once complete, or the
// standard output.
class DataOutput {
 public:
  explicit DataOutput(const DataExportOptions& options) {
    // With "-" as the path no OutputFile is made, so stream() returns std::cout and finish()
    // commits nothing.
    if (options.outputPath == kStandardOutput) return;
    file_.emplace(options.outputPath, files::OutputFile::Existing::Replace, options.dbPath);
    // Binary mode keeps the encoder's "\r\n" CSV line ends and its UTF-8 bytes exactly as written.
    stream_.open(file_->writingPath(), std::ios::binary | std::ios::trunc);
    // Partial files of this kind that an ended program left beside it go, once a day old.
    files::removeAbandonedHiddenFiles(file_->folder(), "",
                                      std::filesystem::path(file_->target()).extension().string(),
                                      std::chrono::hours(24));
  }

  std::ostream& stream() { return file_ ? stream_ : std::cout; }

  // Checks that everything reached its place, and gives a file its name.
  void finish() {
    // errno is cleared first so that a nonzero value after flush or close is this write's cause;
    // zero gives the generic "error de escritura" text.
    errno = 0;
    stream().flush();
    // Closing before the check pushes the last buffered bytes to disk, so a late write failure
    // shows on the stream before commit.
    if (file_) stream_.close();
    // Throwing here skips commit(), so a failed write never takes the target's name;
    // exportSearchData's catch turns it into a Failed result.
    if (!stream()) throw files::OutputFileError(writeFailure(errno));
    if (file_) file_->commit();
  }

 private:
  std::string writeFailure(int error) const {
    if (!file_) return "No se pudo escribir en la salida estándar.";
    return "No se pudo escribir el archivo " + text::inGuillemets(file_->target()) + ": " +
           (error != 0 ? files::fileErrorCause(error, file_->folder())
                       : std::string("error de escritura")) +
           ".";
  }

  // Empty when writing to standard output; whether it holds a file decides which stream stream()
  // returns.
  std::optional<files::OutputFile> file_;
  std::ofstream stream_;
};

}  // namespace

ExportResult exportSearchData(const std::string& sql, const DataExportOptions& options,
                              ExportProgress* progress) {
  ExportResult result;
  try {
    store::StoreOperation operation(options.dbPath, progress);
    database::Recordset& records = operation.query(sql);
    DataOutput output(options);
    DataFileEncoder encoder(options.format, options.byteOrderMark);
    output.stream() << encoder.begin();
    // Both eof and bof true means an empty recordset: the loop and its final report are skipped,
    // but begin() and end() are still written so the file stays valid.
    if (!(records.eof() && records.bof())) {
      // Written as the query yields the records: the total is known at the end only.
      const RecordReader reader(records);
      InitiativeRecord record;
      for (; !records.eof(); records.moveNext()) {
        reader.read(record);
        output.stream() << encoder.record(record);
        // reportProgress may throw QueryCancelled here, which ends the walk before finish(), so
        // the file is never committed.
        if (++result.records % kProgressEvery == 0)
          reportProgress(progress, result.records, kTotalNotYetKnown);
      }
      // For 600 records the reports are 256 and 512 with the total unknown, then 600 of 600.
      reportProgress(progress, result.records, result.records);
    }
    output.stream() << encoder.end();
    output.finish();
    // Read after end() so the count covers every record written.
    if (encoder.repairedValues() > 0)
      result.warnings.push_back(
          text::countOf(encoder.repairedValues(), "valor tenía", "valores tenían") +
          " caracteres no válidos (texto mal codificado o "
          "caracteres nulos): se muestran como «\uFFFD» o se omitieron.");
    result.workbookPath = options.outputPath;
    if (result.records == 0) {
      result.status = ExportResult::Status::NoRecords;
      result.message = kNoRecordsMessage;
    } else {
      result.status = ExportResult::Status::Written;
    }
    return result;
  } catch (const database::QueryCancelled&) {
    result.status = ExportResult::Status::Cancelled;
    result.message = kSearchCancelledMessage;
  } catch (const std::exception& error) {
    result.status = ExportResult::Status::Failed;
    result.message = error.what();
  }
  // Reached only from a catch, so a cancelled or failed export reports no records and no warnings.
  result.records = 0;
  result.warnings.clear();
  return result;
}

}  // namespace exporting
