/*
 * Locates the store's table in an Access file and finds where wanted columns sit among its column
 * names. A file in any other format, or an Access file whose table cannot be located, gives
 * nothing instead of an error.
 */
#include "store/access_table.h"

#include <algorithm>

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
    // The first case-insensitive match wins, and positions follow the order of wanted: columns
    // {"Folio","Tema"} with wanted {"TEMA","folio"} give {1, 0}.
    const auto found = std::find_if(columns.begin(), columns.end(), [&](const std::string& column) {
      return text::equalsIgnoringAsciiCase(column, name);
    });
    if (found == columns.end()) return std::nullopt;
    positions.push_back(static_cast<std::size_t>(found - columns.begin()));
  }
  return positions;
}

}  // namespace store
