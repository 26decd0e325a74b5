// A filter's cdate over joined parts runs as one call, cdate_joined, over the parts: the
// rewrite touches filters only, and the call reads every kind of part (numbers, texts with
// blanks or times, blobs, Nulls, texts with a NUL) to the same day as the joined text does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/database.h"
#include "database/jet/joined_dates.h"
#include "support/temp_database.h"

using database::jet::fuseJoinedDates;

// Each pair is a query and the text fuseJoinedDates must return. Only a cdate in a filter over a
// plain || chain of bare, bracketed or quoted names and string literals becomes cdate_joined. A
// chain in the select list, in a subquery, with one part, extra parentheses, a call, arithmetic, a
// qualified name, a number, a comment or inside a literal stays as written. An unfinished
// statement also stays as written.
TEST(JoinedDates, FiltersAloneAreRewritten) {
  // sql is the query as written; run is the text expected after the rewrite.
  struct Case {
    const char* sql;
    const char* run;
  } cases[] = {
      {"SELECT * FROM t WHERE (cdate(d||'/'||m||'/'|| y)BETWEEN cdate('1 / 01 / 2009' ) AND x)",
       "SELECT * FROM t WHERE (cdate_joined(d, '/', m, '/', y)BETWEEN cdate('1 / 01 / 2009' ) AND "
       "x)"},
      {"select a from t where CDate ( [d] || '-' || \"m\" || `y` ) > 1",
       "select a from t where cdate_joined([d], '-', \"m\", `y`) > 1"},
      {"SELECT cdate(d||m) FROM t WHERE cdate(d||m) > 1",
       "SELECT cdate(d||m) FROM t WHERE cdate_joined(d, m) > 1"},
      {"SELECT (SELECT 1 FROM u WHERE x), cdate(d||m) FROM t",
       "SELECT (SELECT 1 FROM u WHERE x), cdate(d||m) FROM t"},
      {"SELECT a FROM t WHERE b IN (SELECT cdate(d||m) FROM u)",
       "SELECT a FROM t WHERE b IN (SELECT cdate(d||m) FROM u)"},
      {"SELECT a FROM t WHERE cdate(d) > 1", "SELECT a FROM t WHERE cdate(d) > 1"},
      {"SELECT a FROM t WHERE cdate((d||m)) > 1", "SELECT a FROM t WHERE cdate((d||m)) > 1"},
      {"SELECT a FROM t WHERE cdate(f(d)||m) > 1", "SELECT a FROM t WHERE cdate(f(d)||m) > 1"},
      {"SELECT a FROM t WHERE cdate(d||m + 1) > 1", "SELECT a FROM t WHERE cdate(d||m + 1) > 1"},
      {"SELECT a FROM t WHERE cdate(t.d||m) > 1", "SELECT a FROM t WHERE cdate(t.d||m) > 1"},
      {"SELECT a FROM t WHERE cdate(d||5) > 1", "SELECT a FROM t WHERE cdate(d||5) > 1"},
      {"SELECT a FROM t WHERE cdate(d||/*x*/m) > 1", "SELECT a FROM t WHERE cdate(d||/*x*/m) > 1"},
      {"SELECT a FROM t WHERE x = 'cdate(d||m)' AND [where cdate(d||m)] = 1 -- cdate(d||m)\n",
       "SELECT a FROM t WHERE x = 'cdate(d||m)' AND [where cdate(d||m)] = 1 -- cdate(d||m)\n"},
      {"SELECT a FROM t WHERE cdate(d||'it''s' ", "SELECT a FROM t WHERE cdate(d||'it''s' "},
      {"SELECT a FROM t WHERE mycdate(d||m) > 1", "SELECT a FROM t WHERE mycdate(d||m) > 1"},
  };
  // Checks the rewrite as text only; no database is involved.
  for (const Case& c : cases) EXPECT_EQ(fuseJoinedDates(c.sql), c.run) << c.sql;
}

