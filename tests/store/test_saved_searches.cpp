// Searches kept under a name and the recent ones, in the user's configuration folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "store/saved_searches.h"
#include "support/temp_database.h"

namespace {

// The configuration folder of the test's own, for as long as it lives.
class OwnConfigFolder {
 public:
  OwnConfigFolder() {
    if (const char* kept = std::getenv("XDG_CONFIG_HOME")) kept_ = kept;
    setenv("XDG_CONFIG_HOME", folder_.path().c_str(), 1);
  }
  ~OwnConfigFolder() {
    if (kept_)
      setenv("XDG_CONFIG_HOME", kept_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }

 private:
  testing_support::TempFolder folder_;
  std::optional<std::string> kept_;
};

}  // namespace

// Every criterion comes back as it was saved, odd texts too; the file says only what restricts.
TEST(SavedSearches, ASearchComesBackAsItWasSaved) {
  OwnConfigFolder config;
  store::SearchCriteria criteria;
  criteria.legislatura = "LX";
  criteria.temaGeneral = "Reelección";
  criteria.temaEspecifico = "Reelección de legisladores";
  criteria.partido = "PRD";
  criteria.legislacion = "COFIPE = ley";
  criteria.palabra = "\"voto\" -exterior 'x' %";
  criteria.legislador = "Peña\nNieto";
  criteria.desde = "1/01/2005";
  criteria.amplia = true;
  store::saveSearch("Reelección del PRD", criteria);
  const auto read = store::savedSearch("Reelección del PRD");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->legislatura, "LX");
  EXPECT_EQ(read->temaEspecifico, "Reelección de legisladores");
  EXPECT_EQ(read->legislacion, "COFIPE = ley");
  EXPECT_EQ(read->palabra, "\"voto\" -exterior 'x' %");
  EXPECT_EQ(read->legislador, "Peña Nieto");  // one line each
  EXPECT_EQ(read->instancia, store::kAllBodies);
  EXPECT_EQ(read->hasta, "");
  EXPECT_TRUE(read->amplia);
  std::ifstream file(store::savedSearchesFolder() + "/Reelección del PRD.busqueda");
  std::string text((std::istreambuf_iterator<char>(file)), {});
  EXPECT_NE(text.find("partido = PRD\n"), std::string::npos);
  EXPECT_EQ(text.find("instancia"), std::string::npos);

  EXPECT_EQ(store::savedSearchNames(), std::vector<std::string>{"Reelección del PRD"});
  EXPECT_TRUE(store::renameSavedSearch("Reelección del PRD", "PRD"));
  EXPECT_FALSE(store::renameSavedSearch("no hay tal", "otra"));
  store::saveSearch("Otra", {});
  EXPECT_FALSE(store::renameSavedSearch("PRD", "Otra"));  // taken
  EXPECT_EQ(store::savedSearchNames(), (std::vector<std::string>{"Otra", "PRD"}));
  EXPECT_TRUE(store::deleteSavedSearch("Otra"));
  EXPECT_EQ(store::savedSearchNames(), std::vector<std::string>{"PRD"});
  // A name is a file's own name, never a path.
  for (const char* name : {"", "  ", "../fuera", "a/b", ".oculta"})
    EXPECT_THROW(store::saveSearch(name, criteria), std::invalid_argument) << name;
  EXPECT_FALSE(store::savedSearch("../fuera"));
}

// The last ten searches, the latest first; one made again moves to the front.
TEST(SavedSearches, RecentSearchesKeepTheLastTen) {
  OwnConfigFolder config;
  EXPECT_TRUE(store::recentSearches().empty());
  for (int k = 0; k < 12; ++k) {
    store::SearchCriteria made;
    made.palabra = "palabra " + std::to_string(k);
    store::rememberRecentSearch(made);
  }
  store::SearchCriteria again;
  again.palabra = "palabra 5";
  store::rememberRecentSearch(again);
  const auto recent = store::recentSearches();
  ASSERT_EQ(recent.size(), store::kRecentSearches);
  EXPECT_EQ(recent[0].palabra, "palabra 5");
  EXPECT_EQ(recent[1].palabra, "palabra 11");
  EXPECT_EQ(recent[9].palabra, "palabra 2");
}
