#pragma once
// Files the program stores in the user's cache folder to spare work: the SQLite copy of an Access
// table, the criteria lists, indexes. Each cached file ends with a check that records the source
// it was made from (canonical path, state, and what else its maker matches) and a hash of the
// content before it, taken when it was completed. A cached file is used only while it and its
// folder are the user's alone, its source is in the recorded state and its content still has
// the recorded hash; anything else is made again. (SQLite reads a database up to the size its
// header gives, so a copy with its check at the end opens as any database.)
//
// A source changed within the file system's time-stamp resolution of its reading could change
// again unseen (same size, same time stamps): a file made from it is provisional, and on the
// next use the source's content is compared with the hash taken when it was read.
//
// A file is written under a partial name ("NAME.partial-XXXXXX"), locked while it is written,
// and takes its name, check included, once complete. Cleaning removes partial files that no
// process holds, files whose source is gone or changed, and the least recently used ones
// beyond a bound.
//
// The folder is opened once and checked (see openPrivateFolder); every later step works through
// that handle, never through its path again, so that renaming the folder or its parents
// afterwards cannot point the program at files it did not check, nor at other files to clean.
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace files {

// What a cached file is made from. `path` should be canonical: one cached file however the user
// spells the source's name.
struct CacheSource {
  std::string path;
  std::string state;     // fileState(path) when it was read
  std::string identity;  // the maker's own terms (its version, the table read), may be empty
};

// The source of a cached file named canonically, in its present state; nothing when it cannot be
// examined.
std::optional<CacheSource> cacheSourceOf(const std::string& path, const std::string& identity);

// A cached file could not be written; `error()` is the system's cause.
class CachedFileError : public std::runtime_error {
 public:
  CachedFileError(int error, const std::string& what) : std::runtime_error(what), error_(error) {}
  int error() const { return error_; }

 private:
  int error_;
};

// Whether a failed write says the cache has no room (full disk, quota, file-size limit).
bool isNoRoomError(int error);

// Tells the user once a process, on standard error, in one Spanish line, that the cache in
// `folder` had no room and that the program goes on without caching the file.
void announceNoRoom(int error, const std::string& folder);

class CachedFileWriter;
class CachedFiles;
class CacheLock;
class KeptFile;
struct HeldFolder;

// The name of the file kept in the cache for `source`: one for each source file however its
// name is spelled, the key being its canonical path ("PREFIX-HASH.EXTENSION").
std::string keptFileName(std::string_view prefix, const CacheSource& source,
                         std::string_view extension);

class CachedFiles {
 public:
  // Past this total size the least recently used cached files are removed.
  static constexpr std::uintmax_t kMaxBytes = std::uintmax_t{1} << 30;

  // The user's cache folder, when it is the user's alone, cleaned the first time a process asks
  // for it; nothing otherwise. A folder above it that others can change is said once a process,
  // in one Spanish line on standard error.
  static std::optional<CachedFiles> user();
  // `folder` when it is the user's alone (see openPrivateFolder); nothing otherwise.
  static std::optional<CachedFiles> in(const std::string& folder);

  const std::string& folder() const { return folder_; }

  // The cached file `name` made from `source` as it is now, intact, held open; nothing when
  // there is none.
  std::optional<KeptFile> open(const std::string& name, const CacheSource& source) const;
  // The path of that file; nothing when there is none.
  std::optional<std::string> find(const std::string& name, const CacheSource& source) const;

  // Saves `content`, made from `source`, as the cached file `name` (a small file written in one
  // piece). Throws CachedFileError when the folder cannot take it.
  void save(const std::string& name, const CacheSource& source, std::string_view content) const;

  // The content saved as `name` by save() from `source` as it is now, intact and at most
  // `maxBytes` long; nothing otherwise.
  std::optional<std::string> read(const std::string& name, const CacheSource& source,
                                  std::size_t maxBytes) const;

  // Starts the cached file `name` from `source`. Throws CachedFileError when the folder cannot
  // take it.
  CachedFileWriter begin(const std::string& name, const CacheSource& source) const;

  // Waits until no other process makes the cached file `name`, then keeps the others waiting
  // while it lives: the caller looks for the file again, and makes it only when it is still not
  // there. Without a lock (a folder that cannot take one) nobody waits.
  CacheLock lock(const std::string& name) const;

  struct Entry {
    std::string name;
    std::string source;
    std::uintmax_t bytes = 0;
    std::time_t lastUse = 0;
  };
  // The cached files, the most recently used first.
  std::vector<Entry> entries() const;

  // Removes partial files and files without a valid check older than a minute that no process
  // holds, cached files whose source is gone or changed, and the least recently used ones while
  // the rest exceed `maxBytes` (the last use is the file's access time, or its making).
  void clean(std::uintmax_t maxBytes = kMaxBytes) const;

  // Removes every file of the folder that no process is writing; returns how many.
  int removeAll();

 private:
  CachedFiles(std::string folder, int descriptor);
  int descriptor() const;
  std::string folder_;
  std::shared_ptr<const HeldFolder> held_;  // the folder, open while a copy of this lives
};

// A cached file opened through its folder's handle and found intact. A library that opens files
// by name (SQLite) opens it by descriptorPath(), the name of the open file itself
// ("/proc/self/fd/N"), which no renaming can point at another file while this lives.
class KeptFile {
 public:
  KeptFile(int fd, std::string path);
  KeptFile(KeptFile&& other) noexcept;
  KeptFile& operator=(KeptFile&&) = delete;
  ~KeptFile();

  // Where the file lies in the cache folder: a name to record or to show, not to open.
  const std::string& path() const { return path_; }
  const std::string& descriptorPath() const { return descriptorPath_; }

 private:
  int fd_;
  std::string path_, descriptorPath_;
};

// A process's turn to make a cached file (see CachedFiles::lock).
class CacheLock {
 public:
  CacheLock(CacheLock&& other) noexcept;
  CacheLock& operator=(CacheLock&&) = delete;
  ~CacheLock();

 private:
  friend class CachedFiles;
  CacheLock(std::shared_ptr<const HeldFolder> held, std::string name, int fd);
  std::shared_ptr<const HeldFolder> held_;
  std::string name_;
  int fd_ = -1;
};

// A cached file being written: the maker fills path(), then calls complete(). Dropped without
// completing, the partial file goes.
class CachedFileWriter {
 public:
  CachedFileWriter(CachedFileWriter&& other) noexcept;
  CachedFileWriter& operator=(CachedFileWriter&&) = delete;
  ~CachedFileWriter();

  // The name of the open partial file itself (see KeptFile): whatever is renamed in the folder,
  // what is written there goes into this file.
  const std::string& path() const { return path_; }

  // Appends the check and gives the file its name. False, and nothing cached, when the source
  // changed while it was read. Throws CachedFileError when the check cannot be written.
  bool complete();

 private:
  friend class CachedFiles;
  CachedFileWriter(std::shared_ptr<const HeldFolder> held, std::string folder, std::string name,
                   std::string partial, int fd, CacheSource source);

  std::shared_ptr<const HeldFolder> held_;
  std::string folder_, name_, partial_, path_;
  int fd_ = -1;
  CacheSource source_;
  bool provisional_ = false;
  std::string sourceHash_;
};

// Where the user's cache keeps a file made from `dataFile` in its present state: the cache, the
// source (with the maker's `identity`) and keptFileName(prefix, source, extension). Nothing for
// data in memory (an empty name), without a cache folder of the user's own, or for a file that
// cannot be examined.
struct KeptPlace {
  CachedFiles cache;
  CacheSource source;
  std::string name;
};
std::optional<KeptPlace> keptPlaceOf(const std::string& dataFile, const std::string& identity,
                                     std::string_view prefix, std::string_view extension);

}  // namespace files
