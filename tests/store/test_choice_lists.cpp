/*
 * Tests the choice lists offered as search criteria, each of which begins with its "all" sentinel
 * and is followed by the distinct values found in an initiatives database. fillCriteriaLists
 * gathers every list in one pass, and the later tests compare its output with listsByTheirQueries,
 * which runs each list's own query separately. fillSpecificTopics and the errors for a database
 * without the table or its columns are checked too. Every test writes a temporary database through
 * the testing_support helpers and then reads it back.
 */
#include <gtest/gtest.h>

#include "database/database.h"
#include "store/choice_lists.h"
#include "store/sentinels.h"
#include "store/store.h"
#include "support/temp_database.h"

using testing_support::Record;
using testing_support::TempFolder;
using Entries = std::vector<std::string>;

namespace {

// Builds a record whose party and law fields hold "No aplica" or an empty string, and the first
// test expects neither value in those lists, so a test adds a party or law only by overwriting a
// field.
Record initiative(std::string codigo, std::string general, std::string specific) {
  return {{"codigo", codigo},
          {"tema_general", general},
          {"tema_especifico", specific},
          {"presentada_por", "Diputado"},
          {"partido_1", "No aplica"},
          {"partido_2", ""},
          {"normatividad_modificar", "No aplica"}};
}

}  // namespace

// Codes "443-LX" and "447-LX" both give LX and "778-LXI" gives LXI, so the legislatures are the
// sentinel plus two entries.
TEST(ChoiceLists, SentinelsFirstEntriesFromTheData) {
  TempFolder folder;
  auto a = initiative("443-LX", "Tema B", "Sub 1");
  a["partido_1"] = "PAN";
  a["ley_secundaria_modificar3"] = "Código Penal Federal";
  auto b = initiative("447-LX", "tema b", "Sub 2");  // same topic in other letter case
  b["partido_4"] = "Solo en cuatro";
  b["presentada_por"] = "";
  auto c = initiative("778-LXI", "Tema A", "");
  c["normatividad_modificar"] = "Decreto";
  c["partido_2"] = "PAN";
  testing_support::writeInitiativesDatabase(folder.file("db.mdb"), {a, b, c});

  const store::CriteriaLists lists = store::fillCriteriaLists(folder.file("db.mdb"));
  Entries legislatures = lists.legislaturas;
  ASSERT_EQ(legislatures.size(), 3u);
  EXPECT_EQ(legislatures[0], store::kAllLegislatures);
  // The order after the sentinel is not fixed, so only the entries behind it are sorted before
  // comparing.
  std::sort(legislatures.begin() + 1, legislatures.end());
  EXPECT_EQ(legislatures, (Entries{store::kAllLegislatures, "LX", "LXI"}));

  ASSERT_EQ(lists.temasGenerales.size(), 3u);
  EXPECT_EQ(lists.temasGenerales[0], store::kAllGeneralTopics);
  EXPECT_EQ(lists.temasGenerales[1], "Tema A");
  // "Tema B" and "tema b" count as one topic, and either spelling may be the one kept.
  EXPECT_TRUE(lists.temasGenerales[2] == "Tema B" || lists.temasGenerales[2] == "tema b");

  Entries parties = lists.partidos;
  std::sort(parties.begin() + 1, parties.end());
  // PAN comes from partido_1 of one record and partido_2 of another yet appears once, and
  // partido_4 is read as well.
  EXPECT_EQ(parties, (Entries{store::kAllParties, "PAN", "Solo en cuatro"}));

  Entries bodies = lists.instancias;
  std::sort(bodies.begin() + 1, bodies.end());
  // An empty presentada_por stays as an entry, unlike the empty partido_2 of every record.
  EXPECT_EQ(bodies, (Entries{store::kAllBodies, "", "Diputado"}));

  Entries laws = lists.legislaciones;
  std::sort(laws.begin() + 1, laws.end());
  // The laws join normatividad_modificar with the ley_secundaria_modificar columns.
  EXPECT_EQ(laws, (Entries{store::kAllLaws, "Código Penal Federal", "Decreto"}));
}

