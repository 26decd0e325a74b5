#pragma once
// In-memory SQLite copies of Access files. Loading a file costs far more than opening a copy,
// and a search opens the database several times, so the last file loaded is kept as an
// SQLite image and reused while the file stays the same (path, size, modification time).
#include <string>

struct sqlite3;

namespace platform {

// A new read-only in-memory connection holding the tables of the Access file at `path`.
// The caller closes it. Throws DatabaseError with a Spanish message naming the file.
sqlite3* openAccessCopy(const std::string& path);

// Drops the kept image, so that the next opening loads the file again.
void forgetAccessCopies();

}  // namespace platform
