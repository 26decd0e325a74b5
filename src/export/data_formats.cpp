#include "export/data_formats.h"

#include <cstdio>
#include <optional>

#include "text/dates.h"
#include "text/text.h"
#include "workbook/cell_text.h"

namespace exporting {

namespace {

// The date of presentation's parts, by sheet column (O, P and Q).
constexpr std::size_t kDayColumn = 14, kMonthColumn = 15, kYearColumn = 16;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// JSON's number grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(std::string_view text) {
  std::size_t at = 0;
  const auto digits = [&] {
    const std::size_t start = at;
    while (at < text.size() && isDigit(text[at])) ++at;
    return at - start;
  };
  if (at < text.size() && text[at] == '-') ++at;
  if (at < text.size() && text[at] == '0')
    ++at;
  else if (digits() == 0)
    return false;
  if (at < text.size() && text[at] == '.') {
    ++at;
    if (digits() == 0) return false;
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (digits() == 0) return false;
  }
  return at == text.size();
}

// A part of a date as a whole number: stored as one, or as a text of up to four digits.
std::optional<int> datePart(const HeldValue& held, std::string_view value) {
  using database::StorageClass;
  if (held.storageClass == StorageClass::Integer && held.integer >= 0 && held.integer <= 9999)
    return static_cast<int>(held.integer);
  if (held.storageClass == StorageClass::Real && held.real >= 0 && held.real <= 9999 &&
      held.real == static_cast<int>(held.real))
    return static_cast<int>(held.real);
  if (held.storageClass != StorageClass::Text) return std::nullopt;
  value = text::trimmedBlanks(value);
  if (value.empty() || value.size() > 4) return std::nullopt;
  int number = 0;
  for (char c : value) {
    if (!isDigit(c)) return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

// "2010-03-05" from the record's day, month and year; nothing when one of them is missing or
// they name no day of the calendar.
std::optional<std::string> isoDateOf(const InitiativeRecord& record) {
  const auto part = [&](std::size_t column) {
    return datePart(record.held[column], record.values[column]);
  };
  const auto day = part(kDayColumn), month = part(kMonthColumn), year = part(kYearColumn);
  if (!day || !month || !year) return std::nullopt;
  const text::CivilDate date{*year, *month, *day};
  if (!text::isValidDate(date)) return std::nullopt;
  return text::formatIso(date);
}

}  // namespace

// A field that starts with "=", "+", "-" or "@" is written as it is: a CSV file is data for
// scripts, and an apostrophe or any other guard would change the value they read. Whoever
// opens it in a spreadsheet program has the workbook for that.
void appendCsvField(std::string& out, std::string_view value) {
  if (value.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += value;
    return;
  }
  out += '"';
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void appendJsonString(std::string& out, std::string_view value) {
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

std::string DataFileEncoder::cleaned(const std::string& value) {
  if (workbook::storableAsIs(value)) return value;
  workbook::StoredCellText text = workbook::wellFormedText(value);
  repairedValues_ += text.replaced;
  return std::move(text.text);
}

std::string DataFileEncoder::begin() const {
  if (format_ == DataFormat::Json) return "[";
  if (format_ == DataFormat::Ndjson) return "";
  std::string line(byteOrderMark_ ? kByteOrderMark : "");
  for (std::size_t i = 0; i < kSheetColumns.size(); ++i) {
    if (i > 0) line += ',';
    appendCsvField(line, kSheetColumns[i].caption);
  }
  return line + "\r\n";
}

// The values as the database holds them: a number as a JSON number (with the digits the
// workbook keeps of a real), Null as null, anything else as its text. A number JSON cannot
// write (an infinite real) stays its text.
std::string DataFileEncoder::jsonObject(const InitiativeRecord& record) {
  using database::StorageClass;
  std::string out = "{";
  for (std::size_t i = 0; i < record.values.size(); ++i) {
    if (i > 0) out += ", ";
    appendJsonString(out, kSheetColumns[i].field);
    out += ": ";
    const StorageClass held = record.held[i].storageClass;
    if (held == StorageClass::Null)
      out += "null";
    else if ((held == StorageClass::Integer || held == StorageClass::Real) &&
             isJsonNumber(record.values[i]))
      out += record.values[i];
    else
      appendJsonString(out, cleaned(record.values[i]));
    if (i == kYearColumn) {
      out += ", ";
      appendJsonString(out, kIsoDateField);
      out += ": ";
      const auto date = isoDateOf(record);
      if (date)
        appendJsonString(out, *date);
      else
        out += "null";
    }
  }
  return out + '}';
}

std::string DataFileEncoder::record(const InitiativeRecord& record) {
  std::string out;
  switch (format_) {
    case DataFormat::Csv:
      for (std::size_t i = 0; i < record.values.size(); ++i) {
        if (i > 0) out += ',';
        appendCsvField(out, cleaned(record.values[i]));
      }
      out += "\r\n";
      break;
    case DataFormat::Json:
      out = (records_ == 0 ? "\n" : ",\n") + jsonObject(record);
      break;
    case DataFormat::Ndjson:
      out = jsonObject(record) + '\n';
      break;
  }
  ++records_;
  return out;
}

std::string DataFileEncoder::end() const { return format_ == DataFormat::Json ? "\n]\n" : ""; }

}  // namespace exporting
