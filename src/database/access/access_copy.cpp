#include "database/access/access_copy.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "database/access/access_reader.h"
#include "database/database_error.h"
#include "files/file_identity.h"
#include "files/program_folder.h"
#include "database/sqlite_file.h"
#include "database/sqlite_handles.h"
#include "text/text.h"

namespace database::access {

namespace {

// Raised with every change to the way tables are read, so that no copy made by an earlier
// reader is ever used.
constexpr int kReaderVersion = 2;

// Everything that changes when the file is replaced or written to, and the reader itself.
std::optional<std::string> identityOf(const AccessTableSource& source) {
  const auto state = files::fileState(source.path);
  if (!state) return std::nullopt;
  return std::to_string(kReaderVersion) + "|" + *state;
}

bool openReadOnly(SqliteHandle& db, const std::string& file) {
  if (openSqlite(sqliteFileName(file).c_str(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, db) != SQLITE_OK)
    return false;
  return sqlite3_exec(db.get(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Reads the table into a new SQLite file at `file`, written fast (no journal, no syncing:
// the file is renamed into place only once it is complete).
void writeCopy(const AccessTableSource& source, const std::string& name, const std::string& file) {
  SqliteHandle db;
  if (openSqlite(sqliteFileName(file).c_str(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, db) != SQLITE_OK)
    throw DatabaseError("No se pudo preparar la copia de la base de datos " + text::inGuillemets(source.path) + ".");
  sqlite3_exec(db.get(), "PRAGMA page_size = 65536; PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
  copyAccessTable(source, name, db.get());
}

// A copy in a private temporary database, for when the cache folder cannot be written.
sqlite3* temporaryCopy(const std::string& path, const std::string& name,
                       const std::optional<AccessTableSource>& source) {
  SqliteHandle db;
  if (openSqlite("", SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, db) != SQLITE_OK)
    throw DatabaseError("No se pudo preparar la copia de la base de datos " + text::inGuillemets(path) + ".");
  if (!source) copyAccessTables(path, db.get());
  else copyAccessTable(*source, name, db.get());
  return db.release();
}

// A connection to the kept copy of the table, made now when there is none for the file as it
// is; nothing when the cache folder cannot hold one.
sqlite3* openKeptCopy(const AccessTableSource& source, const std::string& name) {
  namespace fs = std::filesystem;
  const auto identity = identityOf(source);
  if (!identity) return nullptr;
  std::error_code error;
  const fs::path folder = files::cacheFolder();
  const std::string prefix = files::stableHash(fs::absolute(source.path, error).string() + '\n' + text::asciiLower(source.table) + '\n' + text::asciiLower(name));
  const fs::path file = folder / (prefix + "-" + files::stableHash(*identity) + ".sqlite");
  {
    SqliteHandle kept;
    if (fs::exists(file, error) && openReadOnly(kept, file.string())) return kept.release();
  }
  fs::create_directories(folder, error);
  std::string temporary = (folder / (prefix + ".XXXXXX")).string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return nullptr;
  ::close(fd);
  try {
    writeCopy(source, name, temporary);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return nullptr;
  }
  // Copies of earlier states of the same file are of no more use.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string copy = it->path().filename().string();
    if (copy.rfind(prefix + "-", 0) == 0 && it->path() != file) fs::remove(it->path(), error);
  }
  SqliteHandle made;
  return openReadOnly(made, file.string()) ? made.release() : nullptr;
}

}  // namespace


sqlite3* openAccessCopy(const std::string& path, const std::string& table) {
  if (table.empty()) return temporaryCopy(path, table, std::nullopt);
  const auto source = locateAccessTable(path, table);
  SqliteHandle db;
  if (!source) {
    if (openSqlite(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, db) != SQLITE_OK)
      throw DatabaseError("No se pudo preparar la copia de la base de datos " + text::inGuillemets(path) + ".");
    return db.release();
  }
  if (sqlite3* kept = openKeptCopy(*source, table)) return kept;
  return temporaryCopy(path, table, source);
}

}  // namespace database::access
