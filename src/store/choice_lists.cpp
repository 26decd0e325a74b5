#include "store/choice_lists.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>
#include <span>

#include "database/access/access_reader.h"
#include "database/database_format.h"
#include "files/cached_files.h"
#include "store/access_table.h"
#include "store/distinct_values.h"
#include "store/list_cache.h"
#include "store/sentinels.h"
#include "store/store.h"
#include "store/table_reading.h"
#include "text/text.h"

namespace store {

const char* const kLegislaturesQuery =
    "SELECT DISTINCT Right ((Mid([codigo],InStr([codigo],'-'))) , (Len((Mid([codigo], "
    "InStr([codigo], '-') ))))-1) AS legislatura FROM iniciativas";
const char* const kGeneralTopicsQuery =
    "SELECT DISTINCT tema_general FROM iniciativas ORDER BY tema_general asc";
const char* const kPartiesQuery =
    "SELECT DISTINCT partido_1 FROM iniciativas WHERE partido_1 <> '' AND  partido_1 not in('No "
    "aplica') union SELECT DISTINCT partido_2 FROM iniciativas WHERE partido_2 <> '' AND  "
    "partido_2 not in('No aplica') union SELECT DISTINCT partido_3 FROM iniciativas WHERE "
    "partido_3 <> '' AND  partido_3 not in('No aplica')  union SELECT DISTINCT partido_4 FROM "
    "iniciativas WHERE partido_4 <> '' AND  partido_4 not in('No aplica') union SELECT DISTINCT "
    "partido_5 FROM iniciativas WHERE partido_5 <> '' AND  partido_5 not in('No aplica') ";
const char* const kBodiesQuery = "SELECT DISTINCT presentada_por FROM iniciativas";
const char* const kLawsQuery =
    "SELECT DISTINCT normatividad_modificar  FROM iniciativas WHERE normatividad_modificar<>'' AND "
    " normatividad_modificar not in('No aplica') UNION SELECT DISTINCT LEY_SECUNDARIA_MODIFICAR1 "
    "FROM iniciativas WHERE ley_secundaria_modificar1 <>'' AND  ley_secundaria_modificar1 not "
    "in('No aplica') UNION SELECT DISTINCT LEY_SECUNDARIA_MODIFICAR2 FROM iniciativas  WHERE "
    "ley_secundaria_modificar2 <> '' AND  ley_secundaria_modificar2 not in('No aplica') UNION "
    "SELECT DISTINCT LEY_SECUNDARIA_MODIFICAR3 FROM iniciativas  WHERE ley_secundaria_modificar3 "
    "<> '' AND  ley_secundaria_modificar3 not in('No aplica') UNION SELECT DISTINCT "
    "LEY_SECUNDARIA_MODIFICAR4 FROM iniciativas  WHERE ley_secundaria_modificar4 <> '' AND  "
    "ley_secundaria_modificar4 not in('No aplica') UNION SELECT DISTINCT LEY_SECUNDARIA_MODIFICAR5 "
    "FROM iniciativas  WHERE ley_secundaria_modificar5 <> '' AND  ley_secundaria_modificar5 not "
    "in('No aplica') "
    "UNION SELECT DISTINCT LEY_SECUNDARIA_MODIFICAR6 FROM iniciativas  WHERE "
    "ley_secundaria_modificar6 <> '' AND  ley_secundaria_modificar6 not in('No aplica') UNION "
    "SELECT DISTINCT LEY_SECUNDARIA_MODIFICAR7 FROM iniciativas  WHERE ley_secundaria_modificar7 "
    "<> '' AND  ley_secundaria_modificar7 not in('No aplica')";

std::string specificTopicsQuery(std::string_view generalTopic) {
  return "SELECT DISTINCT tema_especifico as subtema FROM iniciativas WHERE tema_especifico <> '' "
         "AND tema_general='" +
         sqlLiteralText(generalTopic) + "'";
}

namespace {

// The sentinel, then the column's value of every row (Null read as "").
std::vector<std::string> walkIntoList(StoreOperation& operation, std::string_view sql,
                                      const char* sentinel, const char* column) {
  database::Recordset& records = operation.query(sql);
  std::vector<std::string> entries{sentinel};
  const int index = records.fieldIndex(column);
  if (index < 0)
    throw database::DatabaseError("La consulta de la lista no devolvió la columna «" +
                                  std::string(column) + "».");
  records.moveFirst();
  while (!records.bof() && !records.eof()) {
    entries.push_back(records.field(index));
    records.moveNext();
  }
  records.close();
  return entries;
}

// ---- The five lists in one pass -------------------------------------------------------------
// Each query of the lists reads the whole table, some of them once per column, and compares
// every value through the collator: sixteen scans. One scan gathers the exact spellings of
// each list instead, and the few distinct spellings are then told apart, filtered and ordered
// as the engine does it for each query:
// - DISTINCT keeps the spelling of a value that the table order meets first; without ORDER BY
//   the values come in the order first met (the legislatures, the bodies);
// - DISTINCT with ORDER BY sorts those first spellings (the general topics);
// - UNION keeps the spelling met last, reading its selects one after another, and sorts.
// The legislature is a function's result, which has no collation: it is told apart byte by
// byte. An index could change the order the engine reads in, so a table with one is listed by
// its queries.

// The columns of the scan, in the order it reads them.
constexpr const char* kScanColumns[] = {"codigo",
                                        "tema_general",
                                        "presentada_por",
                                        "partido_1",
                                        "partido_2",
                                        "partido_3",
                                        "partido_4",
                                        "partido_5",
                                        "normatividad_modificar",
                                        "LEY_SECUNDARIA_MODIFICAR1",
                                        "LEY_SECUNDARIA_MODIFICAR2",
                                        "LEY_SECUNDARIA_MODIFICAR3",
                                        "LEY_SECUNDARIA_MODIFICAR4",
                                        "LEY_SECUNDARIA_MODIFICAR5",
                                        "LEY_SECUNDARIA_MODIFICAR6",
                                        "LEY_SECUNDARIA_MODIFICAR7"};
enum ScanColumn { kCodigo, kGeneralTopic, kBody, kFirstParty };
constexpr int kParties = 5;
constexpr int kFirstLaw = kFirstParty + kParties;
constexpr int kLaws = 8;
constexpr std::size_t kScanColumnCount = std::size(kScanColumns);
static_assert(kFirstLaw + kLaws == kScanColumnCount);

using Value = database::Recordset::Value;
using database::StorageClass;

// Positions in the engine's reading order: a union reads its selects one after another.
std::uint64_t position(int select, std::uint64_t row) {
  return (static_cast<std::uint64_t>(select) << 40) | row;
}

bool isPrintableAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

// The legislature of a code that is printable ASCII: the part after its first hyphen (Null
// without a hyphen), as the query computes it. Nothing for any other code.
std::optional<Value> plainLegislature(const Value& codigo) {
  if (codigo.storageClass != StorageClass::Text || !isPrintableAscii(codigo.text))
    return std::nullopt;
  const auto hyphen = codigo.text.find('-');
  if (hyphen == std::string_view::npos) return Value{StorageClass::Null, {}};
  return Value{StorageClass::Text, codigo.text.substr(hyphen + 1)};
}

// The legislature of any code, by the query's own expression.
void addLegislatureByQuery(ExactValues& legislatures, database::Connection& connection,
                           const Value& codigo, std::uint64_t row) {
  // The query's expression with the code in the place of its column, bound as it is stored.
  std::string expression = kLegislaturesQuery;
  expression.erase(expression.find(" FROM iniciativas"));
  for (auto at = expression.find("[codigo]"); at != std::string::npos;
       at = expression.find("[codigo]", at + 2))
    expression.replace(at, 8, "?1");
  database::Recordset computed;
  computed.open(expression, connection, std::span<const Value>(&codigo, 1));
  legislatures.add(0, computed.value(0), row);
}

struct ScannedValues {
  ExactValues legislatures, generalTopics, bodies, parties, laws;

