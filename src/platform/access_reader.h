#pragma once
// Reads the tables of an Access (Jet 3 / Jet 4) database file into an SQLite database, every
// column as text, so that the Jet-dialect queries run on them as on any other database.
#include <cstddef>
#include <string>

struct sqlite3;

namespace platform {

// Copies every user table of the Access file at `path` into `target` (an empty, writable
// SQLite database): one table per Access table with the same name, every column declared
// TEXT COLLATE NOCASE in the Access column order. Values read as a user writes them:
// Null stays NULL, numbers without trailing zeros ("5", "2.5"), dates day first
// ("5/03/2010", or "5/03/2010 14:30:00" when the time is not midnight), text as UTF-8.
// The file is only read. Throws DatabaseError with a Spanish message naming the file.
void copyAccessFile(const std::string& path, sqlite3* target);

// The same for the bytes of an Access file already in memory; `path` only names the file in
// messages.
void copyAccessImage(const unsigned char* data, std::size_t size, const std::string& path,
                     sqlite3* target);

}  // namespace platform
