#pragma once
// Makes the Jet-flavoured query texts of the system runnable on SQLite without changing
// their meaning: "&" joins texts, and Right(...) is a function call, not a join keyword.
#include <string>
#include <string_view>

namespace database::jet {

// Rewrites, outside quoted literals and bracketed or quoted names:
//   &            -> ||
//   Right (      -> "Right"(   (any letter case, blanks allowed before the parenthesis)
// Everything else is copied unchanged.
std::string translateJetSql(std::string_view jetSql);

}  // namespace database::jet