TEST(JoinedDates, PartsReadAsTheirJoinedText) {
  testing_support::TempFolder folder;
  // Columns without a declared type keep each value's own kind.
  testing_support::writeSqlDatabase(folder.file("p.db"),
                                    "CREATE TABLE p (id INTEGER PRIMARY KEY, d, m, y);"
                                    "INSERT INTO p (d, m, y) VALUES (5, 3, 2010), (31, 12, 2009), "
                                    "(29, 2, 2008), (29, 2, 2009), (0, 1, 2010),"
                                    " (1, 0, 2010), (1, 13, 2010), (100, 1, 2010), (5, 3, 999), "
                                    "(5, 3, 10000), (-5, 3, 2010), (5, -3, 2010),"
                                    " ('05', '03', '2010'), (' 5', '03', '2010'), ('5 ', '3', ' "
                                    "2010'), ('5', '03', '2010 14:30'),"
                                    " ('5', '03', '2010 25:00'), ('', '', ''), ('x', '1', '2010'), "
                                    "('5', '03', '201'), ('5', '3', '2010-'),"
                                    " (5.0, 3.0, 2010.0), (5.5, 3, 2010), (1e0, 3, 2010), (NULL, "
                                    "3, 2010), (5, NULL, 2010), (5, 3, NULL),"
                                    " (x'35', x'33', x'32303130'), (x'3500', 3, 2010), (5, 3, "
                                    "'2010' || char(0) || 'x'), (5, '3/2010', ''),"
                                    " ('2010-03-05', '', ''), (9223372036854775807, 3, 2010), "
                                    "('5', '.', '2010'), ('١', '3', '2010'),"
                                    " (printf('%70s', '5'), '03', '2010'), (5, 3, "
                                    "printf('2010%70s', '')), (5, printf('%70s', ''), 2010);");
  // Untyped columns keep numbers, reals, blobs and texts with blanks, times or a NUL as they were
  // inserted.
  database::Connection connection;
  connection.open(folder.file("p.db"));
  // The filter runs joined; the same parts inside parentheses run as SQLite joins them.
  const auto joined =
      testing_support::column(connection,
                              "SELECT id FROM p WHERE cdate(d&'/'&m&'/'&y) BETWEEN "
                              "cdate('1/01/0100') AND cdate('31/12/9999') ORDER BY id",
                              "id");
  // Doubled parentheses keep the chain from being fused, so this query joins the parts as text
  // first and gives the answer to compare against.
  const auto general =
      testing_support::column(connection,
                              "SELECT id FROM p WHERE cdate((d&'/'&m&'/'&y)) BETWEEN "
                              "cdate('1/01/0100') AND cdate('31/12/9999') ORDER BY id",
                              "id");
  EXPECT_EQ(joined, general);
  // Eleven of the 38 rows fall in range, among them row 3 (29 February 2008) but not row 4 (29
  // February 2009), and not row 22, whose real parts join as 5.0, 3.0 and 2010.0.
  EXPECT_EQ(joined, (std::vector<std::string>{"1", "2", "3", "13", "14", "15", "16", "28", "30",
                                              "36", "37"}));
  // Row by row, Nulls included.
  const auto both =
      testing_support::column(connection,
                              "SELECT coalesce(cdate_joined(d, '/', m, '/', y), '-') || ' ' || "
                              "coalesce(cdate(d || '/' || m || '/' || y), '-') AS b"
                              " FROM p ORDER BY id",
                              "b");
  // One line per inserted row, with the two results side by side and '-' standing for a Null from
  // either call.
  ASSERT_EQ(both.size(), 38u);
  // The text before the first blank must equal everything after it, so both calls agree on every
  // row, Nulls included.
  for (const std::string& row : both)
    EXPECT_EQ(row.substr(0, row.find(' ')), row.substr(row.find(' ') + 1)) << row;
}
