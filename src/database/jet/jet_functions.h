#pragma once
// The functions, text collation and `like` that the Jet dialect needs, installed on one
// SQLite connection. Internal to the database layer.
#include "database/jet/like_match.h"

struct sqlite3;

namespace database::jet {

// Registers Right, Mid, InStr, Len, cdate and cdate_joined (see joined_dates.h); the Spanish
// case-insensitive, accent-sensitive collation under the name NOCASE; and a `like` that folds case
// for every letter (Á matches á) while keeping accents apart. Returns an SQLite result code.
int installJetDialect(sqlite3* db);

}  // namespace database::jet