  // One row of the scan's columns but the legislature, which the caller adds.
  template <typename ValueAt>
  void addRow(const ValueAt& valueAt, std::uint64_t row) {
    auto add = [&](ExactValues& values, int listColumn, int column, std::uint64_t at) {
      values.add(listColumn, valueAt(column), at);
    };
    add(generalTopics, 0, kGeneralTopic, row);
    add(bodies, 0, kBody, row);
    for (int p = 0; p < kParties; ++p) add(parties, p, kFirstParty + p, position(p, row));
    for (int l = 0; l < kLaws; ++l) add(laws, l, kFirstLaw + l, position(l, row));
  }
};

std::string scanQuery() {
  std::string sql = "SELECT ";
  for (std::size_t c = 0; c < kScanColumnCount; ++c)
    sql += (c ? ", " : "") + std::string(kScanColumns[c]);
  return sql + " FROM iniciativas";
}

ScannedValues scanTable(StoreOperation& operation) {
  ScannedValues scanned;
  database::Recordset& records = operation.query(scanQuery());
  for (std::uint64_t row = 0; !records.eof(); records.moveNext(), ++row) {
    const Value codigo = records.value(kCodigo);
    if (const auto legislature = plainLegislature(codigo))
      scanned.legislatures.add(0, *legislature, row);
    else
      addLegislatureByQuery(scanned.legislatures, operation.connection(), codigo, row);
    scanned.addRow([&](int column) { return records.value(column); }, row);
  }
  records.close();
  return scanned;
}

// The scan read straight from the rows of an Access file, without its copy: the same values
// in the same order as the copy's scan would meet them. Nothing when only the copy can tell
// them (a column the store reads is missing, holds numbers with a fraction, or a code needs the
// query's expression) or the file cannot be read (the copy's opening then says why).
std::optional<ScannedValues> scanAccessTable(const database::access::AccessTableSource& source,
                                             database::QueryWatch* watch) {
  constexpr std::uint64_t kRowsBetweenWatchCalls = 4096;
  try {
    database::access::AccessRows rows(source);
    const auto positions = positionsOf(rows.columnNames(), kScanColumns);
    if (!positions || !positionsOf(rows.columnNames(), kInitiativeColumns) ||
        !rows.select(*positions))
      return std::nullopt;
    ScannedValues scanned;
    std::optional<database::WatchConsultation> consultation;
    if (watch) consultation.emplace(*watch);
    const auto valueAt = [&](int column) { return rows.value(static_cast<std::size_t>(column)); };
    for (std::uint64_t row = 0; rows.next(); ++row) {
      if (consultation && row % kRowsBetweenWatchCalls == 0 && consultation->stopWanted())
        throw database::QueryCancelled();
      const auto legislature = plainLegislature(valueAt(kCodigo));
      if (!legislature) return std::nullopt;
      scanned.legislatures.add(0, *legislature, row);
      scanned.addRow(valueAt, row);
    }
    return scanned;
  } catch (const database::QueryCancelled&) {
    throw;
  } catch (const database::DatabaseError&) {
    return std::nullopt;
  }
}

std::vector<const SeenValue*> allOf(const ExactValues& values) {
  std::vector<const SeenValue*> all;
  for (const SeenValue& value : values.values()) all.push_back(&value);
  return all;
}

const SeenValue* firstMet(const ValueGroup& group) {
  return *std::min_element(group.begin(), group.end(), [](const SeenValue* a, const SeenValue* b) {
    return a->first < b->first;
  });
}

const SeenValue* lastMet(const ValueGroup& group) {
  return *std::max_element(group.begin(), group.end(), [](const SeenValue* a, const SeenValue* b) {
    return a->last < b->last;
  });
}

// SELECT DISTINCT without an order.
std::vector<std::string> distinctInTableOrder(const database::jet::SpanishCollation& collation,
                                              const ExactValues& values, const char* sentinel) {
  std::vector<const SeenValue*> kept;
  for (const ValueGroup& group : groupEqualValues(collation, allOf(values)))
    kept.push_back(firstMet(group));
  std::sort(kept.begin(), kept.end(),
            [](const SeenValue* a, const SeenValue* b) { return a->first < b->first; });
  std::vector<std::string> entries{sentinel};
  for (const SeenValue* value : kept) entries.push_back(value->text);
  return entries;
}

// SELECT DISTINCT ... ORDER BY the same column.
std::vector<std::string> distinctSorted(const database::jet::SpanishCollation& collation,
                                        const ExactValues& values, const char* sentinel) {
  std::vector<std::string> entries{sentinel};
  for (const ValueGroup& group : groupEqualValues(collation, allOf(values)))
    entries.push_back(firstMet(group)->text);
  return entries;
}

// The union of the columns' values other than Null, '' and 'No aplica'.
std::vector<std::string> unionWithoutEmpty(const database::jet::SpanishCollation& collation,
                                           const ExactValues& values, const char* sentinel) {
  std::vector<const SeenValue*> offered;
  for (const SeenValue& value : values.values()) {
    const bool excluded = value.storageClass == StorageClass::Null ||
                          (value.storageClass == StorageClass::Text &&
                           (collation.compare(value.text, "") == 0 ||
                            collation.compare(value.text, "No aplica") == 0));
    if (!excluded) offered.push_back(&value);
  }
  std::vector<std::string> entries{sentinel};
  for (const ValueGroup& group : groupEqualValues(collation, offered))
    entries.push_back(lastMet(group)->text);
  return entries;
}

bool hasIndex(StoreOperation& operation) {
  database::Recordset& records =
      operation.query("SELECT count(*) FROM pragma_index_list('iniciativas')");
  const bool indexed = records.getInt64(0) != 0;
  records.close();
  return indexed;
}

CriteriaLists listsFrom(const ScannedValues& scanned,
                        const database::jet::SpanishCollation& collation) {
  CriteriaLists lists;
  lists.legislaturas = {kAllLegislatures};
  for (const SeenValue& value : scanned.legislatures.values())
    lists.legislaturas.push_back(value.text);
  lists.temasGenerales = distinctSorted(collation, scanned.generalTopics, kAllGeneralTopics);
  lists.partidos = unionWithoutEmpty(collation, scanned.parties, kAllParties);
  lists.instancias = distinctInTableOrder(collation, scanned.bodies, kAllBodies);
  lists.legislaciones = unionWithoutEmpty(collation, scanned.laws, kAllLaws);
  return lists;
}

// The lists read from the table: by their queries when the table has an index, else in one pass.
CriteriaLists readCriteriaLists(StoreOperation& operation,
                                const database::jet::SpanishCollation& collation) {
  CriteriaLists lists;
  if (hasIndex(operation)) {
    lists.legislaturas =
        walkIntoList(operation, kLegislaturesQuery, kAllLegislatures, "legislatura");
    lists.temasGenerales =
        walkIntoList(operation, kGeneralTopicsQuery, kAllGeneralTopics, "tema_general");
    lists.partidos = walkIntoList(operation, kPartiesQuery, kAllParties, "partido_1");
    lists.instancias = walkIntoList(operation, kBodiesQuery, kAllBodies, "presentada_por");
    lists.legislaciones = walkIntoList(operation, kLawsQuery, kAllLaws, "normatividad_modificar");
    return lists;
  }
  return listsFrom(scanTable(operation), collation);
}

}  // namespace

CriteriaLists fillCriteriaLists(const std::string& dbPath, database::QueryWatch* watch) {
  const database::jet::SpanishCollation collation;
  const ListCache cache(files::CachedFiles::user(), collation.version());
  // An Access file's lists are cached for the file that holds its table, and read from its rows
  // without waiting for the copy that searches need.
  if (const auto access = accessTableOf(dbPath)) {
    return cache.cachedOrRead(access->path, [&] {
      if (const auto scanned = scanAccessTable(*access, watch))
        return listsFrom(*scanned, collation);
      StoreOperation operation(dbPath, watch);
      return readCriteriaLists(operation, collation);
    });
  }
  StoreOperation operation(dbPath, watch);
  return cache.cachedOrRead(operation.connection().fileRead(),
                            [&] { return readCriteriaLists(operation, collation); });
}

std::optional<CriteriaLists> keptCriteriaLists(const std::string& dbPath) {
  const database::jet::SpanishCollation collation;
  const ListCache cache(files::CachedFiles::user(), collation.version());
  const auto access = accessTableOf(dbPath);
  const std::string file = access ? access->path : StoreOperation(dbPath).connection().fileRead();
  const auto state = cache.stateFor(file);
  return state ? cache.load(file, *state) : std::nullopt;
}

std::vector<std::string> fillSpecificTopics(const std::string& dbPath,
                                            std::string_view generalTopic,
                                            database::QueryWatch* watch) {
  if (generalTopic.empty()) return {};
  return readingRowsInPlace([&](database::access::UncopiedTable uncopied) {
    StoreOperation operation(dbPath, watch, uncopied);
    return walkIntoList(operation, specificTopicsQuery(generalTopic), kAllSpecificTopics,
                        "subtema");
  });
}

}  // namespace store
