// The counts, the results list and the numbers beside the list entries, checked on the sample
// database against the records that the search itself walks.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "store/choice_lists.h"
#include "store/entry_counts.h"
#include "store/question.h"
#include "store/result_list.h"
#include "store/search_count.h"
#include "store/search_plan.h"
#include "store/store.h"
#include "support/temp_database.h"
#include "text/text.h"

namespace {

const std::string kSample = PROPUESTARIO_SAMPLE_DB;

void requireSample() {
  if (!std::filesystem::exists(kSample)) GTEST_SKIP() << "No está la base de ejemplo " << kSample;
}

store::SearchCriteria criteria(
    std::initializer_list<std::pair<std::string store::SearchCriteria::*, std::string>> set) {
  store::SearchCriteria c;
  for (const auto& [field, value] : set) c.*field = value;
  return c;
}

// Criteria of every kind, and some that find nothing or one initiative.
std::vector<store::SearchCriteria> someCriteria() {
  using C = store::SearchCriteria;
  return {criteria({}),
          criteria({{&C::legislatura, "LX"}}),
          criteria({{&C::partido, "PAN"}, {&C::temaGeneral, "Reelección"}}),
          criteria({{&C::palabra, "reelección"}}),
          criteria({{&C::legislacion, "Código Penal Federal"}, {&C::desde, "1/01/2000"}}),
          criteria({{&C::legislador, "zzzz"}}),
          criteria({{&C::instancia, "Senador"}, {&C::hasta, "31/12/2005"}, {&C::palabra, "'"}})};
}

// The search's records as its walk gives them, grouped by initiative in the order they come.
struct Grouped {
  std::vector<std::string> codes;
  std::vector<int> records;
  std::vector<std::string> firstFolios;
  long long recordCount = 0;
};

Grouped walkSearch(const std::string& sql, const std::string& db = kSample) {
  Grouped grouped;
  store::StoreOperation operation(db);
  database::Recordset& found = operation.query(sql);
  for (; !found.eof(); found.moveNext()) {
    const std::string code = text::trimBlanks(found.field("codigo"));
    const auto at = std::find(grouped.codes.begin(), grouped.codes.end(), code);
    if (at == grouped.codes.end()) {
      grouped.codes.push_back(code);
      grouped.records.push_back(1);
      grouped.firstFolios.push_back(found.field("folio"));
    } else {
      ++grouped.records[static_cast<std::size_t>(at - grouped.codes.begin())];
    }
    ++grouped.recordCount;
  }
  return grouped;
}

}  // namespace

TEST(SearchCount, InitiativesAndRecordsEqualTheSearchesOwnRecords) {
  requireSample();
  for (const store::SearchCriteria& c : someCriteria()) {
    for (const bool amplia : {false, true}) {
      store::SearchCriteria searched = c;
      searched.amplia = amplia;
      const store::SearchPlan plan(searched);
      SCOPED_TRACE(plan.sql());
      const Grouped walked = walkSearch(plan.sql());
      const store::SearchCount expected{static_cast<long long>(walked.codes.size()),
                                        walked.recordCount};
      EXPECT_EQ(store::countSearchResults(kSample, plan), expected);
    }
  }
  EXPECT_EQ(store::countSearchResults(kSample, store::SearchPlan({})),
            (store::SearchCount{789, 2278}));
  // A keyword that holds the order's words is counted like any other.
  const store::SearchPlan quoted(criteria({{&store::SearchCriteria::palabra, "x ORDER BY y"}}));
  EXPECT_EQ(store::countSearchResults(kSample, quoted).records,
            walkSearch(quoted.sql()).recordCount);
}

