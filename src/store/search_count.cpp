#include "store/search_count.h"

#include "store/store.h"

namespace store {

namespace {

long long countIn(const database::Recordset& result, int column) {
  if (result.storageClass(column) != database::StorageClass::Integer)
    throw database::DatabaseError("La base de datos no devolvió un número de registros válido.");
  return result.getInt64(column);
}

bool almostAllIn(StoreOperation& operation, const SearchPlan& plan) {
  return !plan.almostAllTest().empty() &&
         operation.query("SELECT " + plan.almostAllTest()).getInt64(0) != 0;
}

}  // namespace

SearchCount countSearchResults(const std::string& dbPath, const SearchPlan& plan,
                               database::QueryWatch* watch) {
  StoreOperation operation(dbPath, watch);
  const std::string fromIndex = plan.keywordOnlyCount();
  database::Recordset& result =
      operation.query(!fromIndex.empty() ? fromIndex
                                         : std::string("SELECT count_distinct(") + kInitiativeKey +
                                               "), count(*) FROM " + plan.source() + plan.filter());
  SearchCount count{countIn(result, 0), countIn(result, 1)};
  count.almostAll = almostAllIn(operation, plan);  // on the same connection, once the count is read
  return count;
}

bool findsAlmostAll(const std::string& dbPath, const SearchPlan& plan,
                    database::QueryWatch* watch) {
  if (plan.almostAllTest().empty()) return false;
  StoreOperation operation(dbPath, watch);
  return almostAllIn(operation, plan);
}

}  // namespace store
