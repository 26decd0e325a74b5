#pragma once
// The table of an Access file read straight from its rows, for what can be told without the
// SQLite copy that searches read: the first opening's lists.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "database/access/access_reader.h"

namespace store {

// The table the store reads in an Access file (a split database's link followed); nothing for
// any other file, or an Access file that cannot be read (its opening then says why).
std::optional<database::access::AccessTableSource> accessTableOf(const std::string& dbPath);

// Where each of `wanted` is among `columns`, found without regard to case as the engine finds
// a column; nothing when one is missing.
std::optional<std::vector<std::size_t>> positionsOf(const std::vector<std::string>& columns,
                                                    std::span<const char* const> wanted);

}  // namespace store
