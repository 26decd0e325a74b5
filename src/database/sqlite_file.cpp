/*
 * Opens SQLite databases read-only through a custom file layer registered once. That layer opens
 * "/proc/self/fd/N"-style names as they are given. A file in WAL mode with no pending "-wal" file
 * is copied into memory instead of being opened, so SQLite creates no files beside it. Any other
 * file is opened read-only by name.
 */
#include "database/sqlite_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <string_view>

#include "database/database_error.h"
#include "database/sqlite_failure.h"
#include "database/sqlite_handles.h"
#include "files/file_identity.h"

namespace database {

namespace {

// Header bytes 18 and 19 (file format write and read versions): 1 rollback journal, 2 WAL.
constexpr std::size_t kFormatVersionOffset = 18;

bool isInWalMode(const std::string& path) {
  // Only the first 20 bytes are read. A shorter or unreadable file reports no WAL mode.
  unsigned char header[kFormatVersionOffset + 2] = {};
  std::ifstream file(path, std::ios::binary);
  file.read(reinterpret_cast<char*>(header), sizeof header);
  return file.gcount() == sizeof header &&
         (header[kFormatVersionOffset] == 2 || header[kFormatVersionOffset + 1] == 2);
}

// The whole file in memory, marked as a rollback-journal file so that SQLite reads it as it is.
sqlite3* openMemoryCopy(const std::string& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  // tellg at the end gives the size. A file that failed to open gets -1, which the next check
  // rejects along with files no longer than the header bytes it changes.
  const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
  if (size <= static_cast<std::streamoff>(kFormatVersionOffset + 2))
    throw databaseFailure(path, SQLITE_IOERR);
  // The copy is allocated with sqlite3_malloc64 because SQLITE_DESERIALIZE_FREEONCLOSE gives it to
  // SQLite, which frees it with sqlite3_free.
  auto* bytes = static_cast<unsigned char*>(sqlite3_malloc64(static_cast<sqlite3_uint64>(size)));
  if (!bytes) throw databaseFailure(path, SQLITE_NOMEM);
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(bytes), size)) {
    sqlite3_free(bytes);
    throw databaseFailure(path, SQLITE_IOERR);
  }
  // Setting both version bytes to 1 marks the copy as a rollback-journal database, so SQLite reads
  // it without using a WAL.
  bytes[kFormatVersionOffset] = bytes[kFormatVersionOffset + 1] = 1;
  SqliteHandle handle;
  if (openSqlite(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, handle) != SQLITE_OK) {
    sqlite3_free(bytes);
    // A connection that cannot be opened is reported as lack of memory.
    throw databaseFailure(path, SQLITE_NOMEM);
  }
  // On failure sqlite3_deserialize frees the bytes itself.
  const int rc = sqlite3_deserialize(handle.get(), "main", bytes, size, size,
                                     SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
  if (rc != SQLITE_OK) throw databaseFailure(path, rc);
  return handle.release();
}

sqlite3_vfs* systemVfs() {
  // sqlite3_vfs_find(nullptr) gives the default file layer, looked up once.
  static sqlite3_vfs* const system = sqlite3_vfs_find(nullptr);
  return system;
}

bool isDescriptorName(const char* name) {
  return std::string_view(name).starts_with(files::kDescriptorFolder);
}

// The system's open(), as SQLite's file layer calls it.
using OpenCall = int (*)(const char*, int, int);
OpenCall systemOpen = nullptr;

// SQLite opens every file without following a link; a descriptor's name is a link to the open
// file itself, not to a name, and is followed.
int openFollowingDescriptors(const char* name, int flags, int mode) {
  // Only descriptor names lose O_NOFOLLOW; every other file is opened with the flags SQLite chose.
  return systemOpen(name, isDescriptorName(name) ? flags & ~O_NOFOLLOW : flags, mode);
}

int keepDescriptorName(sqlite3_vfs*, const char* name, int size, char* full) {
  const std::string_view given(name);
  if (!isDescriptorName(name)) return systemVfs()->xFullPathname(systemVfs(), name, size, full);
  // The name and its terminating NUL must fit in `size` bytes, so a name of `size` bytes or more
  // fails.
  if (given.size() >= static_cast<std::size_t>(size)) return SQLITE_CANTOPEN;
  std::memcpy(full, name, given.size() + 1);
  return SQLITE_OK;
}

}  // namespace

const char* heldFileVfs() {
  static const char* const name = [] {
    // A copy of the system layer with a new name, its own list link cleared, and its own full-path
    // routine.
    static sqlite3_vfs vfs = *systemVfs();
    vfs.zName = "propuestario-descriptores";
    vfs.pNext = nullptr;
    vfs.xFullPathname = keepDescriptorName;
    // The original "open" must be saved in systemOpen before the override is set, since
    // openFollowingDescriptors calls it.
    systemOpen = reinterpret_cast<OpenCall>(vfs.xGetSystemCall(&vfs, "open"));
    vfs.xSetSystemCall(&vfs, "open",
                       reinterpret_cast<sqlite3_syscall_ptr>(openFollowingDescriptors));
    // Registered with 0, so the layer is used only where it is named, and is not made the default.
    sqlite3_vfs_register(&vfs, 0);
    return vfs.zName;
  }();
  return name;
}

bool hasPendingWal(const std::string& path) {
  struct stat info {};
  // An empty "-wal" file holds no changes and counts as none.
  return ::stat((path + "-wal").c_str(), &info) == 0 && info.st_size > 0;
}

std::string sqliteFileName(const std::string& path) {
  // An absolute path stays as it is. Anything else gets "./" in front: "file:a.db" becomes
  // "./file:a.db", and an empty path becomes "./".
  return !path.empty() && path.front() == '/' ? path : "./" + path;
}

sqlite3* openSqliteFile(const std::string& path) {
  // A WAL database with pending changes is opened from disk instead, so that those changes are
  // read.
  if (isInWalMode(path) && !hasPendingWal(path)) return openMemoryCopy(path);
  SqliteHandle handle;
  const int rc =
      openSqlite(sqliteFileName(path).c_str(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, handle);
  if (rc != SQLITE_OK)
    throw databaseFailure(path, handle ? sqlite3_extended_errcode(handle.get()) : rc);
  return handle.release();
}

}  // namespace database
