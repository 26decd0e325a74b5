#pragma once
// The criteria lists of a database file, cached in the user's cache folder: opening the search
// window again over the same file then costs no reading of the whole table. An entry serves
// only the file in the exact state it was read in (device, inode, size, modification and change
// times, with the collation's version), and only a file that had settled when it was read; a
// database with changes pending in a write-ahead log is never served from the cache. An entry
// is a cached file (files/cached_files.h): a missing, damaged or foreign one is simply not used.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "files/cached_files.h"
#include "store/choice_lists.h"

namespace store {

class ListCache {
 public:
  // `folder` holds the entries, for lists ordered by the collation of `collationVersion`; a
  // file counts as settled once `settle` has passed since it last changed (the coarsest
  // timestamps in use, FAT's, tick every two seconds).
  ListCache(std::optional<files::CachedFiles> cache, std::string collationVersion,
            std::chrono::milliseconds settle = std::chrono::seconds(3));
  // The same with the entries in `folder`, used only when it is the user's alone.
  ListCache(const std::string& folder, std::string collationVersion,
            std::chrono::milliseconds settle = std::chrono::seconds(3));

  // The state of `file` under which lists read now may be cached; nothing when they may not.
  std::optional<std::string> stateFor(const std::string& file) const;

  // The lists cached for `file` in `state`, if any.
  std::optional<CriteriaLists> load(const std::string& file, const std::string& state) const;

  // Saves `lists`, read from `file` in `state`, unless the file changed meanwhile. A failure to
  // write is no failure of the lists: the entry is just not there next time.
  void save(const std::string& file, const std::string& state, const CriteriaLists& lists) const;

  // The lists cached for `file` as it is now; otherwise those `read` gives, cached for next time.
  CriteriaLists cachedOrRead(const std::string& file,
                             const std::function<CriteriaLists()>& read) const;

 private:
  struct Entry {
    std::string name;
    files::CacheSource source;
  };
  std::optional<Entry> entryFor(const std::string& file, const std::string& state) const;

  std::optional<files::CachedFiles> cache_;
  std::string collationVersion_;
  std::chrono::milliseconds settle_;
};

}  // namespace store
