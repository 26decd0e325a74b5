#pragma once
// How many initiatives and records a search finds, before anything is written.
#include <optional>
#include <string>

#include "database/query_watch.h"

namespace store {

// An initiative is the group of records that share a code (`codigo`, blanks trimmed as the
// workbook writes it): one record per topic of the initiative.
struct SearchCount {
  long long initiatives = 0;
  long long records = 0;
  friend bool operator==(const SearchCount&, const SearchCount&) = default;
};

// The expression that names a record's initiative in the queries of the store: the code as
// stored, byte for byte (the table's columns compare without regard to case, a code does not).
inline constexpr const char* kInitiativeKey = "trim(ifnull(codigo, '')) COLLATE BINARY";

// The filter of a search's SELECT as the query builder writes it: its WHERE clause, with the
// blank before it, or "" when the search has no criterion. Nothing when the text is not of the
// builder's form ("SELECT * FROM iniciativas" + filter + the records' ORDER BY).
std::optional<std::string> searchFilter(const std::string& searchSql);

// The same for a search of that form over any source (the table, or the broad search's view
// of it): the source's name and the filter.
struct SearchRecords {
  std::string source;
  std::string filter;
};
std::optional<SearchRecords> searchRecords(const std::string& searchSql);

// What `searchSql` (a search's complete SELECT) finds in `dbPath`. The count runs the search's
// own source and filter without its ORDER BY, so that nothing is sorted only to be counted; a
// text of another form is counted whole. Blocks until the count is known: the window calls it off its
// user-interface thread; `watch` may cancel it. Throws database::DatabaseError (and
// database::QueryCancelled) with a Spanish message.
SearchCount countSearchResults(const std::string& dbPath, const std::string& searchSql,
                               database::QueryWatch* watch = nullptr);

}  // namespace store
