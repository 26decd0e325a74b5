#include "store/search_count.h"

#include <charconv>

#include "store/store.h"

namespace store {

long long countSearchResults(const std::string& dbPath, const std::string& searchSql,
                             database::QueryWatch* watch) {
  StoreOperation operation(dbPath, watch);
  database::Recordset& result = operation.query("SELECT count(*) FROM (" + searchSql + ")");
  const std::string& text = result.field(0);
  long long count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (error != std::errc() || end != text.data() + text.size())
    throw database::DatabaseError("La base de datos no devolvió un número de registros válido.");
  return count;
}

}  // namespace store
