#pragma once
// Owners of SQLite's handles, so that every way out of a function closes what it opened: a
// connection, a prepared statement, and a transaction rolled back unless it was committed.
#include <sqlite3.h>

#include <memory>
#include <string_view>

namespace database {

struct CloseSqlite {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeSqlite {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using SqliteHandle = std::unique_ptr<sqlite3, CloseSqlite>;
using StatementHandle = std::unique_ptr<sqlite3_stmt, FinalizeSqlite>;

// The name of SQLite's file layer for the system, but for a name "/proc/self/fd/N", which it
// opens as it is: the open file N itself. SQLite's own layer reads such a link and opens the
// file that bears the name it finds there, which another could have put in its place since
// (files::KeptFile). Every connection uses it, and so do the files they attach.
const char* heldFileVfs();

// sqlite3_open_v2 into `db`, which owns the handle even when the opening fails (SQLite then
// gives one to read the error from).
inline int openSqlite(const char* file, int flags, SqliteHandle& db) {
  sqlite3* handle = nullptr;
  const int rc = sqlite3_open_v2(file, &handle, flags, heldFileVfs());
  db.reset(handle);
  return rc;
}

// sqlite3_prepare_v2 of the whole of `sql` into `statement` (null for a text without a
// statement).
inline int prepareSqlite(sqlite3* db, std::string_view sql, StatementHandle& statement) {
  sqlite3_stmt* handle = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &handle, nullptr);
  statement.reset(handle);
  return rc;
}

// A transaction of `db`: once begun, it is rolled back unless committed.
class SqliteTransaction {
 public:
  explicit SqliteTransaction(sqlite3* db) : db_(db) {}
  ~SqliteTransaction() {
    if (open_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;

  int begin() {
    const int rc = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    open_ = rc == SQLITE_OK;
    return rc;
  }
  int commit() {
    const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) open_ = false;
    return rc;
  }

 private:
  sqlite3* db_;
  bool open_ = false;
};

}  // namespace database
