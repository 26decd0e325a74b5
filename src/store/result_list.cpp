/*
 * Builds the index of a search's result and reads its pages and details. `ResultIndex::read` runs
 * the plan's filter over `numberedRecords` and groups records by initiative code with
 * `RecordsRead`. It then orders the initiatives by their least folio when it can, or otherwise by
 * the database's ORDER BY. `grouped` packs the record numbers into one array with each row's start
 * beside it. `ResultReader::read` and `readDetail` then fetch the columns of a row's records by
 * `list_record`, keep one initiative's single values from its first record, and merge its parties,
 * topics and laws across all its records. `readFragments` picks each row's excerpt.
 */
#include "store/result_list.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "database/fulltext/broad_search_schema.h"
#include "store/search_count.h"
#include "text/text.h"

namespace store {

// One title per result column, in the same order as the rows of `kOrderKeys`, which
// `resultOrderBy` looks up by the same column number.
const char* const kResultColumnTitles[kResultColumnCount] = {
    "Folio", "Código", "Legislatura", "Título", "Partido(s)", "Fecha", "Estado", "Temas"};

namespace {

// The table as the search sees it (text compared as the search compares it), with each
// record's number beside its columns: the filter of a search runs on it unchanged.
std::string numberedRecords(const std::string& source = kTableName) {
  // The broad search's view carries the number already.
  if (source == broadSearchSource())
    return std::string("(SELECT ") + database::fulltext::kRowColumn + " AS list_record, * FROM " +
           source + ") AS " + source;
  // Each initiative column is exposed again with COLLATE NOCASE, so the filter's text comparisons
  // ignore ASCII case. The rowid becomes `list_record`, the number the index keeps.
  std::string view = "(SELECT rowid AS list_record";
  for (const char* column : kInitiativeColumns)
    view += std::string(", ") + column + " COLLATE NOCASE AS " + column;
  // The alias keeps the table's own name, so a filter written against `kTableName` runs on this
  // view unchanged.
  return view + " FROM main." + kTableName + ") AS " + kTableName;
}

// A record number must come back as an integer; any other storage class is reported as a database
// error rather than converted.
std::int64_t recordNumber(const database::Recordset& found, int column) {
  if (found.storageClass(column) != database::StorageClass::Integer)
    throw database::DatabaseError("La base de datos no devolvió un número de registro válido.");
  return found.getInt64(column);
}

// The records' sort keys of each column.
const char* const kOrderKeys[kResultColumnCount][3] = {
    {"folio", nullptr, nullptr},       {kInitiativeKey, nullptr, nullptr},
    {"legislatura", nullptr, nullptr}, {"titulo_iniciativa", nullptr, nullptr},
    {"partido_1", nullptr, nullptr},   {"anio_presento", "mes_presento", "dia_presento"},
    {"status", nullptr, nullptr},      {"tema_general", "tema_especifico", nullptr},
};

// Appends `value` to a list shown in one cell unless it is empty or already there.
void addOnce(std::vector<std::string>& values, const std::string& value) {
  // Empty values are never listed, and a repeated value keeps its first position, so a cell shows
  // values in the order its records were read.
  if (!value.empty() && std::find(values.begin(), values.end(), value) == values.end())
    values.push_back(value);
}

// For example, {"PRI", "PAN"} joined with ", " gives "PRI, PAN"; an empty vector gives an empty
// string.
std::string joined(const std::vector<std::string>& values, const char* separator) {
  std::string text;
  for (const std::string& value : values) text += (text.empty() ? "" : separator) + value;
  return text;
}

// Columns of the page query, by position.
enum PageColumn {
  // These positions must follow the select list of `kPageColumns` one for one.
  kRecord,
  kFolio,
  kCodigo,
  kLegislatura,
  kTemaGeneral,
  kTemaEspecifico,
  kTitulo,
  kPartido1,
  // The five party columns take positions 7 to 11, so `kDia` is 12, `kMes` 13, `kAnio` 14 and
  // `kStatus` 15.
  kDia = kPartido1 + 5,
  kMes,
  kAnio,
  kStatus
};
constexpr const char* kPageColumns =
    "SELECT list_record, folio, codigo, legislatura, tema_general, tema_especifico, "
    "titulo_iniciativa, "
    "partido_1, partido_2, partido_3, partido_4, partido_5, dia_presento, mes_presento, "
    "anio_presento, status FROM ";

// A party or law column that names none.
bool namesNone(const std::string& value) { return value.empty() || value == "No aplica"; }

// The records of a result, each with its initiative, in the order they were read.
struct RecordsRead {
  // Initiatives are numbered densely from 0 in the order their codes are first seen.
  std::unordered_map<std::string, std::uint32_t> initiativeOfCode;
  // Kept parallel to `records`: the k-th record belongs to initiative `initiativeOfRecord[k]`.
  std::vector<std::uint32_t> initiativeOfRecord;
  std::vector<std::int64_t> records;

