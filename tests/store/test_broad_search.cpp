#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "database/fulltext/spanish_tokenizer.h"
#include "database/query_watch.h"
#include "store/broad_search.h"
#include "store/keyword_reader.h"
#include "store/result_list.h"
#include "store/search_count.h"
#include "store/search_plan.h"
#include "store/store.h"
#include "store/synonyms.h"
#include "support/temp_database.h"
#include "text/text.h"

namespace {

using store::KeywordTerm;

TEST(KeywordReader, ReadsWhatUsersTypeAndNeverFails) {
  struct Case {
    std::string typed;
    std::vector<KeywordTerm> terms;
  };
  const std::vector<Case> cases = {
      {"voto  extranjero", {{"voto"}, {"extranjero"}}},
      {"\"voto de los\" mexicanos", {{"voto de los", true}, {"mexicanos"}}},
      {"-reforma -\"del estado\"",
       {{"reforma", false, false, true}, {"del estado", true, false, true}}},
      {"reelec* \"candida\"*", {{"reelec", false, true}, {"candida", true, true}}},
      {"\"sin cerrar", {{"\"sin"}, {"cerrar"}}},
      {"- * -* **", {{"-"}}},
      {"AND NEAR(a b) a:b ^x", {{"AND"}, {"NEAR(a"}, {"b)"}, {"a:b"}, {"^x"}}},
      {"a\xff\xfe"
       "b \xc3",
       {{"a"}, {"b"}}},
      {"a\xf5\x80\x80"
       "b \xed\xa0\x80"
       "c",
       {{"a"}, {"b"}, {"c"}}},
      {"uno\tdos\x7f"
       "tres\x01",
       {{"uno"}, {"dos"}, {"tres"}}},
      {"o'higgins 50%", {{"o'higgins"}, {"50%"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(store::readKeywords(c.typed), c.terms) << c.typed;
  EXPECT_EQ(store::readKeywords(std::string(10000, 'x') + " y").front().text.size(),
            store::kMaxTermBytes);
  std::string many;
  for (int k = 0; k < 100; ++k) many += "w" + std::to_string(k) + " ";
  EXPECT_EQ(store::readKeywords(many).size(), store::kMaxKeywordTerms);
}

TEST(FullTextQuery, QuotesEveryTermAndExpandsSynonymGroups) {
  std::istringstream lines(
      "# comentario\n"
      "IFE = Instituto Federal Electoral\r\n"
      "candidato = candidatura\n"
      "plurinominal = representación proporcional\n"
      "solo\n");
  const store::Synonyms synonyms = store::Synonyms::read(lines);
  struct Case {
    std::string typed, wanted, excluded;
  };
  const std::vector<Case> cases = {
      {"Constitución reelec*", "\"Constitución\" AND \"reelec\" *", ""},
      {"candidatos independientes", "(\"candidato\" OR \"candidatura\") AND \"independientes\"",
       ""},
      // A group's phrases are found with articles between their words («acceso a radio y
      // televisión» in «acceso a la radio y la televisión»), in any order.
      {"representacion proporcional",
       "(\"plurinominal\" OR NEAR(\"representación\" \"proporcional\" , 3))", ""},
      {"-ife voto", "\"voto\"", "(\"IFE\" OR NEAR(\"Instituto\" \"Federal\" \"Electoral\" , 4))"},
      {"\"a \"\"b\" AND : - *", "\"a \" AND \"b\" AND \"AND\"", ""},
      {"' % _", "", ""},
      {"solo", "\"solo\"", ""},
  };
  for (const Case& c : cases) {
    const store::FullTextQuery query = store::fullTextQuery(c.typed, synonyms);
    EXPECT_EQ(query.wanted, c.wanted) << c.typed;
    EXPECT_EQ(query.excluded, c.excluded) << c.typed;
  }
}

// The same records with the index and without it (a cache folder that cannot be written), and
// never fewer than the exact search.
TEST(BroadSearch, FindsTheSameWithAndWithoutTheIndex) {
  testing_support::TempFolder folder;
  const std::string db = folder.file("b.sqlite");
  testing_support::writeInitiativesDatabase(
      db, {{{"folio", "1"},
            {"codigo", "1-LX"},
            {"titulo_iniciativa", "Reforma a la Constitución"},
            {"nombre_presento", "Peña Muñoz"}},
           {{"folio", "2"},
            {"codigo", "2-LX"},
            {"contenido_tematico", "candidaturas independientes y reelección"}},
           {{"folio", "3"},
            {"codigo", "3-LX"},
            {"tema_general", "Voto de los mexicanos en el extranjero"}},
           {{"folio", "4"},
            {"codigo", "4-LX"},
            {"tema_especifico", "CONSTITUCIONES locales"},
            {"nombre_presento", "Juan Pena"}},
           {{"folio", "5"}, {"codigo", "5-LX"}, {"contenido_tematico", "elección consecutiva"}}});
  const std::vector<std::pair<std::string, long long>> keywords = {{"constitucion", 2},
                                                                   {"candidatura independiente", 1},
                                                                   {"extranjero voto", 1},
                                                                   {"\"voto de los\"", 1},
                                                                   {"reelec* -independiente", 0},
                                                                   {"reelecciones", 1},
                                                                   {"-constitucion", 3},
                                                                   {"\"", 0},
                                                                   {"'%_", 0},
                                                                   {"Constitución", 2}};
  const std::vector<std::pair<std::string, long long>> names = {
      {"pena", 2}, {"munoz pena", 1}, {"Muñoz", 1}};
  const auto countAll = [&](bool amplia) {
    std::vector<long long> counts;
    for (const auto& [keyword, expected] : keywords) {
      store::SearchCriteria criteria;
      criteria.palabra = keyword;
      criteria.amplia = amplia;
      counts.push_back(store::countSearchResults(db, store::SearchPlan(criteria)).records);
      // The ranked list reads the same records.
      const store::SearchPlan ranked(criteria, store::SearchOrder::Relevance);
      counts.push_back(static_cast<long long>(store::ResultIndex::read(db, ranked).records()));
    }
    for (const auto& [name, expected] : names) {
      store::SearchCriteria criteria;
      criteria.legislador = name;
      criteria.amplia = amplia;
      counts.push_back(store::countSearchResults(db, store::SearchPlan(criteria)).records);
    }
    return counts;
  };
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const std::string kept = cache ? cache : "";
  setenv("XDG_CACHE_HOME", "/dev/null/sin-cache", 1);
  EXPECT_FALSE(store::prepareBroadSearch(db));
  const std::vector<long long> withoutIndex = countAll(true);
  setenv("XDG_CACHE_HOME", folder.file("cache").c_str(), 1);
  EXPECT_TRUE(store::prepareBroadSearch(db));
  const std::vector<long long> withIndex = countAll(true);
  const std::vector<long long> exact = countAll(false);
  {
    // The part of a text around the words looked for, those words marked, as a results list
    // shows it.
    store::StoreOperation operation(db);
    // The cached index is attached (its tables are there), not just the texts read.
    EXPECT_EQ(
        operation.query("SELECT count(*) FROM amplia.sqlite_master WHERE name = 'amplia_claves'")
            .field(0),
        "1");
    database::Recordset& excerpt = operation.query(
        "SELECT " +
        store::excerptExpression("titulo_iniciativa",
                                 store::readBroadQuestion("constitucion -reforma")) +
        " FROM iniciativas_amplia WHERE folio = '1'");
    EXPECT_EQ(excerpt.field(0), "Reforma a la «Constitución»");
    // The whole text, every word looked for marked; a group's words only where all are held.
    const struct {
      const char *text, *query, *marked;
    } wholeTexts[] = {
        {"¿Y la reelección?", "\"reeleccion\"", "¿Y la «reelección»?"},
        {"Una alianza electoral.", "NEAR(\"alianza\" \"electoral\" , 3)",
         "Una «alianza» «electoral»."},
        {"La contienda electoral.", "NEAR(\"alianza\" \"electoral\" , 3) OR \"contienda\"",
         "La «contienda» electoral."},
    };
    for (const auto& c : wholeTexts) {
      database::Recordset& whole = operation.query(std::string("SELECT amplia_extracto('") +
                                                   c.text + "', '" + c.query + "', 0)");
      EXPECT_EQ(whole.field(0), c.marked) << c.text;
    }
  }
  if (cache)
    setenv("XDG_CACHE_HOME", kept.c_str(), 1);
  else
    unsetenv("XDG_CACHE_HOME");

  EXPECT_EQ(withIndex, withoutIndex);
  std::size_t at = 0;
  for (const auto& [keyword, expected] : keywords) {
    EXPECT_EQ(withIndex[at], expected) << keyword;
    EXPECT_EQ(withIndex[at + 1], expected) << keyword << " (relevancia)";
    EXPECT_GE(withIndex[at], exact[at]) << keyword;
    at += 2;
  }
  for (const auto& [name, expected] : names) {
    EXPECT_EQ(withIndex[at], expected) << name;
    EXPECT_GE(withIndex[at], exact[at]) << name;
    ++at;
  }
}

// A user's lines add to the groups read before them: a new group, or members added to the group
// that one of the line's members already names; a line of one new member makes no group.
TEST(Synonyms, LaterLinesAddToTheGroupsReadBefore) {
  std::istringstream program("IFE = Instituto Federal Electoral\ncoalición = alianza electoral\n");
  store::Synonyms synonyms = store::Synonyms::read(program);
  std::istringstream own("chapulín = chapulineo\nINE = ife\nsolo\nAlianzas electorales = frente\n");
  synonyms.add(own);
  const auto group = [&](const char* member) {
    const auto* found = synonyms.groupOf(database::fulltext::spanishStems(member));
    return found ? *found : std::vector<std::string>();
  };
  EXPECT_EQ(group("chapulineo"), (std::vector<std::string>{"chapulín", "chapulineo"}));
  EXPECT_EQ(group("INE"), (std::vector<std::string>{"IFE", "Instituto Federal Electoral", "INE"}));
  EXPECT_EQ(group("frente"),
            (std::vector<std::string>{"coalición", "alianza electoral", "frente"}));
  EXPECT_TRUE(group("solo").empty());
}

// The thesaurus the program ships, line by line: enough groups; every member a word or more;
// no member in two groups nor twice in one (the reader keeps a member in the first group that
// names it, so a later one would lose it unseen), which the reader's own groups confirm; and
// common words kept to their meaning unless their group says exactly what they say.
TEST(Synonyms, ProgramThesaurusIsSoundAndLeavesCommonWordsAlone) {
  const std::filesystem::path path =
      std::filesystem::path(__FILE__).parent_path() / "../../src/store" / store::kSynonymFileName;
  std::ifstream file(path);
  ASSERT_TRUE(file) << path;
  std::stringstream content;
  content << file.rdbuf();
  std::istringstream forReader(content.str());
  const store::Synonyms synonyms = store::Synonyms::read(forReader);

  std::size_t groups = 0;
  std::map<std::vector<std::string>, std::string> lineOf;  // a member's stems -> its line
  for (std::string line; std::getline(content, line);) {
    const std::string_view group = text::trimmedBlanks(line);
    if (group.empty() || group.front() == '#') continue;
    ++groups;
    std::vector<std::string> members;
    for (std::size_t from = 0; from <= group.size();) {
      const std::size_t end = std::min(group.find('=', from), group.size());
      members.push_back(text::trimBlanks(group.substr(from, end - from)));
      from = end + 1;
    }
    EXPECT_GE(members.size(), 2u) << line;
    for (const std::string& member : members) {
      const std::vector<std::string> stems = database::fulltext::spanishStems(member);
      EXPECT_FALSE(stems.empty()) << "«" << member << "» no tiene palabras: " << line;
      const auto [first, fresh] = lineOf.emplace(stems, line);
      EXPECT_TRUE(fresh) << "«" << member << "» ya está en: " << first->second;
    }
    const std::vector<std::string>* read =
        synonyms.groupOf(database::fulltext::spanishStems(members.front()));
    EXPECT_EQ(read ? *read : std::vector<std::string>(), members) << line;
  }
  EXPECT_GE(groups, 150u);

  // A common word alone is no member, or is one of the group named beside it, for the reason given.
  struct CommonWord {
    const char* word;
    const char* partner = nullptr;
    const char* reason = nullptr;
  };
  const std::vector<CommonWord> words = {
      {"de"},
      {"la"},
      {"el"},
      {"los"},
      {"y"},
      {"en"},
      {"que"},
      {"por"},
      {"para"},
      {"con"},
      {"se"},
      {"ella"},
      {"pan"},
      {"paso"},
      {"pesar"},
      {"día"},
      {"cae"},
      {"rap"},
      {"morena"},
      {"sol"},
      {"verde"},
      {"nueva"},
      {"alianza"},
      {"alternativa"},
      {"convergencia"},
      {"movimiento"},
      {"ciudadano"},
      {"trabajo"},
      {"acción"},
      {"nacional"},
      {"social"},
      {"encuentro"},
      {"tricolor"},
      {"partido"},
      {"ley"},
      {"reforma"},
      {"elección"},
      {"diputado"},
      {"senado"},
      {"seno"},
      {"banco"},
      {"campaña"},
      {"distrito"},
      {"acarrea"},
      {"fuero"},
      {"juanita"},
      {"promocional"},
      {"sufragar"},
      {"constitución"},
      {"consulta"},
      {"urna"},
      {"casilla"},
      {"estado"},
      {"federal"},
      {"congreso"},
      {"paridad"},
      {"voto", "sufragio", "el voto del elector es su sufragio"},
      {"candidato", "candidatura", "la ley registra como candidaturas a las personas que postula"},
      {"coalición", "alianza electoral",
       "la alianza de partidos para una elección es la coalición de la ley"},
      {"reelección", "elección consecutiva",
       "la Constitución llama así a la reelección inmediata desde 2014"},
  };
  for (const CommonWord& common : words) {
    const std::vector<std::string>* group =
        synonyms.groupOf(database::fulltext::spanishStems(common.word));
    if (!common.partner) {
      EXPECT_EQ(group, nullptr) << "«" << common.word
                                << "» es miembro de: " << (group ? group->front() : "");
    } else {
      EXPECT_TRUE(group && std::ranges::find(*group, std::string(common.partner)) != group->end())
          << common.word << ": " << common.reason;
    }
  }
}

// A first broad query stopped while the index is being written leaves nothing: no file in the
// cache, no table in the connection; the next query writes the index whole.
TEST(BroadSearch, AStoppedIndexLeavesNothingBehind) {
  testing_support::TempFolder folder;
  const std::string db = folder.file("b.sqlite");
  std::vector<testing_support::Record> records;
  for (int k = 0; k < 2000; ++k)  // enough rows for the watch to be asked while they are read
    records.push_back(
        {{"folio", std::to_string(k)},
         {"codigo", std::to_string(k) + "-LX"},
         {"titulo_iniciativa", k % 4 ? "Voto en el extranjero" : "Reforma a la Constitución"}});
  testing_support::writeInitiativesDatabase(db, records);
  store::SearchCriteria criteria;
  criteria.palabra = "constitucion";
  criteria.amplia = true;
  const std::string count = "SELECT count(*) FROM (" + store::SearchPlan(criteria).sql() + ")";
  struct Stopper : database::QueryWatch {
    bool stop = true;
    bool queryCancelled() override { return stop; }
  } watch;
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const std::string kept = cache ? cache : "";
  for (const std::string& where : {std::string("/dev/null/sin-cache"), folder.file("cache")}) {
    setenv("XDG_CACHE_HOME", where.c_str(), 1);
    database::Connection connection;
    connection.open(db);
    connection.setQueryWatch(&watch);
    watch.stop = true;
    database::Recordset records;
    EXPECT_THROW(records.open(count, connection), database::QueryCancelled) << where;
    std::error_code absent;
    EXPECT_TRUE(std::filesystem::is_empty(folder.file("cache/propuestario"), absent) || absent)
        << where;
    watch.stop = false;
    EXPECT_EQ(
        testing_support::column(connection,
                                "SELECT count(*) AS tablas FROM temp.sqlite_master WHERE name IN "
                                "('amplia_claves', 'amplia_nombres')",
                                "tablas"),
        std::vector<std::string>{"0"})
        << where;
    records.open(count, connection);
    EXPECT_EQ(records.field(0), "500") << where;
  }
  if (cache)
    setenv("XDG_CACHE_HOME", kept.c_str(), 1);
  else
    unsetenv("XDG_CACHE_HOME");
}

}  // namespace

// What is found is the initiative: its words may lie in different records (one per topic), an
// excluded word in any of them leaves it out, and words that say nothing here are not required.
TEST(BroadSearch, FindsInitiativesWhoseRecordsTogetherHoldTheWords) {
  testing_support::TempFolder folder;
  const std::string db = folder.file("i.sqlite");
  testing_support::writeInitiativesDatabase(
      db,
      {{{"folio", "1"}, {"codigo", "1-LX"}, {"tema_general", "Financiamiento"}},
       {{"folio", "1"}, {"codigo", "1-LX"}, {"tema_general", "Fiscalización"}},
       {{"folio", "2"}, {"codigo", "2-LX"}, {"tema_general", "Financiamiento"}},
       {{"folio", "2"}, {"codigo", "2-LX"}, {"tema_general", "Coaliciones"}},
       {{"folio", "3"}, {"codigo", "3-LX"}, {"tema_general", "Fiscalización de los partidos"}}});
  const struct {
    const char* typed;
    store::SearchCount count;
  } cases[] = {
      {"financiamiento fiscalizacion", {1, 2}},        // spread over two topics of 1-LX
      {"financiamiento -coaliciones", {1, 2}},         // the exclusion removes all of 2-LX
      {"iniciativas sobre la fiscalización", {2, 3}},  // «iniciativas», «sobre», «la» say nothing
      {"coaliciones financiamiento", {1, 2}},          // all the words: never padded
      // No initiative holds every word: those that hold all but one.
      {"\"la\" fiscalizacion", {2, 3, true}},  // quoted, a stopword is required
      {"de la", {1, 1, true}},                 // stopwords only: searched as typed
      {"coaliciones financiamiento fiscalizacion", {2, 4, true}},
      {"coaliciones zzzz yyyy", {0, 0, true}},  // one word of three is not almost all
  };
  for (const auto& c : cases) {
    store::SearchCriteria criteria;
    criteria.palabra = c.typed;
    criteria.amplia = true;
    const store::SearchCount count = store::countSearchResults(db, store::SearchPlan(criteria));
    EXPECT_EQ(count.initiatives, c.count.initiatives) << c.typed;
    EXPECT_EQ(count.records, c.count.records) << c.typed;
    EXPECT_EQ(count.almostAll, c.count.almostAll) << c.typed;
  }
}

// An initiative about the question comes before one that names it in a title repeated over
// topics of other matters; a record with an empty column does not sink its initiative.
TEST(BroadSearch, RanksTheInitiativesAboutTheQuestionFirst) {
  testing_support::TempFolder folder;
  const std::string db = folder.file("i.sqlite");
  const std::string reelection = "Que reforma el Código, en materia de reelección.";
  testing_support::writeInitiativesDatabase(
      db, {{{"folio", "1"},
            {"codigo", "1-LX"},
            {"tema_general", "Reelección"},
            {"tema_especifico", "Legisladores"},
            {"titulo_iniciativa", reelection},
            {"contenido_tematico", "Propone la reelección."}},
           {{"folio", "1"},
            {"codigo", "1-LX"},
            {"tema_general", "Sistema electoral"},
            {"tema_especifico", "Distritación"},
            {"titulo_iniciativa", reelection},
            {"contenido_tematico", "Propone la reelección."}},
           {{"folio", "2"},
            {"codigo", "2-LX"},
            {"tema_general", "Candidaturas"},
            {"tema_especifico", "Candidaturas independientes"},
            {"titulo_iniciativa", "En materia de candidaturas comunes e independientes."}},
           {{"folio", "2"},
            {"codigo", "2-LX"},
            {"tema_general", "Candidaturas"},
            {"tema_especifico", "Registro de candidatos"},
            {"titulo_iniciativa", "En materia de candidaturas comunes e independientes."}},
           {{"folio", "3"},
            {"codigo", "3-LX"},
            {"tema_general", "Reelección"},
            {"titulo_iniciativa", reelection}},
           {{"folio", "4"},
            {"codigo", "4-LX"},
            {"tema_general", "Candidaturas"},
            {"tema_especifico", "Candidaturas comunes"},
            {"titulo_iniciativa", "En materia de candidaturas."}},
           {{"folio", "4"},
            {"codigo", "4-LX"},
            {"tema_general", "Candidaturas"},
            {"tema_especifico", "Registro de candidatos"},
            {"titulo_iniciativa", "En materia de candidaturas."}}});
  testing_support::TempFolder cache;
  setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
  const struct {
    const char* typed;
    std::vector<std::string> order;
  } cases[] = {
      {"reeleccion", {"3-LX", "1-LX"}},  // 3-LX has one topic, reelection, and no specific one
      {"candidaturas comunes", {"4-LX", "2-LX"}},  // 4-LX has the topic; 2-LX, the title
  };
  for (const auto& c : cases) {
    store::SearchCriteria criteria;
    criteria.palabra = c.typed;
    criteria.amplia = true;
    const auto plan =
        std::make_shared<const store::SearchPlan>(criteria, store::SearchOrder::Relevance);
    const store::ResultIndex index = store::ResultIndex::read(db, *plan);
    store::ResultReader reader(db, plan);
    std::vector<std::string> order;
    for (const store::InitiativeRow& row : reader.read(index, 0, index.initiatives()))
      order.push_back(row.codigo);
    EXPECT_EQ(order, c.order) << c.typed;
    // Each record meets its rank through an index, never by reading all ranks again: at 230,000
    // records that was minutes.
    store::StoreOperation operation(db);
    std::string steps;
    for (database::Recordset& step = operation.query("EXPLAIN QUERY PLAN " + plan->sql());
         !step.eof(); step.moveNext())
      steps += step.field("detail") + "\n";
    EXPECT_NE(steps.find("SEARCH amplia_relevancia USING"), std::string::npos) << steps;
  }
}
