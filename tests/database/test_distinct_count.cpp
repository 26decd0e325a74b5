// count_distinct counts what count(DISTINCT x) counts with binary comparison, over values of
// every kind and over enough distinct values to make its table grow several times, in memory and
// with its values sent to disk in runs (a bound on its memory of 64 KiB, and none).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/database.h"
#include "support/temp_database.h"

TEST(DistinctCount, CountsAsCountDistinctDoes) {
  testing_support::TempFolder folder;
  testing_support::writeSqlDatabase(
      folder.file("v.db"),
      "CREATE TABLE v (id INTEGER PRIMARY KEY, x, c TEXT COLLATE NOCASE);"
      "INSERT INTO v (x) VALUES ('a'), ('A'), ('a'), ('a '), (' a'), ('á'), ('Á'), (''), (x''), "
      "(x'61'), ('1'),"
      " (1), (1.0), (1.5), (-0.0), (0), ('0'), (NULL), (NULL), (9223372036854775807), "
      "(9.2233720368547758e18),"
      " (-9223372036854775808), (-9.2233720368547758e18), (1e300), (1e300), ('a' || char(0) || "
      "'b'), ('a' || char(0)),"
      " (x'00'), (x'0000'), ('LX'), ('Lx'), ('1-LVII'), ('1-LVII'), ('2-LVII');"
      // Thousands more, in runs of equal values and scattered, texts and numbers.
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000)"
      " INSERT INTO v (x) SELECT CASE i % 3 WHEN 0 THEN (i * 7919) % 9001 WHEN 1 THEN 'k' || (i / "
      "2)"
      " ELSE printf('%d-L', (i * 104729) % 12007) END FROM n;"
      "UPDATE v SET c = x;");
  database::Connection connection;
  connection.open(folder.file("v.db"));
  for (const char* filter : {"", " WHERE id <= 34", " WHERE id % 7 = 3", " WHERE id < 0"}) {
    for (const char* value :
         {"x COLLATE BINARY", "c COLLATE BINARY", "trim(ifnull(c, '')) COLLATE BINARY"}) {
      const std::string from = std::string(" FROM v") + filter;
      const auto sorted = testing_support::column(
          connection, std::string("SELECT count(DISTINCT ") + value + ") AS n" + from, "n");
      for (const char* bound : {"", ", 65536", ", 0"}) {
        const auto fast = testing_support::column(
            connection, std::string("SELECT count_distinct(") + value + bound + ") AS n" + from,
            "n");
        EXPECT_EQ(fast, sorted) << value << bound << filter;
      }
    }
  }
  // The hand-made rows alone: 26 different values by binary comparison (the connection itself
  // compares without regard to case).
  EXPECT_EQ(testing_support::column(connection,
                                    "SELECT count_distinct(x) AS n FROM v WHERE id <= 34", "n"),
            std::vector<std::string>{"26"});
}