TEST(ChoiceLists, SpecificTopicsOfOneGeneralTopic) {
  TempFolder folder;
  testing_support::writeInitiativesDatabase(
      folder.file("db.mdb"),
      {initiative("1-LX", "Tema B", "Sub 1"), initiative("2-LX", "TEMA B", "Sub 2"),
       initiative("3-LX", "Tema A", ""), initiative("4-LX", "L'opinión", "Con comilla")});
  const std::string db = folder.file("db.mdb");
  // The general topic matches regardless of case, so "tema b" finds the specific topics of both
  // "Tema B" and "TEMA B".
  Entries specific = store::fillSpecificTopics(db, "tema b");
  std::sort(specific.begin() + 1, specific.end());
  EXPECT_EQ(specific, (Entries{store::kAllSpecificTopics, "Sub 1", "Sub 2"}));
  // "Tema A" has only an empty specific topic, which is left out, so only the sentinel remains.
  EXPECT_EQ(store::fillSpecificTopics(db, "Tema A"), (Entries{store::kAllSpecificTopics}));
  // A topic holding an apostrophe must still find its row.
  EXPECT_EQ(store::fillSpecificTopics(db, "L'opinión"),
            (Entries{store::kAllSpecificTopics, "Con comilla"}));
  // The empty topic runs no query at all: even a missing database is not touched.
  EXPECT_TRUE(store::fillSpecificTopics(folder.file("missing.mdb"), "").empty());
  EXPECT_EQ(store::specificTopicsQuery("X"),
            "SELECT DISTINCT tema_especifico as subtema FROM iniciativas WHERE tema_especifico <> "
            "'' AND tema_general='X'");
}

// other.mdb lacks the table, while short.mdb has the table but only two of its columns.
TEST(ChoiceLists, WrongDatabasesGiveMessagesNamingTheProblem) {
  TempFolder folder;
  testing_support::writeSqlDatabase(folder.file("other.mdb"), "CREATE TABLE clientes (a TEXT)");
  testing_support::writeSqlDatabase(folder.file("short.mdb"),
                                    "CREATE TABLE iniciativas (folio TEXT, codigo TEXT)");
  // Gives an empty message when nothing is thrown, so the find checks below then fail.
  auto messageFor = [](const std::string& path) {
    try {
      store::fillCriteriaLists(path);
    } catch (const database::DatabaseError& error) {
      return std::string(error.what());
    }
    return std::string();
  };
  EXPECT_NE(messageFor(folder.file("other.mdb")).find("no contiene la tabla «iniciativas»"),
            std::string::npos);
  const std::string shortMessage = messageFor(folder.file("short.mdb"));
  EXPECT_NE(shortMessage.find("le faltan columnas"), std::string::npos);
  EXPECT_NE(shortMessage.find("fecha2"), std::string::npos);
  // The message names the missing columns such as fecha2 but not codigo, which the table has.
  EXPECT_EQ(shortMessage.find("codigo,"), std::string::npos);
}

namespace {

// The lists exactly as their queries return them, read one query at a time.
store::CriteriaLists listsByTheirQueries(const std::string& path) {
  database::Connection connection;
  connection.open(path);
  // Puts the sentinel first and then the named column in the exact order and spelling the query
  // returns.
  auto list = [&](const char* sql, const char* sentinel, const char* name) {
    Entries entries{sentinel};
    for (const auto& value : testing_support::column(connection, sql, name))
      entries.push_back(value);
    return entries;
  };
  return {list(store::kLegislaturesQuery, store::kAllLegislatures, "legislatura"),
          list(store::kGeneralTopicsQuery, store::kAllGeneralTopics, "tema_general"),
          list(store::kPartiesQuery, store::kAllParties, "partido_1"),
          list(store::kBodiesQuery, store::kAllBodies, "presentada_por"),
          list(store::kLawsQuery, store::kAllLaws, "normatividad_modificar")};
}

}  // namespace

