#include "export/record_reader.h"

#include <charconv>

#include "text/text.h"

namespace exporting {

namespace {

std::string_view readValue(std::string_view raw, ReadRule rule) {
  switch (rule) {
    case ReadRule::Trimmed:
      return text::trimmedBlanks(raw);
    case ReadRule::Title:
      return text::leadingCharacters(raw, kTitleCharacters);
    case ReadRule::AsRead:
      break;
  }
  return raw;
}

// A Real's text as the database gives it (15 significant digits, as a user writes numbers) when
// that reads back as the same number, else with the 16 digits a workbook keeps of a number: the
// data files then hold the number the workbook holds.
std::string_view realText(const database::Recordset::Value& value, char (&buffer)[32]) {
  double readBack = 0;
  std::from_chars(value.text.data(), value.text.data() + value.text.size(), readBack);
  if (readBack == value.real) return value.text;
  return {buffer,
          std::to_chars(buffer, buffer + sizeof buffer, value.real, std::chars_format::general, 16)
              .ptr};
}

}  // namespace

RecordReader::RecordReader(const database::Recordset& records) : records_(records) {
  auto find = [&](const char* name) {
    const int index = records.fieldIndex(name);
    if (index < 0)
      throw database::DatabaseError("El resultado de la búsqueda no tiene la columna «" +
                                    std::string(name) + "».");
    return index;
  };
  for (std::size_t i = 0; i < columns_.size(); ++i) columns_[i] = find(kSheetColumns[i].field);
  fecha1_ = find("fecha1");
  fecha2_ = find("fecha2");
}

// The record's texts keep their storage from one record to the next: no allocation per value,
// and a text value is copied once, straight from the query.
void RecordReader::read(InitiativeRecord& record) const {
  char digits[32];
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const database::Recordset::Value value = records_.value(columns_[i]);
    record.held[i] = {value.storageClass, value.integer, value.real};
    const std::string_view text =
        value.storageClass == database::StorageClass::Real ? realText(value, digits) : value.text;
    record.values[i].assign(readValue(text, kSheetColumns[i].rule));
  }
  record.fecha1.assign(records_.getText(fecha1_));
  record.fecha2.assign(records_.getText(fecha2_));
}

}  // namespace exporting
