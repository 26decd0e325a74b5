#include "export/record_reader.h"

#include "text/text.h"

namespace exporting {

namespace {

std::string_view readValue(std::string_view raw, ReadRule rule) {
  switch (rule) {
    case ReadRule::Trimmed: return text::trimmedBlanks(raw);
    case ReadRule::Title: return text::leadingCharacters(raw, kTitleCharacters);
    case ReadRule::AsRead: break;
  }
  return raw;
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
  for (std::size_t i = 0; i < columns_.size(); ++i)
    record.values[i].assign(readValue(records_.value(columns_[i]).text, kSheetColumns[i].rule));
  record.fecha1.assign(records_.value(fecha1_).text);
  record.fecha2.assign(records_.value(fecha2_).text);
}

}  // namespace exporting
