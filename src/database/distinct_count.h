#pragma once
// count_distinct(x): how many different values x takes, Null aside, exactly as
// count(DISTINCT x) counts them with binary comparison (texts byte for byte, numbers by value,
// texts and blobs apart). SQLite builds a sorted index for count(DISTINCT ...); this keeps a
// hash set, several times faster over the hundreds of thousands of records a count reads, within
// a bound on its memory (8 MiB, or count_distinct(x, bytes)): past it, the values go to a
// temporary file in sorted runs, merged at the end.

struct sqlite3;

namespace database {

// Registers count_distinct on the connection; returns an SQLite result code.
int installDistinctCount(sqlite3* db);

}  // namespace database
