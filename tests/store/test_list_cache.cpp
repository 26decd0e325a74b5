/*
 * Checks that ListCache gives back saved criteria lists only for the exact file state, version and
 * cache folder they were saved with. stateFor describes the database file, save stores lists under
 * that state, and load returns them only when the same state is given. The first test changes the
 * file, its log and the version to show when a state stops matching. The second test damages the
 * single entry on disk to show it is then refused.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "store/list_cache.h"
#include "support/temp_database.h"

using namespace std::chrono_literals;
using store::CriteriaLists;
using store::ListCache;
using testing_support::TempFolder;

namespace {

// Truncating means a shorter content fully replaces what was there, which the damage loop relies
// on.
void write(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Trailing blanks, line breaks, an empty string, an empty list and multibyte text must all survive
// a save and load unchanged.
const CriteriaLists kLists{{"Todas", "LX", "LX "},
                           {"Todos", "Tema\ncon salto", ""},
                           {"Todos", "12\n", "PAN"},
                           {},
                           {"Todas", "Código Federal ñ \xF0\x9F\x97\xB3"}};

}  // namespace

TEST(ListCache, CachedListsServeOnlyTheFileStateTheyWereReadFrom) {
  TempFolder folder;
  const std::string db = folder.file("base.mdb");
  write(db, "contenido");
  const ListCache cache(folder.file("cache"), "v1", 0ms);
  const auto state = cache.stateFor(db);
  ASSERT_TRUE(state);
  // Nothing has been saved yet, so there is nothing to load.
  EXPECT_FALSE(cache.load(db, *state));
  cache.save(db, *state, kLists);
  EXPECT_EQ(cache.load(db, *state), kLists);
  EXPECT_EQ(cache.load(db, *cache.stateFor(db)), kLists);

  // The version string is part of the state, so a state from a "v2" cache never matches an entry
  // saved as "v1".
  EXPECT_FALSE(cache.load(db, *ListCache(folder.file("cache"), "v2", 0ms).stateFor(db)))
      << "another collation version";
  write(db, "contenido y más");
  EXPECT_FALSE(cache.load(db, *cache.stateFor(db))) << "written to";
  cache.save(db, *cache.stateFor(db), kLists);
  write(folder.file("otra.mdb"), "contenido y más");
  // The new file has the same content and size as the old one, yet its state still differs.
  std::filesystem::rename(folder.file("otra.mdb"), db);
  EXPECT_FALSE(cache.load(db, *cache.stateFor(db))) << "replaced by another file";

  write(db + "-wal", "cambios pendientes");
  // A non-empty -wal file means no state at all, so nothing can be cached; an empty one does not
  // block it.
  EXPECT_FALSE(cache.stateFor(db)) << "changes pending in the log";
  write(db + "-wal", "");
  EXPECT_TRUE(cache.stateFor(db));
  // With a one-hour limit, a file written moments ago gives no state.
  EXPECT_FALSE(ListCache(folder.file("cache"), "v1", 1h).stateFor(db)) << "changed too recently";
  EXPECT_FALSE(cache.stateFor("")) << "read from memory";

  // Lists read while the file changed are not cached.
  const auto before = cache.stateFor(db);
  write(db, "otro contenido, más largo");
  // The state was taken before the write, so this save must not leave an entry that load accepts.
  cache.save(db, *before, kLists);
  EXPECT_FALSE(cache.load(db, *before));
}

TEST(ListCache, DamagedOrForeignEntriesAreNotUsed) {
  TempFolder folder;
  const std::string db = folder.file("base.mdb");
  write(db, "contenido");
  const ListCache cache(folder.file("cache"), "v1", 0ms);
  const auto state = *cache.stateFor(db);
  cache.save(db, state, kLists);
  ASSERT_EQ(std::distance(std::filesystem::directory_iterator(folder.file("cache")), {}), 1);
  const std::string entry = std::filesystem::directory_iterator(folder.file("cache"))->path();
  const std::string whole = read(entry);
  // Every cut from zero bytes up to one byte short of the whole entry must be refused.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    write(entry, whole.substr(0, length));
    EXPECT_FALSE(cache.load(db, state)) << length;
  }
  write(entry, whole + "x");
  EXPECT_FALSE(cache.load(db, state));
  // A number past the range of a 64-bit integer must be refused rather than overflow.
  write(entry, "propuestario-listas 1\n99999999999999999999\n");
  EXPECT_FALSE(cache.load(db, state));
  // The untouched bytes load again, so each refusal came from the damaged content alone.
  write(entry, whole);
  EXPECT_EQ(cache.load(db, state), kLists);
}
