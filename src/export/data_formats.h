#pragma once
// The search's records as plain data for scripts (R, pandas): CSV (RFC 4180), JSON and NDJSON
// (one JSON object a line), all in UTF-8. CSV holds every value as the text the record reader
// gives; JSON and NDJSON hold a number the database stores as a number as a JSON number, a
// missing value as null, and the date of presentation also as one ISO 8601 field.
#include <string>
#include <string_view>

#include "export/record_reader.h"

namespace exporting {

enum class DataFormat { Csv, Json, Ndjson };

// The UTF-8 byte-order mark, which tells a spreadsheet program that a CSV file is UTF-8.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The field name of the ISO date of presentation in JSON, beside its three parts.
inline constexpr const char* kIsoDateField = "fecha";

// Appends `value` as one CSV field (RFC 4180): in quotes, its quotes doubled, when it holds a
// comma, a quote or a line break; else as it is.
void appendCsvField(std::string& out, std::string_view value);

// Appends `value` as a JSON string, its quotes, backslashes and control characters escaped.
void appendJsonString(std::string& out, std::string_view value);

// Writes one data file piece by piece: begin(), one record() per record, end().
class DataFileEncoder {
 public:
  // `byteOrderMark` puts the mark first in a CSV file (JSON forbids it).
  explicit DataFileEncoder(DataFormat format, bool byteOrderMark = false)
      : format_(format), byteOrderMark_(byteOrderMark) {}

  // CSV: the heading captions as the first line. JSON: the opening of the array.
  std::string begin() const;
  // CSV: one line of 29 fields. JSON: one object keyed by the 29 column names and "fecha";
  // NDJSON: the same object on a line of its own.
  std::string record(const InitiativeRecord& record);
  // JSON: the closing of the array.
  std::string end() const;

  // Values whose invalid UTF-8, U+FFFE, U+FFFF or NUL was replaced or dropped, as the workbook
  // does in its cells.
  long long repairedValues() const { return repairedValues_; }

 private:
  std::string cleaned(const std::string& value);
  std::string jsonObject(const InitiativeRecord& record);

  DataFormat format_;
  bool byteOrderMark_;
  long long records_ = 0;
  long long repairedValues_ = 0;
};

}  // namespace exporting
