#pragma once
// The table of an Access file read straight from its rows, for what can be told without the
// SQLite copy that searches read: the first opening's lists and the whole table's count.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "database/access/access_reader.h"
#include "database/query_watch.h"
#include "store/search_count.h"

namespace store {

// The table the store reads in an Access file (a split database's link followed); nothing for
// any other file, or an Access file that cannot be read (its opening then says why).
std::optional<database::access::AccessTableSource> accessTableOf(const std::string& dbPath);

// Where each of `wanted` is among `columns`, found without regard to case as the engine finds
// a column; nothing when one is missing.
std::optional<std::vector<std::size_t>> positionsOf(const std::vector<std::string>& columns,
                                                    std::span<const char* const> wanted);

// The initiatives and records of the whole table of an Access file, counted from its rows as
// the count query counts them in the copy (the code trimmed of blanks, byte for byte). Nothing
// for any other file, or where only the copy can tell (a column the store reads is missing, a
// code kept as a number with a fraction, a file that cannot be read whole). Throws
// database::QueryCancelled when `watch` stops it.
std::optional<SearchCount> countAccessRows(const std::string& dbPath,
                                           database::QueryWatch* watch = nullptr);

}  // namespace store
