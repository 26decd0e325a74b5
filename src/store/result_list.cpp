#include "store/result_list.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "store/search_count.h"
#include "text/text.h"

namespace store {

const char* const kResultColumnTitles[kResultColumnCount] = {
    "Folio", "Código", "Legislatura", "Título", "Partido(s)", "Fecha", "Estado", "Temas"};

namespace {

// The table as the search sees it (text compared as the search compares it), with each
// record's number beside its columns: the filter of a search runs on it unchanged.
std::string numberedRecords() {
  std::string view = "(SELECT rowid AS list_record";
  for (const char* column : kInitiativeColumns)
    view += std::string(", ") + column + " COLLATE NOCASE AS " + column;
  return view + " FROM main." + kTableName + ") AS " + kTableName;
}

std::int64_t recordNumber(const std::string& text) {
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size())
    throw database::DatabaseError("La base de datos no devolvió un número de registro válido.");
  return number;
}

// The records' sort keys of each column.
const char* const kOrderKeys[kResultColumnCount][3] = {
    {"folio", nullptr, nullptr},
    {kInitiativeKey, nullptr, nullptr},
    {"legislatura", nullptr, nullptr},
    {"titulo_iniciativa", nullptr, nullptr},
    {"partido_1", nullptr, nullptr},
    {"anio_presento", "mes_presento", "dia_presento"},
    {"status", nullptr, nullptr},
    {"tema_general", "tema_especifico", nullptr},
};

// Appends `value` to a list shown in one cell unless it is empty or already there.
void addOnce(std::vector<std::string>& values, const std::string& value) {
  if (!value.empty() && std::find(values.begin(), values.end(), value) == values.end())
    values.push_back(value);
}

std::string joined(const std::vector<std::string>& values, const char* separator) {
  std::string text;
  for (const std::string& value : values) text += (text.empty() ? "" : separator) + value;
  return text;
}

// Columns of the page query, by position.
enum PageColumn {
  kRecord, kFolio, kCodigo, kLegislatura, kTemaGeneral, kTemaEspecifico, kTitulo, kPartido1,
  kDia = kPartido1 + 5, kMes, kAnio, kStatus
};
constexpr const char* kPageColumns =
    "SELECT rowid, folio, codigo, legislatura, tema_general, tema_especifico, titulo_iniciativa, "
    "partido_1, partido_2, partido_3, partido_4, partido_5, dia_presento, mes_presento, "
    "anio_presento, status FROM main.";

// A party column that names no party.
bool namesNoParty(const std::string& value) { return value.empty() || value == "No aplica"; }

}  // namespace

std::string resultOrderBy(ResultColumn column, bool descending) {
  std::string order = " ORDER BY ";
  for (const char* key : kOrderKeys[static_cast<int>(column)]) {
    if (!key) break;
    order += std::string(key) + (descending ? " DESC, " : ", ");
  }
  return order + std::string(kSearchRecordOrder).substr(10);
}

ResultIndex ResultIndex::read(const std::string& dbPath, const std::string& filter,
                              const std::string& orderBy, database::QueryWatch* watch) {
  StoreOperation operation(dbPath, watch);
  database::Recordset& found = operation.query(std::string("SELECT list_record, ") + kInitiativeKey +
                                               " FROM " + numberedRecords() + filter + orderBy);
  std::unordered_map<std::string, std::uint32_t> initiativeOfCode;
  std::vector<std::uint32_t> initiativeOfRecord;
  std::vector<std::int64_t> records;
  for (; !found.eof(); found.moveNext()) {
    const auto [place, added] = initiativeOfCode.try_emplace(
        found.field(1), static_cast<std::uint32_t>(initiativeOfCode.size()));
    initiativeOfRecord.push_back(place->second);
    records.push_back(recordNumber(found.field(0)));
  }
  // Each initiative's records together, in the order they came.
  ResultIndex index;
  index.starts_.assign(initiativeOfCode.size() + 1, 0);
  for (std::uint32_t initiative : initiativeOfRecord) ++index.starts_[initiative + 1];
  for (std::size_t i = 1; i < index.starts_.size(); ++i) index.starts_[i] += index.starts_[i - 1];
  std::vector<std::uint32_t> next(index.starts_.begin(), index.starts_.end() - 1);
  index.recordIds_.resize(records.size());
  for (std::size_t k = 0; k < records.size(); ++k) index.recordIds_[next[initiativeOfRecord[k]]++] = records[k];
  return index;
}

std::span<const std::int64_t> ResultIndex::recordsOf(std::size_t row) const {
  return std::span<const std::int64_t>(recordIds_).subspan(starts_[row], starts_[row + 1] - starts_[row]);
}

std::vector<InitiativeRow> ResultReader::read(const ResultIndex& index, std::size_t first, std::size_t count) {
  std::vector<InitiativeRow> rows;
  if (first >= index.initiatives()) return rows;
  const std::size_t end = std::min(index.initiatives(), first + count);
  std::string wanted;
  for (std::size_t row = first; row < end; ++row)
    for (std::int64_t record : index.recordsOf(row)) wanted += (wanted.empty() ? "" : ",") + std::to_string(record);
  // The page's records by number, each with the columns the list shows.
  std::unordered_map<std::int64_t, std::vector<std::string>> byRecord;
  database::Recordset& page =
      operation_.query(std::string(kPageColumns) + kTableName + " WHERE rowid IN (" + wanted + ")");
  for (; !page.eof(); page.moveNext()) {
    std::vector<std::string> values;
    for (int column = kRecord; column <= kStatus; ++column) values.push_back(page.field(column));
    byRecord.emplace(recordNumber(values[kRecord]), std::move(values));
  }
  for (std::size_t row = first; row < end; ++row) {
    InitiativeRow initiative;
    std::vector<std::string> parties, topics;
    for (std::int64_t record : index.recordsOf(row)) {
      const auto found = byRecord.find(record);
      if (found == byRecord.end()) continue;  // the file changed since the list was made
      const std::vector<std::string>& values = found->second;
      if (initiative.records++ == 0) {
        initiative.folio = values[kFolio];
        initiative.codigo = text::trimBlanks(values[kCodigo]);
        initiative.legislatura = values[kLegislatura];
        initiative.titulo = text::firstCharacters(values[kTitulo], 750);
        initiative.fecha = presentationDate(values[kDia], values[kMes], values[kAnio]);
        initiative.estado = values[kStatus];
      }
      for (int party = kPartido1; party < kPartido1 + 5; ++party)
        if (!namesNoParty(values[party])) addOnce(parties, values[party]);
      addOnce(topics, values[kTemaEspecifico].empty() ? values[kTemaGeneral]
                                                      : values[kTemaGeneral] + ": " + values[kTemaEspecifico]);
    }
    initiative.partidos = joined(parties, ", ");
    initiative.temas = joined(topics, "; ");
    rows.push_back(std::move(initiative));
  }
  return rows;
}

std::string presentationDate(std::string_view day, std::string_view month, std::string_view year) {
  day = text::trimmedBlanks(day);
  month = text::trimmedBlanks(month);
  year = text::trimmedBlanks(year);
  if (day.empty() || month.empty() || year.empty()) return {};
  return std::string(day) + "/" + (month.size() == 1 ? "0" : "") + std::string(month) + "/" + std::string(year);
}

}  // namespace store
