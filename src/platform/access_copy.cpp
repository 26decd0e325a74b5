/*
 * Keeps one serialized SQLite image of the last Access file loaded and builds fresh in-memory
 * connections from it. openAccessCopy stats the file and, under cacheMutex, rebuilds the image
 * through copyAccessFile when the file's identity differs, then copies the bytes into a new
 * read-only connection. forgetAccessCopies empties the kept image.
 */
#include "platform/access_copy.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/access_reader.h"
#include "platform/database.h"

namespace platform {

namespace {

struct SqliteFree {
  void operator()(unsigned char* bytes) const { sqlite3_free(bytes); }
};

// Device and inode as well as size and time, so a different file put at the same path is not
// mistaken for the old one.
struct FileIdentity {
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};

  bool operator==(const FileIdentity& other) const {
    return path == other.path && device == other.device && inode == other.inode &&
           size == other.size && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec;
  }
};

struct Image {
  FileIdentity file;
  std::unique_ptr<unsigned char, SqliteFree> bytes;
  sqlite3_int64 size = 0;
};

std::mutex cacheMutex;
std::optional<Image> cached;

std::string quoted(const std::string& path) { return "«" + path + "»"; }

// Closes the handle on scope exit, so a throw after opening leaves nothing open; release hands it
// on instead.
struct Database {
  sqlite3* handle = nullptr;
  ~Database() { sqlite3_close_v2(handle); }
  sqlite3* release() { return std::exchange(handle, nullptr); }
};

void openMemory(Database& db, const std::string& path) {
  if (sqlite3_open_v2(":memory:", &db.handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK)
    throw DatabaseError("No hay memoria suficiente para abrir la base de datos " + quoted(path) + ".");
}

Image load(const FileIdentity& file) {
  Database db;
  openMemory(db, file.path);
  copyAccessFile(file.path, db.handle);
  Image image;
  image.file = file;
  // Flags 0 makes SQLite allocate the buffer, owned here and freed through SqliteFree.
  image.bytes.reset(sqlite3_serialize(db.handle, "main", &image.size, 0));
  if (!image.bytes)
    throw DatabaseError("No hay memoria suficiente para abrir la base de datos " + quoted(file.path) + ".");
  return image;
}

}  // namespace

sqlite3* openAccessCopy(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    throw DatabaseError("No se encontró la base de datos " + quoted(path) + ".");
  const FileIdentity file{path, info.st_dev, info.st_ino, info.st_size, info.st_mtim};

  std::lock_guard lock(cacheMutex);
  // Resetting first means a throwing load leaves nothing kept, so the next call loads again.
  if (!cached || !(cached->file == file)) {
    cached.reset();
    cached = load(file);
  }
  Database db;
  openMemory(db, path);
  // Each connection gets its own buffer since FREEONCLOSE lets SQLite free it on close; the kept
  // image must outlive every connection.
  auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(static_cast<sqlite3_uint64>(cached->size)));
  if (!copy)
    throw DatabaseError("No hay memoria suficiente para abrir la base de datos " + quoted(path) + ".");
  std::memcpy(copy, cached->bytes.get(), static_cast<std::size_t>(cached->size));
  if (sqlite3_deserialize(db.handle, "main", copy, cached->size, cached->size,
                          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) != SQLITE_OK)
    throw DatabaseError("No se pudo abrir la copia de la base de datos " + quoted(path) + ".");
  return db.release();
}

void forgetAccessCopies() {
  std::lock_guard lock(cacheMutex);
  cached.reset();
}

}  // namespace platform
