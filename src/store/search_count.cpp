#include "store/search_count.h"

#include <sys/stat.h>

#include <cstdio>
#include <optional>

#include "files/cached_files.h"
#include "files/file_identity.h"
#include "store/store.h"

namespace store {

namespace {

long long countIn(const database::Recordset& result, int column) {
  if (result.storageClass(column) != database::StorageClass::Integer)
    throw database::DatabaseError("La base de datos no devolvió un número de registros válido.");
  return result.getInt64(column);
}

// The whole table's count, kept beside the lists for the file in the state it was counted in:
// a search without criteria is then told without reading a million records.
struct WholeCount {
  files::CachedFiles cache;
  files::CacheSource source;
  std::string name;
};

std::optional<WholeCount> wholeCountPlace(const std::string& dbPath) {
  struct stat log {};
  if (dbPath.empty() || (::stat((dbPath + "-wal").c_str(), &log) == 0 && log.st_size > 0))
    return std::nullopt;  // changes pending in a log do not show in the file's state
  auto cache = files::CachedFiles::user();
  auto source = files::cacheSourceOf(dbPath, "cuenta\n1");
  if (!cache || !source) return std::nullopt;
  std::string name = "cuenta-" + files::stableHash(source->path) + ".txt";
  return WholeCount{std::move(*cache), std::move(*source), std::move(name)};
}

std::optional<SearchCount> keptWholeCount(const WholeCount& place) {
  const auto text = place.cache.read(place.name, place.source, 64);
  if (!text) return std::nullopt;
  SearchCount count;
  char end = 0;
  if (std::sscanf(text->c_str(), "%lld %lld%c", &count.initiatives, &count.records, &end) != 3 ||
      end != '\n')
    return std::nullopt;
  return count;
}

// A file changed in the tick of its counting is kept provisionally, held against its content on
// the next use (see files/cached_files.h).
void keepWholeCount(const WholeCount& place, const SearchCount& count) {
  try {
    place.cache.save(
        place.name, place.source,
        std::to_string(count.initiatives) + " " + std::to_string(count.records) + "\n");
  } catch (const files::CachedFileError&) {
    // Counted again next time.
  }
}

bool almostAllIn(StoreOperation& operation, const SearchPlan& plan) {
  return !plan.almostAllTest().empty() &&
         operation.query("SELECT " + plan.almostAllTest()).getInt64(0) != 0;
}

}  // namespace

SearchCount countSearchResults(const std::string& dbPath, const SearchPlan& plan,
                               database::QueryWatch* watch) {
  const bool wholeTable = plan.filter().empty() && plan.source() == kTableName;
  const auto place = wholeTable ? wholeCountPlace(dbPath) : std::nullopt;
  if (place)
    if (const auto kept = keptWholeCount(*place)) return *kept;
  StoreOperation operation(dbPath, watch);
  const std::string fromIndex = plan.keywordOnlyCount();
  database::Recordset& result =
      operation.query(!fromIndex.empty() ? fromIndex
                                         : std::string("SELECT count_distinct(") + kInitiativeKey +
                                               "), count(*) FROM " + plan.source() + plan.filter());
  SearchCount count{countIn(result, 0), countIn(result, 1)};
  count.almostAll = almostAllIn(operation, plan);  // on the same connection, once the count is read
  if (place) keepWholeCount(*place, count);
  return count;
}

bool findsAlmostAll(const std::string& dbPath, const SearchPlan& plan,
                    database::QueryWatch* watch) {
  if (plan.almostAllTest().empty()) return false;
  StoreOperation operation(dbPath, watch);
  return almostAllIn(operation, plan);
}

}  // namespace store