// The lists are gathered in one pass, not by their queries: they must still hold what the
// queries return, spelling and order included, on data full of values that compare equal.
TEST(ChoiceLists, OnePassGivesWhatTheQueriesGive) {
  // The pools mix text that differs only in case or accents with NULL, integers, reals, blobs and
  // empty text, so values that compare equal in different ways meet.
  const std::vector<std::string> codes = {
      "'1-LX'", "'2-lx'", "'3-LXI'", "'4-LXİ'", "'5-L\tX'", "'sin guion'", "NULL",
      "77",     "-3",     "2.5",     "'8-'",    "'ñ-LX'",   "X'2D4C58'",   "'9-LVII'"};
  const std::vector<std::string> topics = {
      "'Tema A'", "'tema a'", "'TEMA A'", "'Tema Á'", "'tema á'", "'Otro'", "''",
      "NULL",     "'otro'",   "'ábaco'",  "'Abaco'",  "5",        "5.0",    "'5'"};
  const std::vector<std::string> parties = {
      "'PAN'", "'pan'", "'Pan'", "'No aplica'", "'no aplica'", "'NO APLICA'", "''",
      "NULL",  "'PRI'", "'prí'", "'Verde'",     "char(8203)",  "7",           "'  '"};
  const std::vector<std::string> laws = {"'Ley A'",  "'ley a'",   "'Ley Á'",   "'No aplica'",
                                         "''",       "'Decreto'", "'decreto'", "NULL",
                                         "'Código'", "'código'",  "X'41'",     "'LEY A'"};
  std::string sql = "CREATE TABLE iniciativas (";
  for (std::size_t c = 0; c < std::size(store::kInitiativeColumns); ++c)
    sql += std::string(c ? ", " : "") + store::kInitiativeColumns[c];
  sql += "); BEGIN;";
  // A fixed seed for this linear congruential step gives the same 3000 rows on every run, and the
  // index comes from the step's upper bits.
  std::uint32_t state = 12345;
  auto pick = [&](const std::vector<std::string>& pool) {
    state = state * 1103515245u + 12345u;
    return pool[(state >> 16) % pool.size()];
  };
  // All inserts run between BEGIN and COMMIT, so the 3000 rows are written as one transaction.
  for (int row = 0; row < 3000; ++row) {
    // tema_general and presentada_por both draw from the topic pool, and the four law values fill
    // normatividad_modificar and three ley_secundaria columns.
    sql +=
        "INSERT INTO iniciativas (codigo, tema_general, presentada_por, partido_1, partido_2, "
        "partido_3, "
        "partido_4, partido_5, normatividad_modificar, ley_secundaria_modificar1, "
        "ley_secundaria_modificar4, "
        "ley_secundaria_modificar7) VALUES (" +
        pick(codes) + ", " + pick(topics) + ", " + pick(topics);
    for (int p = 0; p < 5; ++p) sql += ", " + pick(parties);
    for (int l = 0; l < 4; ++l) sql += ", " + pick(laws);
    sql += ");";
  }
  TempFolder folder;
  testing_support::writeSqlDatabase(folder.file("db.mdb"), sql + "COMMIT;");

  const store::CriteriaLists fast = store::fillCriteriaLists(folder.file("db.mdb"));
  const store::CriteriaLists expected = listsByTheirQueries(folder.file("db.mdb"));
  EXPECT_EQ(fast.legislaturas, expected.legislaturas);
  EXPECT_EQ(fast.temasGenerales, expected.temasGenerales);
  EXPECT_EQ(fast.partidos, expected.partidos);
  EXPECT_EQ(fast.instancias, expected.instancias);
  EXPECT_EQ(fast.legislaciones, expected.legislaciones);
  // Makes sure the random data produced more than a few laws, so the comparison is not run on an
  // almost empty list.
  EXPECT_GT(expected.legislaciones.size(), 4u);
}

// Numbers that read alike as text, or that a double cannot tell apart, are still different
// values to the queries; equal ones (3 and 3.0) are the same value. A code of any number,
// infinity included, has the legislature the query gives it.
TEST(ChoiceLists, OnePassTellsNumbersApartAsTheQueriesDo) {
  // 9007199254740993 and 9007199254740992 are one apart but a double cannot tell them apart, and
  // 9007199254740993 appears twice.
  const std::vector<std::string> values = {"9007199254740993",
                                           "9007199254740992",
                                           "9007199254740992.0",
                                           "0.1 + 0.2",
                                           "0.3",
                                           "'0.3'",
                                           "3",
                                           "3.0",
                                           "-9223372036854775808",
                                           "-9.3e18",
                                           "1e300",
                                           "1e999",
                                           "-1e999",
                                           "9007199254740993"};
  std::string sql = "CREATE TABLE iniciativas (";
  for (std::size_t c = 0; c < std::size(store::kInitiativeColumns); ++c)
    sql += std::string(c ? ", " : "") + store::kInitiativeColumns[c];
  sql += ");";
  // Each value goes unquoted into five columns, so "0.1 + 0.2" is computed by the database and
  // '0.3' stays text.
  for (const std::string& value : values)
    sql +=
        "INSERT INTO iniciativas (codigo, tema_general, presentada_por, partido_1, "
        "normatividad_modificar) VALUES "
        "(" +
        value + ", " + value + ", " + value + ", " + value + ", " + value + ");";
  TempFolder folder;
  testing_support::writeSqlDatabase(folder.file("db.mdb"), sql);

  const store::CriteriaLists fast = store::fillCriteriaLists(folder.file("db.mdb"));
  const store::CriteriaLists expected = listsByTheirQueries(folder.file("db.mdb"));
  EXPECT_EQ(fast.legislaturas, expected.legislaturas);
  EXPECT_EQ(fast.temasGenerales, expected.temasGenerales);
  EXPECT_EQ(fast.instancias, expected.instancias);
  EXPECT_EQ(fast.partidos, expected.partidos);
  EXPECT_EQ(fast.legislaciones, expected.legislaciones);
  // The sentinel and every value but three that equal others: 3.0, 9007199254740992.0, the repeat.
  EXPECT_EQ(expected.partidos.size(), 1 + values.size() - 3);
}
