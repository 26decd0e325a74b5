#include "export/data_formats.h"

#include <cstdio>

#include "workbook/cell_text.h"

namespace exporting {

namespace {

// RFC 4180: a field with a comma, a quote or a line break goes in quotes, its quotes doubled.
// A field that starts with "=", "+", "-" or "@" is written as it is: a CSV file is data for
// scripts, and an apostrophe or any other guard would change the value they read. Whoever
// opens it in a spreadsheet program has the workbook for that.
void appendCsvField(std::string& line, const std::string& value) {
  if (value.find_first_of(",\"\r\n") == std::string::npos) {
    line += value;
    return;
  }
  line += '"';
  for (char c : value) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

void appendJsonString(std::string& out, const std::string& value) {
  out += '"';
  for (char c : value) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
          out += escape;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

}  // namespace

std::string DataFileEncoder::cleaned(const std::string& value) {
  if (workbook::storableAsIs(value)) return value;
  workbook::StoredCellText text = workbook::wellFormedText(value);
  repairedValues_ += text.replaced;
  return std::move(text.text);
}

std::string DataFileEncoder::begin() const {
  if (format_ == DataFormat::Json) return "[";
  std::string line;
  for (const SheetColumn& column : kSheetColumns) {
    if (!line.empty()) line += ',';
    appendCsvField(line, column.caption);
  }
  return line + "\r\n";
}

std::string DataFileEncoder::record(const InitiativeRecord& record) {
  std::string out;
  if (format_ == DataFormat::Csv) {
    for (std::size_t i = 0; i < record.values.size(); ++i) {
      if (i > 0) out += ',';
      appendCsvField(out, cleaned(record.values[i]));
    }
    out += "\r\n";
  } else {
    out += records_ == 0 ? "\n{" : ",\n{";
    for (std::size_t i = 0; i < record.values.size(); ++i) {
      if (i > 0) out += ", ";
      appendJsonString(out, kSheetColumns[i].field);
      out += ": ";
      appendJsonString(out, cleaned(record.values[i]));
    }
    out += '}';
  }
  ++records_;
  return out;
}

std::string DataFileEncoder::end() const { return format_ == DataFormat::Json ? "\n]\n" : ""; }

}  // namespace exporting
