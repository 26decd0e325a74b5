#pragma once
// Opening SQLite files read-only by their file names, without writing anything beside them.
#include <string>

struct sqlite3;

namespace database {

// The name to hand SQLite for a file path. SQLite may read a name beginning with "file:" as a
// URI (with parameters that could point it elsewhere), so a relative path is given with "./"
// in front: it is then always the file of that name.
std::string sqliteFileName(const std::string& path);

// Whether another program keeps changes to `path` in a "-wal" file beside it: changes that the
// file's own state (see files/file_identity.h) does not show.
bool hasPendingWal(const std::string& path);

// Opens the SQLite database file at `path` for reading only; the caller closes the handle.
// A file in WAL mode whose changes all lie in the file itself is read into memory, since a
// reader of a WAL file would otherwise create "-wal" and "-shm" files beside it, and fail in a
// read-only folder. When another program keeps changes in a "-wal" file beside it, the file is
// opened as one more reader, which sees those changes. Throws DatabaseError.
sqlite3* openSqliteFile(const std::string& path);

}  // namespace database
