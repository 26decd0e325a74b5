/*
 * Runs Jet-style SQL through Connection and Recordset against an SQLite file, and checks how
 * opening bad files fails. The fixture writes a four-row table t and opens it before each test.
 * The query tests then check case-insensitive comparison, like with wildcards, Mid/InStr/Right,
 * day-first cdate and a hand walk of a Recordset. The opening tests check that missing, empty,
 * foreign, damaged or unreadable files each throw DatabaseError with a Spanish message naming the
 * file and a FailureCause naming the kind of failure.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "database/database.h"
#include "database/jet/jet_functions.h"
#include "support/temp_database.h"

using database::Connection;
using database::DatabaseError;
using database::Recordset;
using testing_support::column;
using testing_support::TempFolder;

namespace {

class DialectTest : public ::testing::Test {
 protected:
  // Row 4 holds the odd values together: a Null name, a code with blanks on both sides, the day
  // 'x' and a one-digit month, so it drops out of the date filters and ends the legislature list
  // with 'LX '.
  void SetUp() override {
    testing_support::writeSqlDatabase(
        folder.file("d.db"),
        "CREATE TABLE t (id INTEGER, name TEXT COLLATE NOCASE, code TEXT COLLATE NOCASE,"
        " d TEXT, m TEXT, y TEXT, n REAL);"
        "INSERT INTO t VALUES (1, 'Árbol', '443-LX', '5', '03', '2010', 5.0);"
        "INSERT INTO t VALUES (2, 'árbol', '778-LXI', '31', '12', '2009', 2.5);"
        "INSERT INTO t VALUES (3, 'arbol', 'SINGUION', '31', '02', '2010', NULL);"
        "INSERT INTO t VALUES (4, NULL, ' 512-LX ', 'x', '1', '2010', NULL);");
    connection.open(folder.file("d.db"));
  }
  // C++ destroys members in reverse order of declaration, so connection is destroyed before the
  // folder that holds its file.
  TempFolder folder;
  Connection connection;
};

}  // namespace

TEST_F(DialectTest, EqualityAndDistinctIgnoreCaseButNotAccents) {
  // 'ÁRBOL' finds 'Árbol' and 'árbol', which differ from it only in case (accented capitals
  // included), but not 'arbol', whose plain a is a different letter.
  EXPECT_EQ(column(connection, "SELECT id FROM t WHERE name = 'ÁRBOL' ORDER BY id", "id"),
            (std::vector<std::string>{"1", "2"}));
  // Distinct folds the same way: 'Árbol' and 'árbol' count once and 'arbol' once, while name <> ''
  // is never true for the Null of row 4, leaving two values.
  EXPECT_EQ(column(connection, "SELECT DISTINCT name FROM t WHERE name <> '' ORDER BY name", "name")
                .size(),
            2u);
}

TEST_F(DialectTest, LikeFoldsAccentedCapitalsAndKeepsWildcards) {
  // The capital pattern letters match lower-case text, and % takes the leading letter whether it
  // is accented or not, so all three spellings match.
  EXPECT_EQ(column(connection, "SELECT id FROM t WHERE name like '%RBOL' ORDER BY id", "id"),
            (std::vector<std::string>{"1", "2", "3"}));
  // 'á' matches 'Á' but not plain 'a', so rows 1 and 2 match and row 3 does not.
  EXPECT_EQ(column(connection, "SELECT id FROM t WHERE name like 'á%' ORDER BY id", "id"),
            (std::vector<std::string>{"1", "2"}));
  // _ takes exactly one character, and an accented letter counts as one, since all three
  // five-letter names match.
  EXPECT_EQ(column(connection, "SELECT id FROM t WHERE name like '_rbol'", "id"),
            (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(column(connection, "SELECT id FROM t WHERE code like '%LX'", "id"),
            (std::vector<std::string>{"1"}));
  // The pattern is 100\% with backslash as escape, so the percent sign must appear literally;
  // '1000' fails because the escaped % matches no other character.
  EXPECT_TRUE(database::jet::likeMatches("100\\%", "100%", U'\\'));
  EXPECT_FALSE(database::jet::likeMatches("100\\%", "1000", U'\\'));
  EXPECT_TRUE(database::jet::likeMatches("%a%b%c%", "xxaxxbxxcxx", 0));
  // The same letters out of order fail, so the wildcards must find a, b and c in sequence, not
  // merely each somewhere.
  EXPECT_FALSE(database::jet::likeMatches("%a%b%c%", "xxaxxcxxbxx", 0));
}

TEST_F(DialectTest, LegislatureExpressionOfTheListQuery) {
  // For '443-LX', InStr gives 4 and Mid yields '-LX' of length 3, so Right(…, 2) is 'LX'. A code
  // without a hyphen ends as an empty text, and ' 512-LX ' keeps its trailing blank. The alias is
  // read back as LEGISLATURA, so column lookup ignores case.
  const auto values = column(connection,
                             "SELECT Right ((Mid([code],InStr([code],'-'))) , (Len((Mid([code], "
                             "InStr([code], '-') ))))-1) AS legislatura FROM t ORDER BY id",
                             "LEGISLATURA");
  EXPECT_EQ(values, (std::vector<std::string>{"LX", "LXI", "", "LX "}));
}

TEST_F(DialectTest, CDateReadsDayFirstAndSkipsRowsThatDoNotConvert) {
  // The bounds read day first, blanks and all, as 1 January 2009 and 31 December 2010. Row 3
  // (31/02/2010) and row 4 (x/1/2010) are not dates and are skipped rather than failing the query.
  EXPECT_EQ(
      column(connection,
             "SELECT id FROM t WHERE (cdate(d&'/'&m&'/'& y)BETWEEN cdate('1 / 01 / 2009' ) AND "
             "cdate('31 / 12 / 2010' )) ORDER BY id",
             "id"),
      (std::vector<std::string>{"1", "2"}));
  // Read day first, 5/03/2010 is 5 March, so a range from that date to itself keeps row 1 only.
  EXPECT_EQ(column(connection,
                   "SELECT id FROM t WHERE cdate(d&'/'&m&'/'&y) BETWEEN cdate('5/03/2010') AND "
                   "cdate('5/03/2010')",
                   "id"),
            (std::vector<std::string>{"1"}));
  // A day of 30,000 blanks and a digit: read in one pass, whether or not a date follows.
  EXPECT_EQ(column(connection, "SELECT cdate(printf('%30001s', '5') & '/03/2010') AS f", "f"),
            (std::vector<std::string>{"2010-03-05"}));
  // The same long day with no month or year gives an empty result instead of a date.
  EXPECT_EQ(column(connection, "SELECT cdate(printf('%30001s', '5')) AS f", "f"),
            (std::vector<std::string>{""}));
}

TEST_F(DialectTest, RecordSetWalkNullsNumbersAndNames) {
  Recordset records;
  records.open("SELECT id, name, n FROM t ORDER BY id", connection);
  // The count is known right after open, before any move.
  EXPECT_EQ(records.recordCount(), 4);
  EXPECT_FALSE(records.bof());
  EXPECT_EQ(records.field("ID"), "1");
  // Field names ignore case, and the REAL 5.0 reads as '5' while 2.5 keeps its fraction.
  EXPECT_EQ(records.field("N"), "5");
  records.moveNext();
  EXPECT_EQ(records.field("n"), "2.5");
  records.moveNext();
  records.moveNext();
  // A Null reads as an empty text; only isNull tells it apart from ''.
  EXPECT_EQ(records.field("name"), "");
  EXPECT_TRUE(records.isNull(records.fieldIndex("name")));
  records.moveNext();
  EXPECT_TRUE(records.eof());
  // Past the last row, reading a field throws. moveFirst returns to row 1, where an unknown field
  // name also throws.
  EXPECT_THROW(records.field("name"), DatabaseError);
  records.moveFirst();
  EXPECT_THROW(records.field("missing"), DatabaseError);

  Recordset empty;
  empty.open("SELECT id FROM t WHERE id > 100", connection);
  // A query without rows is at bof and eof at once.
  EXPECT_TRUE(empty.bof());
  EXPECT_TRUE(empty.eof());
  EXPECT_EQ(empty.recordCount(), 0);
}

TEST_F(DialectTest, QueriesNeverWriteAndBadQueriesGiveSpanishErrors) {
  Recordset records;
  // open refuses a writing statement, and the count that follows shows all four rows still
  // present.
  EXPECT_THROW(records.open("DELETE FROM t", connection), DatabaseError);
  EXPECT_EQ(column(connection, "SELECT count(*) AS c FROM t", "c"),
            (std::vector<std::string>{"4"}));
  try {
    // The quote in it's ends the literal early, so the statement cannot be parsed, and the message
    // must contain 'consulta'.
    records.open("SELECT * FROM t WHERE name = 'it's'", connection);
    FAIL() << "a broken literal must fail";
  } catch (const DatabaseError& error) {
    EXPECT_NE(std::string(error.what()).find("consulta"), std::string::npos);
  }
}

TEST(DatabaseOpening, NamesTheFileAndTheProblem) {
  TempFolder folder;
  // Returns the message of the DatabaseError thrown while opening path, or '(abierta)' when the
  // file opens; other exception types propagate.
  auto messageFor = [](const std::string& path) {
    try {
      Connection connection;
      connection.open(path);
    } catch (const DatabaseError& error) {
      return std::string(error.what());
    }
    return std::string("(abierta)");
  };
  const std::string missing = folder.file("no.mdb");
  EXPECT_NE(messageFor(missing).find("No se encontró"), std::string::npos);
  // The message must carry the full path as well as the problem.
  EXPECT_NE(messageFor(missing).find(missing), std::string::npos);

  // A zero-byte file is reported as empty here, but its cause below is Damaged.
  std::ofstream(folder.file("empty.mdb")).close();
  EXPECT_NE(messageFor(folder.file("empty.mdb")).find("vacío"), std::string::npos);

  std::ofstream(folder.file("text.mdb")) << "esto no es una base de datos";
  EXPECT_NE(messageFor(folder.file("text.mdb")).find("no es una base de datos"), std::string::npos);

  // A SQLite header followed by garbage: damaged, not a crash.
  std::string damaged = std::string("SQLite format 3") + '\0' + std::string(4000, '\x7f');
  std::ofstream(folder.file("damaged.mdb"), std::ios::binary) << damaged;
  EXPECT_NE(messageFor(folder.file("damaged.mdb")).find("dañada"), std::string::npos);

  // Root ignores file permissions, so the unreadable-file check runs only for other users.
  if (geteuid() != 0) {
    testing_support::writeSqlDatabase(folder.file("locked.mdb"), "CREATE TABLE t (a)");
    std::filesystem::permissions(folder.file("locked.mdb"), std::filesystem::perms::none);
    EXPECT_NE(messageFor(folder.file("locked.mdb")).find("permiso"), std::string::npos);
  }

  // Each failure also says its kind, so that no caller reads the sentence to decide.
  auto causeFor = [](const std::string& path) {
    try {
      Connection connection;
      connection.open(path);
    } catch (const DatabaseError& error) {
      return error.cause();
    }
    return database::FailureCause::Other;
  };
  EXPECT_EQ(causeFor(missing), database::FailureCause::NotFound);
  EXPECT_EQ(causeFor(folder.file("empty.mdb")), database::FailureCause::Damaged);
  EXPECT_EQ(causeFor(folder.file("damaged.mdb")), database::FailureCause::Damaged);
  if (geteuid() != 0) {
    EXPECT_EQ(causeFor(folder.file("locked.mdb")), database::FailureCause::NoPermission);
  }
}

TEST(DatabaseOpening, ReadOnlyFolderStillOpens) {
  TempFolder folder;
  testing_support::writeSqlDatabase(folder.file("ro.mdb"),
                                    "CREATE TABLE t (a); INSERT INTO t VALUES (1);");
  // The folder loses write permission, so nothing can be created beside the file, yet opening and
  // reading must still succeed.
  std::filesystem::permissions(
      folder.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  Connection connection;
  EXPECT_NO_THROW(connection.open(folder.file("ro.mdb")));
  EXPECT_EQ(column(connection, "SELECT a FROM t", "a"), (std::vector<std::string>{"1"}));
}