TEST(ResultList, RowsAreTheSearchesRecordsGroupedByCode) {
  requireSample();
  for (const store::SearchCriteria& c : someCriteria()) {
    const auto plan = std::make_shared<const store::SearchPlan>(c);
    const std::string sql = plan->sql();
    SCOPED_TRACE(sql);
    const Grouped walked = walkSearch(sql);
    const store::ResultIndex index = store::ResultIndex::read(kSample, *plan);
    ASSERT_EQ(index.initiatives(), walked.codes.size());
    EXPECT_EQ(static_cast<long long>(index.records()), walked.recordCount);
    store::ResultReader reader(kSample, plan);
    std::vector<store::InitiativeRow> rows;
    for (std::size_t first = 0; first < index.initiatives();
         first += 97) {  // pages that end mid-way
      auto page = reader.read(index, first, 97);
      rows.insert(rows.end(), page.begin(), page.end());
    }
    ASSERT_EQ(rows.size(), walked.codes.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
      EXPECT_EQ(rows[r].codigo, walked.codes[r]);
      EXPECT_EQ(rows[r].records, walked.records[r]);
      EXPECT_EQ(rows[r].folio, walked.firstFolios[r]);
      EXPECT_FALSE(rows[r].temas.empty());
    }
    EXPECT_TRUE(reader.read(index, index.initiatives(), 10).empty());
    // The first look: the sample holds its records in folio order, so the first rows are the
    // list's own first rows.
    const store::ResultIndex first = store::ResultIndex::readFirst(kSample, *plan, 5);
    ASSERT_EQ(first.initiatives(), std::min<std::size_t>(5, walked.codes.size()));
    const auto firstRows = reader.read(first, 0, 5);
    for (std::size_t r = 0; r < firstRows.size(); ++r)
      EXPECT_EQ(firstRows[r].codigo, walked.codes[r]);
  }
}

// A broad search reads its records from the broad search's view; the list reads the same.
TEST(ResultList, ABroadSearchListsWhatItFinds) {
  requireSample();
  store::SearchCriteria c;
  c.palabra = "reeleccion";
  c.amplia = true;
  const auto plan = std::make_shared<const store::SearchPlan>(c);
  EXPECT_NE(plan->source(), "iniciativas");
  const Grouped walked = walkSearch(plan->sql());
  ASSERT_GT(walked.codes.size(), 10u);
  const store::ResultIndex index = store::ResultIndex::read(kSample, *plan);
  const auto rows = store::ResultReader(kSample, plan).read(index, 0, index.initiatives());
  ASSERT_EQ(rows.size(), walked.codes.size());
  for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(rows[r].codigo, walked.codes[r]);
  EXPECT_EQ(store::countSearchResults(kSample, *plan).initiatives,
            static_cast<long long>(walked.codes.size()));
}

