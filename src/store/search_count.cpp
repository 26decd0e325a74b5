#include "store/search_count.h"

#include <string_view>

#include "store/store.h"

namespace store {

namespace {

// The parts of every SELECT that the query builder writes around its filter.
constexpr std::string_view kSelectAll = "SELECT * FROM ";
constexpr std::string_view kSearchOrder = " ORDER BY folio, tema_general, tema_especifico";

long long countIn(const database::Recordset& result, int column) {
  if (result.storageClass(column) != database::StorageClass::Integer)
    throw database::DatabaseError("La base de datos no devolvió un número de registros válido.");
  return result.getInt64(column);
}

}  // namespace

std::optional<std::string> searchFilter(const std::string& searchSql) {
  const auto records = searchRecords(searchSql);
  if (!records || records->source != "iniciativas") return std::nullopt;
  return records->filter;
}

std::optional<SearchRecords> searchRecords(const std::string& searchSql) {
  const std::string_view sql(searchSql);
  if (!sql.starts_with(kSelectAll) || !sql.ends_with(kSearchOrder)) return std::nullopt;
  const std::string_view from = sql.substr(kSelectAll.size(), sql.size() - kSelectAll.size() - kSearchOrder.size());
  const std::string_view source = from.substr(0, from.find(' '));
  if (source.empty() || source.find_first_of("(),;'\"") != std::string_view::npos) return std::nullopt;
  const std::string_view filter = from.substr(source.size() + (source.size() < from.size() ? 1 : 0));
  // The builder opens its filter with WHERE; an ORDER BY of another search stays out.
  if (filter.find(" ORDER BY ") != std::string_view::npos) return std::nullopt;
  const auto first = filter.find_first_not_of(' ');
  if (first == std::string_view::npos) return SearchRecords{std::string(source), std::string()};
  if (!filter.substr(first).starts_with("WHERE")) return std::nullopt;
  return SearchRecords{std::string(source), " " + std::string(filter)};
}

SearchCount countSearchResults(const std::string& dbPath, const std::string& searchSql,
                               database::QueryWatch* watch) {
  const std::string counted = std::string("SELECT count_distinct(") + kInitiativeKey + "), count(*) FROM ";
  // The builder's table and filter, or any other source a search of the same form reads,
  // without the records' order; anything else is counted whole.
  const auto records = searchRecords(searchSql);
  const std::string source = records ? records->source + records->filter : "(" + searchSql + ")";
  StoreOperation operation(dbPath, watch);
  database::Recordset& result = operation.query(counted + source);
  return {countIn(result, 0), countIn(result, 1)};
}

}  // namespace store
