// Database files that other programs made or are using: whatever the file declares or
// whatever state another program left it in, the connection reads it as Jet would, names the
// real cause when it cannot, and never changes the file or writes beside it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "database/database.h"
#include "database/query_watch.h"
#include "support/temp_database.h"

using database::Connection;
using database::DatabaseError;
using testing_support::column;
using testing_support::TempFolder;
using testing_support::writeSqlDatabase;
using Values = std::vector<std::string>;

namespace {

// Reads the whole file in binary, so a test can compare bytes before and after and catch any
// write, even one that keeps the size.
std::string bytesOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Sorted, so two listings compare equal whatever the directory order; any journal, WAL or other
// file created beside the database shows as an extra name.
Values filesIn(const std::string& folder) {
  Values names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Lets unique_ptr close the handle, so an OtherProgram keeps its connection, with any lock or open
// transaction, until it is destroyed.
struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using OtherProgram = std::unique_ptr<sqlite3, SqliteCloser>;

// Another program's connection, left open after running `sql`.
OtherProgram otherProgram(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  // Wrapped before exec, so the handle is closed even when exec fails and the function throws.
  OtherProgram program(db);
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db));
  return program;
}

// Five rows in three names up to case, Árbol/árbol, arbol and Casa/CASA, with ids whose text order
// (1, 10, 2, 20, 3) differs from their numeric order.
constexpr const char* kRows =
    "CREATE TABLE t (id INTEGER, name TEXT);"
    "INSERT INTO t VALUES (10, 'Árbol'), (2, 'árbol'), (3, 'arbol'), (1, 'Casa'), (20, 'CASA');";

}  // namespace

TEST(JetTextComparison, HoldsWhateverTheFileDeclares) {
  // The name column is declared four ways: NOCASE, plain TEXT, no type, and a view over the
  // renamed table. Every query must give the same answer for each.
  const std::pair<const char*, std::string> files[] = {
      {"declared NOCASE",
       "CREATE TABLE t (id INTEGER, name TEXT COLLATE NOCASE);"
       "INSERT INTO t VALUES (10, 'Árbol'), (2, 'árbol'), (3, 'arbol'), (1, 'Casa'), (20, "
       "'CASA');"},
      {"plain TEXT", kRows},
      {"no declared types",
       "CREATE TABLE t (id, name);"
       "INSERT INTO t VALUES (10, 'Árbol'), (2, 'árbol'), (3, 'arbol'), (1, 'Casa'), (20, "
       "'CASA');"},
      {"a view of the file",
       std::string(kRows) + "ALTER TABLE t RENAME TO datos; CREATE VIEW t AS SELECT * FROM datos;"},
  };
  // NOT IN and <> 'casa' leave ids 2 and 10; DISTINCT, UNION and GROUP BY each see three names, in
  // groups of 1, 2 and 2. ORDER BY name puts arbol (3) first, then 2 and 10, then 1 and 20.
  const std::pair<const char*, Values> queries[] = {
      {"SELECT id FROM t WHERE name = 'ÁRBOL' ORDER BY id", {"2", "10"}},
      {"SELECT id FROM t WHERE name <> 'casa' AND name NOT IN ('ARBOL') ORDER BY id", {"2", "10"}},
      {"SELECT count(*) AS id FROM (SELECT DISTINCT name FROM t)", {"3"}},
      {"SELECT count(*) AS id FROM (SELECT name FROM t WHERE id < 5 UNION SELECT name FROM t WHERE "
       "id > 5)",
       {"3"}},
      {"SELECT count(*) AS id FROM t GROUP BY name ORDER BY 1", {"1", "2", "2"}},
      {"SELECT id FROM t ORDER BY name, id", {"3", "2", "10", "1", "20"}},
      {"SELECT id FROM t ORDER BY id", {"1", "2", "3", "10", "20"}},  // numbers stay numbers
  };
  for (const auto& [kind, sql] : files) {
    TempFolder folder;
    writeSqlDatabase(folder.file("d.db"), sql);
    const std::string before = bytesOf(folder.file("d.db"));
    Connection connection;
    connection.open(folder.file("d.db"));
    for (const auto& [query, expected] : queries)
      EXPECT_EQ(column(connection, query, "id"), expected) << kind << ": " << query;
    // Closed before the bytes are compared, so anything written on close is caught as well.
    connection.close();
    EXPECT_EQ(bytesOf(folder.file("d.db")), before) << kind;
  }
}

