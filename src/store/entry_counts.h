#pragma once
// How many initiatives each entry of the six criteria lists would find, together with the
// other criteria as they stand: the numbers shown beside the entries.
#include <optional>
#include <string>
#include <vector>

#include "database/query_watch.h"
#include "store/choice_lists.h"
#include "store/search_count.h"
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
  // The records behind each number: the lists one after another in the order above.
  std::vector<long long> records;
  friend bool operator==(const EntryCounts&, const EntryCounts&) = default;
};

// Counts every entry of every list in one pass over the records that the free texts and the
// dates keep. An entry counts what the search would find with that entry chosen in its list
// and the other lists as in the plan's criteria: a record matches an entry exactly as the
// search's own comparison decides. Dates that stop a search give no counts (empty vectors).
// Without any criterion, the numbers are kept beside the lists for the file in its present
// state and read back from there. Throws database::DatabaseError (QueryCancelled when `watch`
// stops it).
EntryCounts countEntries(const std::string& dbPath, const SearchPlan& plan,
                         const ListEntries& entries, database::QueryWatch* watch = nullptr);

// For a search whose one criterion is one entry of a list (chosen, or named by the broad
// keyword), what it finds, told by that entry's numbers, kept beside the lists once these are
// kept; nothing for any other search, or before. Throws as countEntries does.
std::optional<SearchCount> countOfOneEntry(const std::string& dbPath, const SearchPlan& plan,
                                           database::QueryWatch* watch = nullptr);

}  // namespace store
