#pragma once

namespace database::access {

// What a connection reads of an Access table whose SQLite copy is not written yet: the copy,
// written first, or the rows in place (access_rows_table.h), which serve a query or two over a
// few columns at a fraction of the copy's cost.
enum class UncopiedTable { WriteCopy, ReadInPlace };

}  // namespace database::access
