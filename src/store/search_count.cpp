#include "store/search_count.h"

#include <charconv>

#include "store/store.h"

namespace store {

namespace {

long long countIn(const database::Recordset& result, int column) {
  const std::string& text = result.field(column);
  long long count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (error != std::errc() || end != text.data() + text.size())
    throw database::DatabaseError("La base de datos no devolvió un número de registros válido.");
  return count;
}

}  // namespace

SearchCount countSearchResults(const std::string& dbPath, const SearchPlan& plan, database::QueryWatch* watch) {
  StoreOperation operation(dbPath, watch);
  database::Recordset& result = operation.query(std::string("SELECT count_distinct(") + kInitiativeKey +
                                                "), count(*) FROM " + plan.source() + plan.filter());
  return {countIn(result, 0), countIn(result, 1)};
}

}  // namespace store