// Folios that the list cannot order by itself (shared by two initiatives, stored as text)
// leave the order to the database; Null folios come first, as the database orders them.
TEST(ResultList, AnyFoliosGiveTheSearchesOrder) {
  testing_support::TempFolder folder;
  std::string columns = "folio";
  for (const char* column : store::kInitiativeColumns)
    if (std::string(column) != "folio")
      columns += std::string(", ") + column + " TEXT COLLATE NOCASE";
  const std::string records[] = {"(2, 'B-LX', 'Z')",   "(1, 'A-LX', 'M')", "(2, 'C-LX', 'A')",
                                 "(1, 'A-LX', 'B')",   "(3, 'D-LX', 'X')", "(NULL, 'E-LX', 'Y')",
                                 "(0.5, 'F-LX', 'Q')", "(3, 'D-LX', 'A')", "('7', 'G-LX', 'A')"};
  const struct {
    const char* name;
    std::vector<std::size_t> kept;
  } cases[] = {{"números", {0, 1, 3, 4, 5, 6, 7}},
               {"compartido", {0, 1, 2, 3, 4, 5, 6, 7}},
               {"texto", {0, 1, 8}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string sql = "CREATE TABLE iniciativas (" + columns +
                      "); INSERT INTO iniciativas (folio, codigo, tema_general) VALUES ";
    for (std::size_t k = 0; k < c.kept.size(); ++k) sql += (k ? ", " : "") + records[c.kept[k]];
    const std::string db = folder.file(std::string(c.name) + ".mdb");
    testing_support::writeSqlDatabase(db, sql);
    const auto plan = std::make_shared<const store::SearchPlan>(store::SearchCriteria{});
    const Grouped walked = walkSearch(plan->sql(), db);
    const store::ResultIndex index = store::ResultIndex::read(db, *plan);
    const auto rows = store::ResultReader(db, plan).read(index, 0, 100);
    ASSERT_EQ(rows.size(), walked.codes.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
      EXPECT_EQ(rows[r].codigo, walked.codes[r]);
      EXPECT_EQ(rows[r].records, walked.records[r]);
      EXPECT_EQ(rows[r].folio, walked.firstFolios[r]);
    }
  }
}

// A record's number is read as the integer it is. A column called rowid hides the row's own:
// holding a text, even one of digits, it gives no record number, and the list says so.
TEST(ResultList, ARecordNumberThatIsNotAnIntegerIsRefused) {
  testing_support::TempFolder folder;
  std::string columns = "rowid";
  for (const char* column : store::kInitiativeColumns) columns += std::string(", ") + column;
  const std::string db = folder.file("db.mdb");
  testing_support::writeSqlDatabase(
      db, "CREATE TABLE iniciativas (" + columns +
              "); INSERT INTO iniciativas (rowid, codigo) VALUES ('7', 'A-LX');");
  try {
    store::ResultIndex::read(db, store::SearchPlan(store::SearchCriteria{}));
    FAIL() << "a text record number must be refused";
  } catch (const database::DatabaseError& error) {
    EXPECT_STREQ(error.what(), "La base de datos no devolvió un número de registro válido.");
  }
}

TEST(ResultList, SortedByDateTheRowsFollowTheirEarliestRecord) {
  requireSample();
  const auto plan = std::make_shared<const store::SearchPlan>(store::SearchCriteria{});
  const store::ResultIndex index =
      store::ResultIndex::read(kSample, *plan, store::ListOrder{store::ResultColumn::Fecha, true});
  store::ResultReader reader(kSample, plan);
  const auto rows = reader.read(index, 0, index.initiatives());
  ASSERT_EQ(rows.size(), 789u);
  const auto key = [](const std::string& date) {  // d/mm/yyyy -> yyyymmdd
    const auto first = date.find('/'), second = date.rfind('/');
    return std::stoi(date.substr(second + 1)) * 10000 + std::stoi(date.substr(first + 1, 2)) * 100 +
           std::stoi(date.substr(0, first));
  };
  for (std::size_t r = 1; r < rows.size(); ++r)
    EXPECT_GE(key(rows[r - 1].fecha), key(rows[r].fecha)) << r;
  EXPECT_EQ(store::presentationDate("5", "3", "2010"), "5/03/2010");
  EXPECT_EQ(store::presentationDate("5", "", "2010"), "");
}

namespace {

// What countQuery finds, read directly: never a number kept beside the lists.
store::SearchCount countedByQuery(const store::SearchPlan& plan) {
  store::StoreOperation operation(kSample);
  database::Recordset& result = operation.query(store::countQuery(plan));
  return {result.getInt64(0), result.getInt64(1)};
}

// What the search finds, counted by reading every record it keeps.
store::SearchCount countedInTheTable(const store::SearchPlan& plan) {
  store::StoreOperation operation(kSample);
  database::Recordset& result =
      operation.query(std::string("SELECT count_distinct(") + store::kInitiativeKey +
                      "), count(*) FROM " + plan.source() + plan.filter());
  return {result.getInt64(0), result.getInt64(1)};
}

}  // namespace

// A question's words with years and statuses named among them are counted from the index alone,
// and find what reading the records finds.
TEST(SearchCount, WordsWithYearsAndStatusesAreCountedFromTheIndex) {
  requireSample();
  store::prepareBroadSearch(kSample);
  const store::QuestionVocabulary vocabulary = store::readQuestionVocabulary(kSample);
  for (const char* typed :
       {"candidaturas independientes 2007", "reeleccion retiradas", "cuotas de genero aprobadas",
        "topes de gastos 2005-2007", "coaliciones 2007 aprobadas",
        "financiamiento fiscalizacion 1990", "financiamiento fiscalizacion coaliciones voto 2008",
        "-reeleccion 2007 desechadas"}) {
    store::SearchCriteria criteria;
    criteria.palabra = typed;
    criteria.amplia = true;
    const store::SearchPlan plan(criteria, store::SearchOrder::Usual, &vocabulary);
    ASSERT_FALSE(plan.understood().criteria.empty()) << typed;
    EXPECT_NE(plan.keywordOnlyCount(), "") << typed;  // told by the index
    store::SearchCount counted = store::countSearchResults(kSample, plan);
    counted.almostAll = false;
    EXPECT_EQ(counted, countedInTheTable(plan)) << typed;
  }
}

// Each entry's numbers are what the count finds with that entry chosen, the other criteria
// kept: for every entry of every list. Without criteria the numbers are kept, and a search by
// one entry is told by them.
TEST(EntryCounts, EveryEntryCountsWhatTheSearchWithItFinds) {
  requireSample();
  using C = store::SearchCriteria;
  const store::CriteriaLists lists = store::fillCriteriaLists(kSample);
  C broad = criteria({{&C::temaGeneral, "Partidos políticos"}, {&C::palabra, "registros"}});
  broad.amplia = true;
  for (const C& c : {C{}, criteria({{&C::temaGeneral, "Procesos electorales"}}),
                     criteria({{&C::temaGeneral, "Partidos políticos"},
                               {&C::partido, "PRI"},
                               {&C::palabra, "registro"},
                               {&C::legislatura, "LIX"}}),
                     criteria({{&C::temaGeneral, "Candidaturas"},
                               {&C::temaEspecifico, "escrito a mano"},
                               {&C::desde, "1/01/2003"}}),
                     broad}) {
    const store::ListEntries entries{lists, store::fillSpecificTopics(kSample, c.temaGeneral)};
    ASSERT_GT(entries.temasEspecificos.size(), c.temaGeneral == C{}.temaGeneral ? 0u : 1u);
    const store::EntryCounts counts = store::countEntries(kSample, store::SearchPlan(c), entries);
    // Read again: from the kept numbers when there are no criteria.
    EXPECT_EQ(store::countEntries(kSample, store::SearchPlan(c), entries), counts);
    const std::pair<const std::vector<std::string>*, std::string C::*> listFields[] = {
        {&entries.lists.legislaturas, &C::legislatura},
        {&entries.lists.temasGenerales, &C::temaGeneral},
        {&entries.temasEspecificos, &C::temaEspecifico},
        {&entries.lists.instancias, &C::instancia},
        {&entries.lists.partidos, &C::partido},
        {&entries.lists.legislaciones, &C::legislacion}};
    const std::vector<long long>* numbers[] = {&counts.legislaturas,     &counts.temasGenerales,
                                               &counts.temasEspecificos, &counts.instancias,
                                               &counts.partidos,         &counts.legislaciones};
    long long nonZero = 0;
    std::size_t key = 0;
    for (int l = 0; l < 6; ++l) {
      const auto& [values, field] = listFields[l];
      ASSERT_EQ(numbers[l]->size(), values->size());
      for (std::size_t e = 0; e < values->size(); ++e, ++key) {
        C chosen = c;
        chosen.*field = (*values)[e];
        const store::SearchCount expected = countedByQuery(store::SearchPlan(chosen));
        EXPECT_EQ((*numbers[l])[e], expected.initiatives)
            << "lista " << l << " entrada «" << (*values)[e] << "»";
        ASSERT_LT(key, counts.records.size());
        EXPECT_EQ(counts.records[key], expected.records)
            << "lista " << l << " entrada «" << (*values)[e] << "»";
        EXPECT_EQ(store::countSearchResults(kSample, store::SearchPlan(chosen)), expected)
            << "lista " << l << " entrada «" << (*values)[e] << "»";
        nonZero += expected.initiatives > 0;
      }
    }
    EXPECT_EQ(key, counts.records.size());
    EXPECT_GT(nonZero, 3);  // not a table of zeros
  }
  // Dates that stop a search give no numbers.
  EXPECT_EQ(store::countEntries(kSample, store::SearchPlan(criteria({{&C::desde, "31/02/2010"}})),
                                {lists, {"x"}}),
            store::EntryCounts{});
}

// The count by one entry reads the numbers kept without criteria whatever specific topics they
// were kept with (the window keeps none until a general topic is chosen), instead of counting
// every entry again and keeping them in a shape of its own, which the window would count again.
TEST(EntryCounts, TheCountByOneEntryReadsTheNumbersKeptWithAnySpecificTopics) {
  requireSample();
  using C = store::SearchCriteria;
  testing_support::TempFolder cache;
  const char* before = std::getenv("XDG_CACHE_HOME");
  const std::string earlier = before ? before : "";
  setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
  const auto keptNumbers = [&] {
    std::map<std::string, std::string> kept;
    for (const auto& file : std::filesystem::directory_iterator(cache.file("propuestario")))
      if (file.path().filename().string().rfind("entradas-", 0) == 0) {
        std::ifstream in(file.path(), std::ios::binary);
        kept[file.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
      }
    return kept;
  };
  const store::CriteriaLists lists = store::fillCriteriaLists(kSample);
  for (const auto& specificTopics :
       {std::vector<std::string>{}, store::fillSpecificTopics(kSample, C{}.temaGeneral)}) {
    for (const auto& [name, content] : keptNumbers())
      std::filesystem::remove(cache.file("propuestario/" + name));
    store::countEntries(kSample, store::SearchPlan(C{}), {lists, specificTopics});
    const auto written = keptNumbers();
    ASSERT_EQ(written.size(), 1u);
    // Told from the kept numbers: a query would be stopped by the watch.
    struct StopsEveryQuery : database::QueryWatch {
      bool queryCancelled() override { return true; }
    } stopsEveryQuery;
    for (const char* party : {"PRI", "PT"}) {
      const store::SearchPlan plan(criteria({{&C::partido, party}}));
      EXPECT_EQ(store::countSearchResults(kSample, plan, &stopsEveryQuery), countedByQuery(plan))
          << party;
    }
    EXPECT_EQ(keptNumbers(), written) << specificTopics.size() << " temas específicos";
  }
  if (before)
    setenv("XDG_CACHE_HOME", earlier.c_str(), 1);
  else
    unsetenv("XDG_CACHE_HOME");
}

// The pane's initiative: every field of its records, lists told once without «No aplica», the
// words of a broad keyword marked in the title and the synopsis.
TEST(ResultList, AnInitiativesDetailHoldsEveryFieldOfItsRecords) {
  testing_support::TempFolder folder;
  const std::string db = folder.file("detalle.sqlite");
  const std::map<std::string, std::string> shared = {
      {"codigo", "7-LX "},
      {"legislatura", "LX"},
      {"titulo_iniciativa", "Que reforma el COFIPE, en materia de reelección."},
      {"contenido_tematico", "Permite la reelección consecutiva de legisladores."},
      {"presentada_por", "Diputado"},
      {"nombre_presento", "Ana Pérez"},
      {"legislatura_estatal", "No aplica"},
      {"dia_presento", "5"},
      {"mes_presento", "3"},
      {"anio_presento", "2008"},
      {"status", "Pendiente en comisiones"},
      {"comision_asignada", "Gobernación"},
      {"observaciones", "Turnada a comisiones unidas."},
      {"normatividad_modificar", "Constitución"}};
  auto first = shared, second = shared;
  first.insert({{"folio", "20"},
                {"tema_general", "Reelección"},
                {"tema_especifico", ""},
                {"partido_1", "PAN"},
                {"partido_2", "No aplica"},
                {"ley_secundaria_modificar1", "COFIPE"}});
  second.insert({{"folio", "21"},
                 {"tema_general", "Sistema electoral"},
                 {"tema_especifico", "Distritación"},
                 {"partido_1", "PRI"},
                 {"partido_2", "PAN"},
                 {"ley_secundaria_modificar1", "No aplica"}});
  testing_support::writeInitiativesDatabase(
      db, {first,
           second,
           {{"folio", "1"}, {"codigo", "1-LX"}, {"titulo_iniciativa", "Otra, sin reelección"}}});
  store::SearchCriteria criteria;
  criteria.palabra = "reeleccion";
  criteria.amplia = true;
  const auto plan = std::make_shared<const store::SearchPlan>(criteria);
  const store::ResultIndex index = store::ResultIndex::read(db, *plan);
  store::ResultReader reader(db, plan);
  std::size_t row = 0;
  while (row < index.initiatives() && reader.read(index, row, 1).front().codigo != "7-LX") ++row;
  ASSERT_LT(row, index.initiatives());
  const store::InitiativeDetail detail = reader.readDetail(index, row);
  EXPECT_EQ(detail.records, 2);
  EXPECT_EQ(detail.folio, "20");
  EXPECT_EQ(detail.codigo, "7-LX");
  EXPECT_EQ(detail.legislatura, "LX");
  EXPECT_EQ(detail.titulo, "Que reforma el COFIPE, en materia de «reelección».");
  EXPECT_EQ(detail.sintesis, "Permite la «reelección» consecutiva de legisladores.");
  EXPECT_EQ(detail.temas,
            (std::vector<std::string>{"Reelección", "Sistema electoral: Distritación"}));
  EXPECT_EQ(detail.leyes, (std::vector<std::string>{"Constitución", "COFIPE"}));
  EXPECT_EQ(detail.partidos, (std::vector<std::string>{"PAN", "PRI"}));
  EXPECT_EQ(detail.presentadaPor, "Diputado");
  EXPECT_EQ(detail.nombre, "Ana Pérez");
  EXPECT_EQ(detail.legislaturaEstatal, "No aplica");
  EXPECT_EQ(detail.fecha, "5/03/2008");
  EXPECT_EQ(detail.estado, "Pendiente en comisiones");
  EXPECT_EQ(detail.comision, "Gobernación");
  EXPECT_EQ(detail.observaciones, "Turnada a comisiones unidas.");
}

// The whole table's count is kept for the file in the state it was counted in: asked again it is
// the same, and once the file changes it is counted afresh, never the old number.
TEST(SearchCount, TheWholeTablesCountIsKeptOnlyForTheFileAsItWas) {
  testing_support::TempFolder folder;
  const char* kept = std::getenv("XDG_CACHE_HOME");
  const std::string keptCache = kept ? kept : "";
  setenv("XDG_CACHE_HOME", folder.file("cache").c_str(), 1);
  const std::string db = folder.file("base.sqlite");
  testing_support::writeInitiativesDatabase(
      db, {{{"folio", "1"}, {"codigo", "1-LX"}}, {{"folio", "2"}, {"codigo", "1-LX"}}});
  const timespec hourAgo{::time(nullptr) - 3600, 0};
  const timespec times[2] = {hourAgo, hourAgo};
  ::utimensat(AT_FDCWD, db.c_str(), times, 0);
  const store::SearchPlan everything{store::SearchCriteria{}};
  EXPECT_EQ(store::countSearchResults(db, everything).records, 2);
  bool keptFile = false;
  for (const auto& entry : std::filesystem::directory_iterator(folder.file("cache/propuestario")))
    keptFile = keptFile || entry.path().filename().string().starts_with("cuenta-");
  EXPECT_TRUE(keptFile);
  EXPECT_EQ(store::countSearchResults(db, everything).initiatives, 1);
  testing_support::writeSqlDatabase(
      db, "INSERT INTO iniciativas (folio, codigo) VALUES ('3', '2-LX');");
  const store::SearchCount changed = store::countSearchResults(db, everything);
  EXPECT_EQ(changed.records, 3);
  EXPECT_EQ(changed.initiatives, 2);
  if (kept)
    setenv("XDG_CACHE_HOME", keptCache.c_str(), 1);
  else
    unsetenv("XDG_CACHE_HOME");
}
