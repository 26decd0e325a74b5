#pragma once
// The search's records written as a data file (CSV, JSON or NDJSON) instead of a workbook: the same
// records, in the same order, with the same values.
#include <string>

#include "export/data_formats.h"
#include "export/export.h"

namespace exporting {

// The output path that stands for the standard output.
inline constexpr const char* kStandardOutput = "-";

struct DataExportOptions {
  std::string dbPath;      // the database to search
  std::string outputPath;  // the file to write, whole or not at all; kStandardOutput for stdout
  DataFormat format = DataFormat::Csv;
  bool byteOrderMark = false;  // CSV only: the UTF-8 mark first, for spreadsheet programs
};

// Runs `sql` and writes every record it finds. An empty result still writes a valid file (the
// heading line, an empty array, or nothing for NDJSON) and comes back as NoRecords with its
// message. Never throws: a failure becomes a Failed result with a Spanish message, and leaves no
// file behind (on the standard output, whatever was written stays written).
ExportResult exportSearchData(const std::string& sql, const DataExportOptions& options,
                              ExportProgress* progress = nullptr);

}  // namespace exporting
