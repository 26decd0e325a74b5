#pragma once
// The database a user chose to search instead of the one beside the program, remembered from
// one run to the next with the last few chosen.
#include <string>
#include <vector>

namespace ui {

inline constexpr std::size_t kRecentDatabases = 5;

// The database chosen last, when it is still a file; empty: the program's own.
std::string chosenDatabase();
// The databases chosen lately that are still files, the latest first, at most kRecentDatabases.
std::vector<std::string> recentDatabases();
// Remembers `path` (made absolute) as the choice, first among the recent ones; empty goes back
// to the program's own database, keeping the recent ones.
void rememberDatabase(const std::string& path);

}  // namespace ui