TEST(HostileFiles, ReadWithoutWritingOrNameTheCause) {
  struct Case {
    const char* kind;
    // Builds d.db in the folder; what it returns stays open while the file is read.
    std::function<OtherProgram(const TempFolder&)> build;
    // Expected when the file opens; message and cause are used only when it does not.
    Values rows;          // ids read when the file opens
    const char* message;  // part of the message when it does not
    database::FailureCause cause = database::FailureCause::Other;  // and the kind of failure
  };
  const auto plain = [](const TempFolder& folder) { writeSqlDatabase(folder.file("d.db"), kRows); };
  const Case cases[] = {
      {"WAL, read-only folder",
       [&](const TempFolder& folder) {
         // WAL mode in a folder that allows no new file, so nothing can be created beside d.db,
         // yet the five rows must be counted.
         writeSqlDatabase(folder.file("d.db"), std::string("PRAGMA journal_mode=WAL;") + kRows);
         std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_exec);
         return OtherProgram();
       },
       {"5"},
       nullptr},
      {"WAL with another program's changes",
       [&](const TempFolder& folder) {
         writeSqlDatabase(folder.file("d.db"), std::string("PRAGMA journal_mode=WAL;") + kRows);
         // wal_autocheckpoint=0 keeps the new row in the WAL file rather than copying it into
         // d.db, so a count of 6 requires reading the WAL.
         return otherProgram(folder.file("d.db"),
                             "PRAGMA wal_autocheckpoint=0; INSERT INTO t VALUES (30, 'nuevo');");
       },
       {"6"},
       nullptr},
      {"locked by a writer",
       [&](const TempFolder& folder) {
         plain(folder);
         // The exclusive transaction stays open while the returned handle lives, so opening meets
         // a held lock.
         return otherProgram(folder.file("d.db"),
                             "BEGIN EXCLUSIVE; INSERT INTO t VALUES (30, 'x');");
       },
       {},
       "está en uso por otro programa; intente de nuevo.",
       database::FailureCause::InUse},
      {"hot journal of a writer that stopped midway",
       [&](const TempFolder& folder) {
         plain(folder);
         // A one-page cache and 3000-byte blobs make the writer spill changed pages into d.db
         // before any commit, so the file and its rollback journal are caught mid-change.
         OtherProgram writer = otherProgram(
             folder.file("d.db"),
             "PRAGMA cache_size=1; BEGIN; INSERT INTO t SELECT id + 100, randomblob(3000) FROM t;"
             "UPDATE t SET name = 'cambiado';");
         // The writer's files as they are mid-change: what a crash would leave behind.
         std::filesystem::copy_file(folder.file("d.db"), folder.file("h.db"));
         std::filesystem::copy_file(folder.file("d.db-journal"), folder.file("h.db-journal"));
         // Closing the writer rolls back and removes its journal. Moving the copies into place
         // afterwards leaves a journal with no program behind it.
         writer.reset();
         std::filesystem::rename(folder.file("h.db"), folder.file("d.db"));
         std::filesystem::rename(folder.file("h.db-journal"), folder.file("d.db-journal"));
         return OtherProgram();
       },
       {},
       "tiene un cambio que otro programa dejó sin terminar",
       database::FailureCause::UnfinishedChange},
  };
  for (const Case& test : cases) {
    TempFolder folder;
    // Held for the whole case, so another program's lock or WAL stays in place while the file is
    // read.
    const OtherProgram other = test.build(folder);
    const std::string before = bytesOf(folder.file("d.db"));
    const Values filesBefore = filesIn(folder.path());
    try {
      Connection connection;
      connection.open(folder.file("d.db"));
      EXPECT_EQ(column(connection, "SELECT count(*) AS n FROM t", "n"), test.rows) << test.kind;
      EXPECT_EQ(filesIn(folder.path()), filesBefore) << test.kind;
    } catch (const DatabaseError& error) {
      // A case without a message must open; ASSERT ends the whole test here, skipping the
      // remaining cases.
      ASSERT_NE(test.message, nullptr) << test.kind << ": " << error.what();
      EXPECT_NE(std::string(error.what()).find(test.message), std::string::npos) << error.what();
      // A lock or an unfinished change must never be reported as damage.
      EXPECT_EQ(std::string(error.what()).find("dañada"), std::string::npos) << error.what();
      EXPECT_EQ(error.cause(), test.cause) << test.kind;
    }
    // Checked on both paths: neither reading nor failing may change d.db.
    EXPECT_EQ(bytesOf(folder.file("d.db")), before) << test.kind;
  }
}

TEST(QueryWatch, StopsAnEndlessQueryAndHearsThatItStillRuns) {
  // queryCancelled stays false until the first queryStillRunning report, so a query is cancelled
  // only after the connection has reported at least once that it still runs.
  struct CancelOnFirstReport : database::QueryWatch {
    bool reported = false;
    bool queryCancelled() override { return reported; }
    void queryStillRunning() override { reported = true; }
  } watch;
  TempFolder folder;
  // The view counts upward without end, so a DISTINCT or a sort over t never finishes on its own.
  writeSqlDatabase(
      folder.file("d.db"),
      "CREATE VIEW t AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
      "SELECT n AS id, 'nombre ' || n AS name FROM r;");
  Connection connection;
  connection.setQueryWatch(&watch);
  connection.open(folder.file("d.db"));
  for (const char* endless : {"SELECT DISTINCT name FROM t", "SELECT id FROM t ORDER BY name"}) {
    // Reset before each query, so each must report on its own before it is stopped.
    watch.reported = false;
    EXPECT_THROW(column(connection, endless, "name"), database::QueryCancelled) << endless;
    EXPECT_TRUE(watch.reported);
  }
}
