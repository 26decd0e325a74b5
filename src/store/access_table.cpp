#include "store/access_table.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "database/database_format.h"
#include "store/store.h"
#include "text/text.h"

namespace store {

std::optional<database::access::AccessTableSource> accessTableOf(const std::string& dbPath) {
  if (database::detectDatabaseFormat(dbPath) != database::DatabaseFormat::Access)
    return std::nullopt;
  try {
    return database::access::locateAccessTable(dbPath, kTableName);
  } catch (const database::DatabaseError&) {
    return std::nullopt;
  }
}

std::optional<std::vector<std::size_t>> positionsOf(const std::vector<std::string>& columns,
                                                    std::span<const char* const> wanted) {
  std::vector<std::size_t> positions;
  for (const char* name : wanted) {
    const auto found = std::find_if(columns.begin(), columns.end(), [&](const std::string& column) {
      return text::equalsIgnoringAsciiCase(column, name);
    });
    if (found == columns.end()) return std::nullopt;
    positions.push_back(static_cast<std::size_t>(found - columns.begin()));
  }
  return positions;
}

std::optional<SearchCount> countAccessRows(const std::string& dbPath, database::QueryWatch* watch) {
  const auto source = accessTableOf(dbPath);
  if (!source) return std::nullopt;
  constexpr std::uint64_t kRowsBetweenWatchCalls = 4096;
  constexpr const char* kCode[] = {"codigo"};
  try {
    database::access::AccessRows rows(*source);
    const auto code = positionsOf(rows.columnNames(), kCode);
    if (!code || !positionsOf(rows.columnNames(), kInitiativeColumns) || !rows.select(*code))
      return std::nullopt;
    std::optional<database::WatchConsultation> consultation;
    if (watch) consultation.emplace(*watch);
    // trim(ifnull(codigo, '')): SQLite's trim() takes off spaces only; a whole number is
    // compared as its digits.
    std::unordered_set<std::string> codes;
    SearchCount count;
    for (; rows.next(); ++count.records) {
      if (consultation && count.records % kRowsBetweenWatchCalls == 0 && consultation->stopWanted())
        throw database::QueryCancelled();
      codes.emplace(text::trimmedBlanks(rows.value(0).text));
    }
    count.initiatives = static_cast<long long>(codes.size());
    return count;
  } catch (const database::QueryCancelled&) {
    throw;
  } catch (const database::DatabaseError&) {
    return std::nullopt;
  }
}

}  // namespace store
