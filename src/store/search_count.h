#pragma once
// How many records a search finds, before anything is written.
#include <string>

#include "database/query_watch.h"

namespace store {

// The number of records that `searchSql` (a search's complete SELECT) finds in `dbPath`. The
// database counts the rows of that very text, run as every query is, so that the count and
// the search never disagree. Blocks until the count is known: the window calls it off its
// user-interface thread; `watch` may cancel it. Throws database::DatabaseError (and
// database::QueryCancelled) with a Spanish message.
long long countSearchResults(const std::string& dbPath, const std::string& searchSql,
                             database::QueryWatch* watch = nullptr);

}  // namespace store
