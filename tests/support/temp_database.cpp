/*
 * Helpers for tests: a temporary folder removed on destruction, a new SQLite file filled by
 * running SQL text, an iniciativas table with every column the store lists, and the values of one
 * column read back through database::Recordset. writeInitiativesDatabase builds its whole script
 * first and passes it to writeSqlDatabase, which runs it in a single exec.
 */
#include "support/temp_database.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "store/store.h"

namespace testing_support {

TempFolder::TempFolder() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "propuestario-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place in the string's buffer and creates the folder. If it
  // fails, the constructor throws and no path is kept.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Owner permissions are restored first, so a folder a test made read-only can still be removed.
  // The error codes keep the destructor from throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void writeSqlDatabase(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
    throw std::runtime_error("cannot create test db");
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  // The error text is copied before sqlite3_free releases it, and the database is closed before
  // any throw.
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error("test db: " + message);
}

void writeInitiativesDatabase(const std::string& path, const std::vector<Record>& records) {
  std::string sql = "CREATE TABLE iniciativas (";
  bool first = true;
  for (const char* column : store::kInitiativeColumns) {
    // Every column is TEXT COLLATE NOCASE, so comparisons in the tests ignore letter case.
    sql += std::string(first ? "" : ", ") + column + " TEXT COLLATE NOCASE";
    first = false;
  }
  sql += "); BEGIN;";
  for (const Record& record : records) {
    std::string names, values;
    for (const auto& [name, value] : record) {
      std::string quoted;
      // Quotes are doubled so that a value like O'Brien stays one SQL literal.
      for (char c : value) quoted += c == '\'' ? std::string("''") : std::string(1, c);
      names += (names.empty() ? "" : ", ") + name;
      values += (values.empty() ? "'" : ", '") + quoted + "'";
    }
    // Columns are named explicitly, so the map's alphabetical order does not matter. Columns a
    // record leaves out are NULL.
    sql += "INSERT INTO iniciativas (" + names + ") VALUES (" + values + ");";
  }
  // All the inserts run between BEGIN and COMMIT in one exec call.
  writeSqlDatabase(path, sql + "COMMIT;");
}

std::vector<std::string> column(database::Connection& connection, const std::string& sql,
                                const char* name) {
  database::Recordset records;
  records.open(sql, connection);
  std::vector<std::string> values;
  for (records.moveFirst(); !records.eof(); records.moveNext())
    values.push_back(records.field(name));
  return values;
}

}  // namespace testing_support
