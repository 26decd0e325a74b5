#pragma once
// How many initiatives and records a search finds, before anything is written.
#include <string>

#include "database/query_watch.h"
#include "store/search_plan.h"

namespace store {

// An initiative is the group of records that share a code (`codigo`, blanks trimmed as the
// workbook writes it): one record per topic of the initiative.
struct SearchCount {
  long long initiatives = 0;
  long long records = 0;
  // No initiative holds every word of the broad keyword: those counted hold all but one.
  bool almostAll = false;
  friend bool operator==(const SearchCount&, const SearchCount&) = default;
};

// The expression that names a record's initiative in the queries of the store: the code as
// stored, byte for byte (the table's columns compare without regard to case, a code does not).
inline constexpr const char* kInitiativeKey = "trim(ifnull(codigo, '')) COLLATE BINARY";

// The SELECT of two numbers, initiatives and records, that counts what the search of `plan`
// finds: its source and filter without its order, or the index alone for a broad keyword alone.
std::string countQuery(const SearchPlan& plan);

// What the search of `plan` finds in `dbPath`: countQuery's numbers, or for a search without
// criteria the whole table's count kept for the file in its present state, or for a search by
// one list entry that entry's kept number (see countOfOneEntry). Blocks until the
// count is known: the window calls it off its user-interface thread; `watch` may cancel it.
// Throws database::DatabaseError (and database::QueryCancelled) with a Spanish message.
SearchCount countSearchResults(const std::string& dbPath, const SearchPlan& plan,
                               database::QueryWatch* watch = nullptr);

// Whether the search of `plan` finds the initiatives that hold all its words but one, none
// holding them all (see SearchPlan::almostAllTest). Throws as countSearchResults does.
bool findsAlmostAll(const std::string& dbPath, const SearchPlan& plan,
                    database::QueryWatch* watch = nullptr);

}  // namespace store
