#include "store/search_count.h"

#include <cstdio>
#include <optional>

#include "database/sqlite_file.h"
#include "files/cached_files.h"
#include "store/entry_counts.h"
#include "store/store.h"
#include "store/table_reading.h"

namespace store {

namespace {

long long countIn(const database::Recordset& result, int column) {
  if (result.storageClass(column) != database::StorageClass::Integer)
    throw database::DatabaseError("La base de datos no devolvió un número de registros válido.");
  return result.getInt64(column);
}

// The whole table's count, kept beside the lists for the file in the state it was counted in:
// a search without criteria is then told without reading a million records. Not for a file
// with changes pending in a log, which do not show in its state.
std::optional<files::KeptPlace> wholeCountPlace(const std::string& dbPath) {
  if (database::hasPendingWal(dbPath)) return std::nullopt;
  return files::keptPlaceOf(dbPath, "cuenta\n1", "cuenta", "txt");
}

std::optional<SearchCount> keptWholeCount(const files::KeptPlace& place) {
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
void keepWholeCount(const files::KeptPlace& place, const SearchCount& count) {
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

std::string countQuery(const SearchPlan& plan) {
  const std::string fromIndex = plan.keywordOnlyCount();
  if (!fromIndex.empty()) return fromIndex;
  return std::string("SELECT count_distinct(") + kInitiativeKey + "), count(*) FROM " +
         plan.source() + plan.filter();
}

SearchCount countSearchResults(const std::string& dbPath, const SearchPlan& plan,
                               database::QueryWatch* watch) {
  const bool wholeTable = plan.filter().empty() && plan.source() == kTableName;
  const auto place = wholeTable ? wholeCountPlace(dbPath) : std::nullopt;
  if (place)
    if (const auto kept = keptWholeCount(*place)) return *kept;
  if (const auto ofEntry = countOfOneEntry(dbPath, plan, watch)) return *ofEntry;
  const SearchCount count = readingTableOf(plan, [&](database::access::UncopiedTable uncopied) {
    StoreOperation operation(dbPath, watch, uncopied);
    database::Recordset& result = operation.query(countQuery(plan));
    SearchCount counted{countIn(result, 0), countIn(result, 1)};
    // On the same connection, once the count is read.
    counted.almostAll = almostAllIn(operation, plan);
    return counted;
  });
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
