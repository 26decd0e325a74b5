#include "database/access/access_copy.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "database/access/access_reader.h"
#include "database/access/access_rows_table.h"
#include "database/database_error.h"
#include "database/sqlite_file.h"
#include "database/sqlite_handles.h"
#include "files/cached_files.h"
#include "files/file_identity.h"
#include "text/text.h"

namespace database::access {

namespace {

// Raised with every change to the way tables are read, so that no copy made by an earlier
// reader is ever used.
constexpr int kReaderVersion = 2;

bool openReadOnly(SqliteHandle& db, const std::string& file) {
  if (openSqlite(sqliteFileName(file).c_str(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, db) !=
      SQLITE_OK)
    return false;
  return sqlite3_exec(db.get(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) ==
         SQLITE_OK;
}

// Reads the table into a new SQLite file at `file`, written fast (no journal, no syncing: the
// file is cached only once it is complete, with a hash of its content). A failure for want of
// room is a CachedFileError, so that the caller goes on with a temporary copy.
void writeCopy(const AccessTableSource& source, const std::string& name, const std::string& file) {
  SqliteHandle db;
  if (openSqlite(sqliteFileName(file).c_str(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, db) !=
      SQLITE_OK)
    throw DatabaseError("No se pudo preparar la copia de la base de datos " +
                        text::inGuillemets(source.path) + ".");
  sqlite3_exec(db.get(),
               "PRAGMA page_size = 65536; PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF",
               nullptr, nullptr, nullptr);
  try {
    copyAccessTable(source, name, db.get());
  } catch (const DatabaseError& failure) {
    // SQLite reports a full disk as SQLITE_FULL, without the system's error number.
    const bool full =
        failure.cause() == FailureCause::DiskFull || sqlite3_errcode(db.get()) == SQLITE_FULL;
    const int error = full ? ENOSPC
                      : failure.cause() == FailureCause::FileTooLarge
                          ? EFBIG
                          : sqlite3_system_errno(db.get());
    if (files::isNoRoomError(error)) throw files::CachedFileError(error, "");
    throw;
  }
}

// A copy in a private temporary database, for when the cache folder cannot be written.
sqlite3* temporaryCopy(const std::string& path, const std::string& name,
                       const std::optional<AccessTableSource>& source) {
  SqliteHandle db;
  if (openSqlite("", SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, db) != SQLITE_OK)
    throw DatabaseError("No se pudo preparar la copia de la base de datos " +
                        text::inGuillemets(path) + ".");
  if (!source)
    copyAccessTables(path, db.get());
  else
    copyAccessTable(*source, name, db.get());
  return db.release();
}

// Where the table's copy is kept in the user's cache: nothing when the cache folder cannot hold
// one (not the user's alone) or the file cannot be known for what it is.
struct CopyPlace {
  files::CachedFiles cache;
  files::CacheSource source;
  std::string file;
};

std::optional<CopyPlace> copyPlaceOf(const AccessTableSource& source, const std::string& name) {
  auto cache = files::CachedFiles::user();
  if (!cache) return std::nullopt;
  const std::string table = text::asciiLower(source.table), wanted = text::asciiLower(name);
  auto cacheSource = files::cacheSourceOf(
      source.path, std::to_string(kReaderVersion) + "\n" + table + "\n" + wanted);
  if (!cacheSource) return std::nullopt;
  // One copy for each file however its name is spelled: the key is its canonical path.
  std::string file =
      "copia-" + files::stableHash(cacheSource->path + '\n' + table + '\n' + wanted) + ".sqlite";
  return CopyPlace{std::move(*cache), std::move(*cacheSource), std::move(file)};
}

// A connection to the copy kept for the file as it is; none when there is no such copy.
AccessCopy openKeptCopy(const CopyPlace& place) {
  auto kept = place.cache.open(place.file, place.source);
  SqliteHandle db;
  if (!kept || !openReadOnly(db, kept->descriptorPath())) return {};
  return {db.release(), std::move(kept)};
}

// A connection to the cached copy of the table, made now when there is none for the file as it
// is; no connection when the cache folder cannot hold one (not the user's alone, or full).
AccessCopy openCachedCopy(const AccessTableSource& source, const std::string& name) {
  // The window's jobs open the file at the same time once its lists are shown (the count, the
  // full-text index): one of them writes the copy, the others wait for it rather than each
  // writing one of its own.
  static std::mutex making;
  const std::lock_guard<std::mutex> oneAtATime(making);
  const auto place = copyPlaceOf(source, name);
  if (!place) return {};
  if (auto copy = openKeptCopy(*place); copy.db) return copy;
  // Another process may be writing it: once it is done, its copy serves.
  const files::CacheLock writing = place->cache.lock(place->file);
  if (auto copy = openKeptCopy(*place); copy.db) return copy;
  try {
    files::CachedFileWriter writer = place->cache.begin(place->file, place->source);
    writeCopy(source, name, writer.path());
    if (!writer.complete()) return {};  // the file changed while it was read
  } catch (const files::CachedFileError& error) {
    if (files::isNoRoomError(error.error()))
      files::announceNoRoom(error.error(), place->cache.folder());
    return {};
  }
  return openKeptCopy(*place);
}

// A connection whose table `name` reads the rows of `source` in place; none when the table has
// columns that only its copy gives back as they are kept.
sqlite3* rowsInPlace(const AccessTableSource& source, const std::string& name) {
  SqliteHandle db;
  if (openSqlite(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, db) != SQLITE_OK ||
      !declareAccessRowsTable(db.get(), source, name))
    return nullptr;
  return db.release();
}

}  // namespace

AccessCopy openAccessCopy(const std::string& path, const std::string& table,
                          UncopiedTable uncopied) {
  if (table.empty()) return {temporaryCopy(path, table, std::nullopt), std::nullopt};
  const auto source = locateAccessTable(path, table);
  SqliteHandle db;
  if (!source) {
    if (openSqlite(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, db) != SQLITE_OK)
      throw DatabaseError("No se pudo preparar la copia de la base de datos " +
                          text::inGuillemets(path) + ".");
    return {db.release(), std::nullopt};
  }
  if (uncopied == UncopiedTable::ReadInPlace) {
    if (const auto place = copyPlaceOf(*source, table))
      if (auto copy = openKeptCopy(*place); copy.db) return copy;
    if (sqlite3* rows = rowsInPlace(*source, table)) return {rows, std::nullopt};
  }
  if (auto copy = openCachedCopy(*source, table); copy.db) return copy;
  return {temporaryCopy(path, table, source), std::nullopt};
}

}  // namespace database::access