  // Returns the initiative of `code`, giving a code not yet seen the next free number.
  std::uint32_t add(std::string_view code, std::int64_t record) {
    // The records of an initiative mostly come together: the code before needs no lookup.
    if (records.empty() || code != previousCode) {
      // Assigning copies the view into an owned string, so the comparison with the next code does
      // not depend on the caller's buffer.
      previousCode = code;
      // `try_emplace` keeps the number an existing code already has; a new code gets the current
      // map size, so the third distinct code gets 2.
      previousInitiative =
          initiativeOfCode
              .try_emplace(previousCode, static_cast<std::uint32_t>(initiativeOfCode.size()))
              .first->second;
    }
    initiativeOfRecord.push_back(previousInitiative);
    records.push_back(record);
    return previousInitiative;
  }

 private:
  std::string previousCode;
  std::uint32_t previousInitiative = 0;
};

// The search's order without sorting the records: an initiative takes the place of its first
// record, which is its least folio when no folio is shared by two initiatives. Numbers (and
// Null, first) are compared here; a folio stored as text, or shared, needs the database's
// sort: nothing is returned then.
std::optional<std::vector<std::uint32_t>> initiativesByFolio(database::Recordset& found,
                                                             RecordsRead& read) {
  using Folio = std::pair<int, double>;  // Null before numbers, as the database orders them
  // `leastFolio` holds the smallest folio key seen for each initiative, indexed by initiative
  // number.
  std::vector<Folio> leastFolio;
  std::unordered_map<double, std::uint32_t> initiativeOfFolio;
  bool nullFolioSeen = false;
  std::uint32_t nullFolioInitiative = 0;
  for (; !found.eof(); found.moveNext()) {
    const std::uint32_t initiative = read.add(found.value(1).text, recordNumber(found, 0));
    const database::Recordset::Value folio = found.value(2);
    // A Null folio keeps the key (0, 0), which sorts before any numeric key (1, x), as the
    // database puts Null first.
    Folio key{0, 0};
    if (folio.storageClass == database::StorageClass::Integer ||
        folio.storageClass == database::StorageClass::Real) {
      key.first = 1;
      key.second = found.getDouble(2);
      // The same folio under two initiatives would make the least-folio order disagree with the
      // database's sort, so this path gives up.
      const auto [owner, added] = initiativeOfFolio.try_emplace(key.second, initiative);
      if (owner->second != initiative) return std::nullopt;
    } else if (folio.storageClass == database::StorageClass::Null) {
      // Every Null-folio record must belong to one initiative; with two such initiatives their
      // keys would tie.
      if (nullFolioSeen && nullFolioInitiative != initiative) return std::nullopt;
      nullFolioSeen = true;
      nullFolioInitiative = initiative;
    } else {
      // A text or blob folio is ordered differently by the database, so this path gives up.
      return std::nullopt;
    }
    // A new initiative always gets number `leastFolio.size()`, so it is appended here before `min`
    // reads it.
    if (initiative == leastFolio.size()) leastFolio.push_back(key);
    leastFolio[initiative] = std::min(leastFolio[initiative], key);
  }
  std::vector<std::uint32_t> order(leastFolio.size());
  for (std::uint32_t k = 0; k < order.size(); ++k) order[k] = k;
  // The keys are distinct across initiatives once the checks above pass, so this order is strict
  // and needs no tie-break.
  std::sort(order.begin(), order.end(),
            [&](std::uint32_t a, std::uint32_t b) { return leastFolio[a] < leastFolio[b]; });
  return order;
}

}  // namespace

// For example, the Fecha column descending gives `ORDER BY anio_presento DESC, mes_presento DESC,
// dia_presento DESC, ` followed by `kRecordOrderKeys`. DESC applies only to the column's own keys.
std::string resultOrderBy(const ListOrder& order) {
  std::string orderBy = " ORDER BY ";
  for (const char* key : kOrderKeys[static_cast<int>(order.column)]) {
    if (!key) break;
    orderBy += std::string(key) + (order.descending ? " DESC, " : ", ");
  }
  return orderBy + kRecordOrderKeys;
}

ResultIndex ResultIndex::read(const std::string& dbPath, const SearchPlan& plan,
                              const std::optional<ListOrder>& order, database::QueryWatch* watch) {
  StoreOperation operation(dbPath, watch);
  const std::string records = std::string("SELECT list_record, ") + kInitiativeKey +
                              ", folio FROM " + numberedRecords(plan.source()) + plan.filter();
  RecordsRead read;
  std::optional<std::vector<std::uint32_t>> byFolio;  // initiatives in the search's order
  // The plan's ranking is used only for relevance order, and only when no column order was chosen.
  const Ranking* ranking = !order && plan.order() == SearchOrder::Relevance && plan.ranking()
                               ? &*plan.ranking()
                               : nullptr;
  // The folio path is tried only without a chosen column order and without a ranking.
  if (!order && !ranking) byFolio = initiativesByFolio(operation.query(records), read);
  if (byFolio) return grouped(read.records, read.initiativeOfRecord, *byFolio);
  // Sorted by the database: each initiative takes the place of its first record in that order.
  read = RecordsRead{};
  database::Recordset& found =
      ranking ? operation.query(ranking->with + "SELECT list_record, " + kInitiativeKey + " FROM " +
                                numberedRecords(plan.source()) + ranking->join + plan.filter() +
                                ranking->orderBy)
              : operation.query(records + (order ? resultOrderBy(*order) : recordOrderBy()));
  for (; !found.eof(); found.moveNext()) read.add(found.value(1).text, recordNumber(found, 0));
  // Initiatives were numbered in the order the database sorted them, so the identity order is the
  // display order.
  std::vector<std::uint32_t> asTheyCame(read.initiativeOfCode.size());
  for (std::uint32_t k = 0; k < asTheyCame.size(); ++k) asTheyCame[k] = k;
  return grouped(read.records, read.initiativeOfRecord, asTheyCame);
}

// Reads until `count` initiatives are known. Further records of those initiatives are still taken,
// but the first record of any other initiative stops the read. No ORDER BY is given, so these are
// the first initiatives the filter returns.
ResultIndex ResultIndex::readFirst(const std::string& dbPath, const SearchPlan& plan,
                                   std::size_t count, database::QueryWatch* watch) {
  StoreOperation operation(dbPath, watch);
  database::Recordset& found =
      operation.query(std::string("SELECT list_record, ") + kInitiativeKey + " FROM " +
                      numberedRecords(plan.source()) + plan.filter());
  RecordsRead read;
  for (; !found.eof(); found.moveNext()) {
    const std::string_view code = found.value(1).text;
    if (read.initiativeOfCode.size() == count && !read.initiativeOfCode.contains(std::string(code)))
      break;
    read.add(code, recordNumber(found, 0));
  }
  std::vector<std::uint32_t> order(read.initiativeOfCode.size());
  for (std::uint32_t k = 0; k < order.size(); ++k) order[k] = k;
  return grouped(read.records, read.initiativeOfRecord, order);
}

ResultIndex ResultIndex::grouped(const std::vector<std::int64_t>& records,
                                 const std::vector<std::uint32_t>& initiativeOfRecord,
                                 const std::vector<std::uint32_t>& order) {
  // `rowOf` inverts `order`: `order[row]` is the initiative shown at `row`.
  std::vector<std::uint32_t> rowOf(order.size());
  for (std::uint32_t row = 0; row < order.size(); ++row) rowOf[order[row]] = row;
  ResultIndex index;
  index.starts_.assign(order.size() + 1, 0);
  // This is a counting sort: each row's record count goes into `starts_[row + 1]`.
  for (std::uint32_t initiative : initiativeOfRecord) ++index.starts_[rowOf[initiative] + 1];
  // Prefix sums turn the counts into starts. For example, rows with 2, 1 and 3 records give
  // `starts_` = 0, 2, 3, 6.
  for (std::size_t i = 1; i < index.starts_.size(); ++i) index.starts_[i] += index.starts_[i - 1];
  // `next` is each row's write cursor, starting at its start.
  std::vector<std::uint32_t> next(index.starts_.begin(), index.starts_.end() - 1);
  index.recordIds_.resize(records.size());
  for (std::size_t k = 0; k < records.size(); ++k)
    index.recordIds_[next[rowOf[initiativeOfRecord[k]]]++] = records[k];
  return index;
}

// `row` must be below `initiatives()`; the span is cut from the packed array without a check.
std::span<const std::int64_t> ResultIndex::recordsOf(std::size_t row) const {
  return std::span<const std::int64_t>(recordIds_)
      .subspan(starts_[row], starts_[row + 1] - starts_[row]);
}

std::vector<InitiativeRow> ResultReader::read(const ResultIndex& index, std::size_t first,
                                              std::size_t count) {
  // One read at a time uses `operation_`; `readDetail` takes the same lock.
  const std::lock_guard one(reading_);
  std::vector<InitiativeRow> rows;
  // A page starting past the last initiative yields no rows.
  if (first >= index.initiatives()) return rows;
  // Clamped to the end: with 100 initiatives, `first` 90 and `count` 20, `end` is 100 and ten rows
  // come back.
  const std::size_t end = std::min(index.initiatives(), first + count);
  std::string wanted;
  std::unordered_map<std::int64_t, std::size_t> rowOfRecord;
  for (std::size_t row = first; row < end; ++row)
    for (std::int64_t record : index.recordsOf(row)) {
      // The records' numbers become the comma-separated list of the query's IN clause.
      wanted += (wanted.empty() ? "" : ",") + std::to_string(record);
      rowOfRecord.emplace(record, row - first);
    }
  // The page's records in the search's order, so that an initiative's first record is the
  // workbook's first row of it.
  rows.resize(end - first);
  std::vector<std::vector<std::string>> parties(rows.size()), topics(rows.size());
  database::Recordset& page =
      operation_.query(std::string(kPageColumns) + numberedRecords() + " WHERE list_record IN (" +
                       wanted + ")" + recordOrderBy());
  std::vector<std::string> values;
  for (; !page.eof(); page.moveNext()) {
    values.clear();
    // Copies every page column, `kRecord` through `kStatus`, into `values` by position.
    for (int column = kRecord; column <= kStatus; ++column) values.push_back(page.field(column));
    const auto found = rowOfRecord.find(recordNumber(page, kRecord));
    if (found == rowOfRecord.end()) continue;
    const std::size_t row = found->second;
    InitiativeRow& initiative = rows[row];
    // Only an initiative's first record, in `recordOrderBy` order, sets its single-valued columns;
    // `records` counts all its records.
    if (initiative.records++ == 0) {
      initiative.folio = values[kFolio];
      initiative.codigo = text::trimBlanks(values[kCodigo]);
      initiative.legislatura = values[kLegislatura];
      // The title is cut to its first 750 characters.
      initiative.titulo = text::firstCharacters(values[kTitulo], 750);
      initiative.fecha = presentationDate(values[kDia], values[kMes], values[kAnio]);
      initiative.estado = values[kStatus];
    }
    for (int party = kPartido1; party < kPartido1 + 5; ++party)
      if (!namesNone(values[party])) addOnce(parties[row], values[party]);
    // Topics read "General: Específico", or only the general topic when no specific topic is
    // given.
    addOnce(topics[row], values[kTemaEspecifico].empty()
                             ? values[kTemaGeneral]
                             : values[kTemaGeneral] + ": " + values[kTemaEspecifico]);
  }
  for (std::size_t row = 0; row < rows.size(); ++row) {
    rows[row].partidos = joined(parties[row], ", ");
    rows[row].temas = joined(topics[row], "; ");
  }
  // Fragments are read only when `showsFragments` holds, with a second query over the same
  // records.
  if (showsFragments()) readFragments(index, first, rows);
  return rows;
}

// A row's fragment comes from the first of its records' texts, the title before the synopsis
// and the topics, that holds a word looked for (the words of an initiative may lie in any of
// its records).
void ResultReader::readFragments(const ResultIndex& index, std::size_t first,
                                 std::vector<InitiativeRow>& rows) {
  // The texts are listed in order of preference for the fragment.
  static constexpr const char* kTexts[] = {"titulo_iniciativa", "contenido_tematico",
                                           "tema_especifico", "tema_general"};
  std::string select = "SELECT list_record";
  for (const char* column : kTexts)
    select += ", " + excerptExpression(column, *plan_->broadKeyword());
  std::string wanted;
  std::unordered_map<std::int64_t, std::size_t> rowOfRecord;
  for (std::size_t row = 0; row < rows.size(); ++row)
    for (const std::int64_t record : index.recordsOf(first + row)) {
      wanted += (wanted.empty() ? "" : ",") + std::to_string(record);
      rowOfRecord.emplace(record, row);
    }
  database::Recordset& found =
      operation_.query(select + " FROM " + numberedRecords() + " WHERE list_record IN (" + wanted +
                       ")" + recordOrderBy());
  // A text holding « is taken as one in which a searched word was marked.
  const auto marked = [](const std::string& text) { return text.find("«") != std::string::npos; };
  for (; !found.eof(); found.moveNext()) {
    const auto row = rowOfRecord.find(recordNumber(found, 0));
    // A row that already has a marked fragment keeps it, so the earliest record in search order
    // wins.
    if (row == rowOfRecord.end() || marked(rows[row->second].fragmento)) continue;
    std::string fragment;
    // The fragment starts as the first text read and is replaced by the first marked one. For
    // example, with an unmarked title and a marked synopsis, the synopsis is kept; with nothing
    // marked, the first non-empty text is kept.
    for (int text = 1; text <= 4 && !marked(fragment); ++text)
      if (fragment.empty() || marked(found.field(text))) fragment = found.field(text);
    // An unmarked fragment only fills a row that has none yet.
    if (rows[row->second].fragmento.empty() || marked(fragment))
      rows[row->second].fragmento = fragment;
  }
}

InitiativeDetail ResultReader::readDetail(const ResultIndex& index, std::size_t row) {
  const std::lock_guard one(reading_);
  InitiativeDetail detail;
  // A row past the end gives an empty detail with `records` at 0.
  if (row >= index.initiatives()) return detail;
  std::string wanted;
  for (const std::int64_t record : index.recordsOf(row))
    wanted += (wanted.empty() ? "" : ",") + std::to_string(record);
  // Without a broad keyword the title and synopsis are selected plain, with no marking expression.
  const BroadQuestion* keyword = plan_ && plan_->broadKeyword() ? &*plan_->broadKeyword() : nullptr;
  const auto marked = [&](const char* column) {
    return keyword ? markedTextExpression(column, *keyword) : std::string(column);
  };
  enum Column {
    kFolio,
    kCodigo,
    kLegislatura,
    kGeneral,
    kEspecifico,
    kTitulo,
    kSintesis,
    kPresentada,
    kNombre,
    kEstatal,
    kDia,
    kMes,
    kAnio,
    kStatus,
    kComision,
    kObservaciones,
    kPartido,
    // `kPartido` is 16, so `kLey` is 21: `normatividad_modificar` sits at 21 and the seven
    // secondary laws at 22 to 28, eight law columns in all.
    kLey = kPartido + 5
  };
  std::string select = "SELECT folio, codigo, legislatura, tema_general, tema_especifico, " +
                       marked("titulo_iniciativa") + ", " + marked("contenido_tematico") +
                       ", presentada_por, nombre_presento, legislatura_estatal, dia_presento, "
                       "mes_presento, anio_presento, status, comision_asignada, observaciones, "
                       "partido_1, partido_2, partido_3, partido_4, partido_5, "
                       "normatividad_modificar";
  for (int law = 1; law <= 7; ++law) select += ", ley_secundaria_modificar" + std::to_string(law);
  database::Recordset& found =
      operation_.query(select + " FROM " + numberedRecords() + " WHERE list_record IN (" + wanted +
                       ")" + recordOrderBy());
  for (; !found.eof(); found.moveNext()) {
    // Single-valued fields come from the initiative's first record in `recordOrderBy` order.
    if (detail.records++ == 0) {
      detail.folio = found.field(kFolio);
      detail.codigo = text::trimBlanks(found.field(kCodigo));
      detail.legislatura = found.field(kLegislatura);
      detail.titulo = found.field(kTitulo);
      detail.sintesis = found.field(kSintesis);
      detail.presentadaPor = found.field(kPresentada);
      detail.nombre = found.field(kNombre);
      detail.legislaturaEstatal = found.field(kEstatal);
      detail.fecha = presentationDate(found.field(kDia), found.field(kMes), found.field(kAnio));
      detail.estado = found.field(kStatus);
      detail.comision = found.field(kComision);
      detail.observaciones = found.field(kObservaciones);
    }
    const std::string general = found.field(kGeneral), specific = found.field(kEspecifico);
    addOnce(detail.temas, specific.empty() ? general : general + ": " + specific);
    for (int party = kPartido; party < kPartido + 5; ++party)
      if (!namesNone(found.field(party))) addOnce(detail.partidos, found.field(party));
    for (int law = kLey; law < kLey + 8; ++law)
      if (!namesNone(found.field(law))) addOnce(detail.leyes, found.field(law));
  }
  return detail;
}

// For example, "5", "3", "2007" gives "5/03/2007": only a one-digit month is padded, never the
// day. A blank part gives an empty date.
std::string presentationDate(std::string_view day, std::string_view month, std::string_view year) {
  day = text::trimmedBlanks(day);
  month = text::trimmedBlanks(month);
  year = text::trimmedBlanks(year);
  if (day.empty() || month.empty() || year.empty()) return {};
  return std::string(day) + "/" + (month.size() == 1 ? "0" : "") + std::string(month) + "/" +
         std::string(year);
}

}  // namespace store
