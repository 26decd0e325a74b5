#pragma once
// How many initiatives each entry of the six criteria lists would find, together with the
// other criteria as they stand: the numbers shown beside the entries.
#include <string>
#include <vector>

#include "database/query_watch.h"
#include "store/choice_lists.h"
#include "store/search_plan.h"

namespace store {

// The entries of the six lists as the window shows them, sentinel first; the specific topics
// of the chosen general topic (only the sentinel when there are none).
struct ListEntries {
  CriteriaLists lists;
  std::vector<std::string> temasEspecificos;
};

// One number per entry, in the entries' order. A sentinel's number is what the other criteria
// find with that list at no restriction.
struct EntryCounts {
  std::vector<long long> legislaturas, temasGenerales, temasEspecificos, instancias, partidos,
      legislaciones;
  friend bool operator==(const EntryCounts&, const EntryCounts&) = default;
};

// Counts every entry of every list in one pass over the records that the free texts and the
// dates keep. An entry counts what the search would find with that entry chosen in its list
// and the other lists as in the plan's criteria: a record matches an entry exactly as the
// search's own comparison decides. Dates that stop a search give no counts (empty vectors).
// Throws database::DatabaseError (QueryCancelled when `watch` stops it).
EntryCounts countEntries(const std::string& dbPath, const SearchPlan& plan,
                         const ListEntries& entries, database::QueryWatch* watch = nullptr);

}  // namespace store
