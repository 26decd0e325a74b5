#pragma once
// The search's records as plain data for scripts (R, pandas): CSV (RFC 4180) and JSON, both in
// UTF-8. Every value is text, exactly as the record reader gives it; nothing is interpreted.
#include <string>

#include "export/record_reader.h"

namespace exporting {

enum class DataFormat { Csv, Json };

// Writes one data file piece by piece: begin(), one record() per record, end().
class DataFileEncoder {
 public:
  explicit DataFileEncoder(DataFormat format) : format_(format) {}

  // CSV: the heading captions as the first line. JSON: the opening of the array.
  std::string begin() const;
  // CSV: one line of 29 fields. JSON: one object keyed by the 29 column names.
  std::string record(const InitiativeRecord& record);
  // JSON: the closing of the array.
  std::string end() const;

  // Values whose invalid UTF-8, U+FFFE, U+FFFF or NUL was replaced or dropped, as the workbook
  // does in its cells.
  long long repairedValues() const { return repairedValues_; }

 private:
  std::string cleaned(const std::string& value);

  DataFormat format_;
  long long records_ = 0;
  long long repairedValues_ = 0;
};

}  // namespace exporting
