/*
 * Shadows every table and view of the main schema with a temporary view of the same name that
 * applies COLLATE NOCASE to each column. All names are listed first, then each one's columns are
 * read and its view created. A table whose columns cannot be read is skipped, while a failing
 * CREATE stops at once.
 */
#include "database/jet/jet_views.h"

#include <sqlite3.h>

#include <string>
#include <vector>

#include "database/sqlite_handles.h"
#include "text/text.h"

namespace database::jet {

namespace {

// Collects the first column of every row, with `argument` bound as ?1 unless it is empty; `rc`
// ends as SQLITE_OK after SQLITE_DONE, otherwise it holds the failing code.
std::vector<std::string> columnOf(sqlite3* db, const char* sql, const std::string& argument,
                                  int& rc) {
  std::vector<std::string> values;
  StatementHandle statement;
  rc = prepareSqlite(db, sql, statement);
  if (rc != SQLITE_OK) return values;
  if (!argument.empty())
    sqlite3_bind_text(statement.get(), 1, argument.c_str(), -1, SQLITE_TRANSIENT);
  while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
    values.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)));
  if (rc == SQLITE_DONE) rc = SQLITE_OK;
  return values;
}

}  // namespace

int installJetViews(sqlite3* db) {
  int rc = SQLITE_OK;
  const auto tables =
      columnOf(db,
               "SELECT name FROM main.sqlite_master WHERE type IN ('table', 'view') "
               "AND substr(name, 1, 7) <> 'sqlite_'",
               {}, rc);
  if (rc != SQLITE_OK) return rc;
  for (const std::string& table : tables) {
    // A view of the file that cannot be read (it names what is missing) is left as it is: its
    // queries fail with their own message.
    const auto columns = columnOf(db, "SELECT name FROM pragma_table_info(?1, 'main')", table, rc);
    if (rc != SQLITE_OK || columns.empty()) continue;
    std::string create = "CREATE TEMP VIEW " + text::sqlIdentifier(table) + " AS SELECT ";
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const std::string name = text::sqlIdentifier(columns[c]);
      // Aliasing each column to its own name keeps the view's column names equal to the table's.
      create += (c ? ", " : "") + name + " COLLATE NOCASE AS " + name;
    }
    create += " FROM main." + text::sqlIdentifier(table);
    rc = sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
    // Views created before a failure stay in place.
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

}  // namespace database::jet
