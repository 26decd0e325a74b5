#include <gtest/gtest.h>

#include "platform/database.h"
#include "store/choice_lists.h"
#include "store/sentinels.h"
#include "support/temp_database.h"

using testing_support::Record;
using testing_support::TempFolder;
using Entries = std::vector<std::string>;

namespace {

Record initiative(std::string codigo, std::string general, std::string specific) {
  return {{"codigo", codigo}, {"tema_general", general}, {"tema_especifico", specific},
          {"presentada_por", "Diputado"}, {"partido_1", "No aplica"}, {"partido_2", ""},
          {"normatividad_modificar", "No aplica"}};
}

}  // namespace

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
  std::sort(legislatures.begin() + 1, legislatures.end());
  EXPECT_EQ(legislatures, (Entries{store::kAllLegislatures, "LX", "LXI"}));

  ASSERT_EQ(lists.temasGenerales.size(), 3u);
  EXPECT_EQ(lists.temasGenerales[0], store::kAllGeneralTopics);
  EXPECT_EQ(lists.temasGenerales[1], "Tema A");
  EXPECT_TRUE(lists.temasGenerales[2] == "Tema B" || lists.temasGenerales[2] == "tema b");

  Entries parties = lists.partidos;
  std::sort(parties.begin() + 1, parties.end());
  EXPECT_EQ(parties, (Entries{store::kAllParties, "PAN", "Solo en cuatro"}));

  Entries bodies = lists.instancias;
  std::sort(bodies.begin() + 1, bodies.end());
  EXPECT_EQ(bodies, (Entries{store::kAllBodies, "", "Diputado"}));

  Entries laws = lists.legislaciones;
  std::sort(laws.begin() + 1, laws.end());
  EXPECT_EQ(laws, (Entries{store::kAllLaws, "Código Penal Federal", "Decreto"}));
}

TEST(ChoiceLists, SpecificTopicsOfOneGeneralTopic) {
  TempFolder folder;
  testing_support::writeInitiativesDatabase(
      folder.file("db.mdb"),
      {initiative("1-LX", "Tema B", "Sub 1"), initiative("2-LX", "TEMA B", "Sub 2"),
       initiative("3-LX", "Tema A", ""), initiative("4-LX", "L'opinión", "Con comilla")});
  const std::string db = folder.file("db.mdb");
  Entries specific = store::fillSpecificTopics(db, "tema b");
  std::sort(specific.begin() + 1, specific.end());
  EXPECT_EQ(specific, (Entries{store::kAllSpecificTopics, "Sub 1", "Sub 2"}));
  EXPECT_EQ(store::fillSpecificTopics(db, "Tema A"), (Entries{store::kAllSpecificTopics}));
  EXPECT_EQ(store::fillSpecificTopics(db, "L'opinión"), (Entries{store::kAllSpecificTopics, "Con comilla"}));
  // The empty topic runs no query at all: even a missing database is not touched.
  EXPECT_TRUE(store::fillSpecificTopics(folder.file("missing.mdb"), "").empty());
  EXPECT_EQ(store::specificTopicsQuery("X"),
            "SELECT DISTINCT tema_especifico as subtema FROM iniciativas WHERE tema_especifico <> '' AND tema_general='X'");
}

TEST(ChoiceLists, WrongDatabasesGiveMessagesNamingTheProblem) {
  TempFolder folder;
  testing_support::writeSqlDatabase(folder.file("other.mdb"), "CREATE TABLE clientes (a TEXT)");
  testing_support::writeSqlDatabase(folder.file("short.mdb"), "CREATE TABLE iniciativas (folio TEXT, codigo TEXT)");
  auto messageFor = [](const std::string& path) {
    try {
      store::fillCriteriaLists(path);
    } catch (const platform::DatabaseError& error) {
      return std::string(error.what());
    }
    return std::string();
  };
  EXPECT_NE(messageFor(folder.file("other.mdb")).find("no contiene la tabla «iniciativas»"), std::string::npos);
  const std::string shortMessage = messageFor(folder.file("short.mdb"));
  EXPECT_NE(shortMessage.find("le faltan columnas"), std::string::npos);
  EXPECT_NE(shortMessage.find("fecha2"), std::string::npos);
  EXPECT_EQ(shortMessage.find("codigo,"), std::string::npos);
}
