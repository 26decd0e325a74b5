#pragma once
// SQLite copies of Access files. Reading an Access file costs far more than opening an SQLite
// file, and a search opens the database several times, so the table read from a file is cached
// as an SQLite file in the user's cache folder (a cached file, files/cached_files.h: checked for
// its content and its source before each use) and reused while the Access file stays the same.
// Where the cache cannot hold it (not the user's alone, read-only, full) the copy is a private
// temporary one. The copy lives on disk, so memory does not grow with the table.
#include <optional>
#include <string>

#include "database/access/uncopied_table.h"
#include "files/cached_files.h"

struct sqlite3;

namespace database::access {

// A connection to a copy, and the cached copy it reads when it reads one: held open while the
// connection lives, so that SQLite's file is the one that was checked.
struct AccessCopy {
  sqlite3* db = nullptr;
  std::optional<files::KeptFile> cached;
};

// A new connection holding the table `table` of the Access file at `path` (following a link
// of a split database), or every table of the file when `table` is empty; an empty database
// when the file has no such table. Read-only for the caller, who closes it. A table that cannot
// be read in place is copied whatever `uncopied` asks. Throws DatabaseError with a Spanish
// message naming the file.
AccessCopy openAccessCopy(const std::string& path, const std::string& table,
                          UncopiedTable uncopied = UncopiedTable::WriteCopy);

}  // namespace database::access
