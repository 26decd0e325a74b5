#pragma once
// Searches kept from one run to the next: saved under a name, each a small text file the user
// can read («clave = valor», a line per criterion that restricts), in
// $XDG_CONFIG_HOME/propuestario/busquedas (or ~/.config/propuestario/busquedas); and the last
// ten searches made, in one file beside them. The window and the command line read the same.
#include <optional>
#include <string>
#include <vector>

#include "store/search_criteria.h"

namespace store {

inline constexpr std::size_t kRecentSearches = 10;

// The text of a search's file, and the criteria it holds (lines it does not know are skipped).
std::string savedSearchText(const SearchCriteria& criteria);
SearchCriteria criteriaOfSavedText(const std::string& text);

// One line that tells a search apart in a menu: «LX · Reelección · «voto» amplia».
std::string searchLabel(const SearchCriteria& criteria);

// The folder of the saved searches (created when a search is saved).
std::string savedSearchesFolder();
// The names of the saved searches, in alphabetical order.
std::vector<std::string> savedSearchNames();
// Saves `criteria` under `name`, replacing a search of that name. Throws files::WriteError with
// a Spanish message; std::invalid_argument for a name that cannot be a file's.
void saveSearch(const std::string& name, const SearchCriteria& criteria);
// The search saved under `name`, when there is one.
std::optional<SearchCriteria> savedSearch(const std::string& name);
// False when there is no such search or the new name is taken.
bool renameSavedSearch(const std::string& name, const std::string& newName);
bool deleteSavedSearch(const std::string& name);

// The searches made lately, the latest first; a search made again moves to the front.
std::vector<SearchCriteria> recentSearches();
void rememberRecentSearch(const SearchCriteria& criteria);

}  // namespace store
