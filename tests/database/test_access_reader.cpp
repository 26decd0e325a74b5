// Reading real Access files (Jet 3 and Jet 4) through the database layer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>
#include <tuple>
#include <vector>

#include "database/database.h"
#include "export/export.h"
#include "store/choice_lists.h"
#include "store/store.h"
#include "support/temp_database.h"

using database::Connection;
using database::DatabaseError;
using database::Recordset;
using testing_support::column;
using testing_support::TempFolder;

namespace {

// The test files are found under the folder given by PROPUESTARIO_TESTDATA.
const std::string kAccessFolder = std::string(PROPUESTARIO_TESTDATA) + "/access";
const std::string kNorthwind = kAccessFolder + "/nwind.mdb";            // Jet 3
const std::string kDateTest = kAccessFolder + "/DateTestDatabase.mdb";  // Jet 4

// Every test skips when either file is missing, unless the environment variable CI is exactly
// "true", in which case the test fails instead.
class AccessFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::filesystem::exists(kNorthwind) && std::filesystem::exists(kDateTest)) return;
    // On a machine outside the project's workplace the files may be missing; CI must have them.
    const char* ci = std::getenv("CI");
    if (ci && std::string_view(ci) == "true")
      FAIL() << "CI=true y faltan los archivos de Access de prueba en " << kAccessFolder;
    GTEST_SKIP() << "No están los archivos de Access de prueba en " << kAccessFolder;
  }
};

// Expects exactly one record and returns its first field. With no record, it returns an empty
// string rather than reading field 0, so the test reports the count instead of failing on the
// read; with several records, it returns the first record's field.
std::string single(Connection& connection, const std::string& sql) {
  Recordset records;
  records.open(sql, connection);
  EXPECT_EQ(records.recordCount(), 1) << sql;
  return records.recordCount() ? records.field(0) : std::string();
}

// Returns the DatabaseError text, or an empty string if opening worked; any other exception
// propagates. The connection goes out of scope inside the try block.
std::string messageOfOpening(const std::string& path, const std::string& table = {}) {
  try {
    Connection connection;
    connection.open(path, table);
  } catch (const DatabaseError& error) {
    return error.what();
  }
  return "";
}

// Reads the whole file; a file that cannot be opened gives an empty vector.
std::vector<char> bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the file or truncates it before writing.
void writeBytes(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The table count comes from sqlite_master, so the connection answers SQL through SQLite tables
// built from the Access file.
TEST_F(AccessFileTest, ReadsEveryTableOfBothFilesWithTheirRowCounts) {
  const std::map<std::string, std::map<std::string, long long>> expected = {
      {kNorthwind,
       {{"Order Details", 2155},
        {"Orders", 830},
        {"Products", 77},
        {"Shippers", 3},
        {"Categories", 8},
        {"Customers", 91},
        {"Employees", 9},
        {"Suppliers", 29},
        {"Umsätze", 830}}},
      {kDateTest, {{"DateTest", 6}}}};
  for (const auto& [file, tables] : expected) {
    Connection connection;
    connection.open(file);
    EXPECT_EQ(
        column(connection, "SELECT name FROM sqlite_master WHERE type = 'table'", "name").size(),
        tables.size())
        << file;
    for (const auto& [table, rows] : tables) {
      Recordset records;
      // The brackets allow names that contain spaces, such as "Order Details".
      records.open("SELECT * FROM [" + table + "]", connection);
      EXPECT_EQ(records.recordCount(), rows) << file << " " << table;
      EXPECT_FALSE(connection.tableColumns(table).empty()) << table;
    }
  }
}

TEST_F(AccessFileTest, Jet3TextArrivesAsUtf8WithAccentsAndNulls) {
  Connection connection;
  connection.open(kNorthwind);
  Recordset records;
  records.open("SELECT * FROM Customers WHERE CustomerID = 'ANATR'", connection);
  ASSERT_EQ(records.recordCount(), 1);
  EXPECT_EQ(records.field("Address"), "Avda. de la Constitución 2222");
  EXPECT_EQ(records.field("city"), "México D.F.");  // column names without regard to case
  const int region = records.fieldIndex("Region");
  // A null field reads as "", so only isNull tells it apart from empty text.
  EXPECT_TRUE(records.isNull(region));
  EXPECT_EQ(records.field(region), "");
  EXPECT_FALSE(records.isNull(records.fieldIndex("Fax")));
  EXPECT_EQ(single(connection, "SELECT City FROM Suppliers WHERE SupplierID = '10'"), "São Paulo");
  // The columns are text compared as the application does: case-insensitive, accent-sensitive.
  EXPECT_EQ(single(connection, "SELECT count(*) FROM Customers WHERE City = 'MÉXICO D.F.'"), "5");
  // Without the accent, the city matches nothing, which shows that comparisons are
  // accent-sensitive.
  EXPECT_EQ(single(connection, "SELECT count(*) FROM Customers WHERE City = 'Mexico D.F.'"), "0");
  EXPECT_EQ(single(connection, "SELECT count(*) FROM Customers WHERE City like '%xico%'"), "5");
  // A table whose name has a non-ASCII letter can be queried without brackets.
  EXPECT_EQ(single(connection, "SELECT count(*) FROM Umsätze"), "830");
}

TEST_F(AccessFileTest, NumbersReadAsAUserWritesThem) {
  Connection connection;
  connection.open(kNorthwind);
  // Currency, integers, a Yes/No field, a real number with decimals.
  EXPECT_EQ(single(connection, "SELECT UnitPrice FROM Products WHERE ProductID = '1'"), "18");
  EXPECT_EQ(single(connection, "SELECT UnitsInStock FROM Products WHERE ProductID = '1'"), "39");
  EXPECT_EQ(single(connection, "SELECT Discontinued FROM Products WHERE ProductID = '1'"), "Falso");
  EXPECT_EQ(single(connection, "SELECT Freight FROM Orders WHERE OrderID = '10330'"), "12.75");
  EXPECT_EQ(
      single(connection,
             "SELECT UnitPrice FROM [Order Details] WHERE OrderID = '10248' AND ProductID = '42'"),
      "9.8");
}

TEST_F(AccessFileTest, DatesReadDayFirstIncludingBefore1900AndYear9999) {
  Connection connection;
  connection.open(kDateTest);
  // Adding 0 to IDCol sorts the rows by numeric value. The dates print day first with a two-digit
  // month and a four-digit year, so year 632 becomes "0632".
  EXPECT_EQ(
      column(connection, "SELECT DateTimeCol FROM DateTest ORDER BY 0 + IDCol", "DateTimeCol"),
      (std::vector<std::string>{"2/12/2021", "1/01/9999", "1/01/1898", "1/01/0632", "2/12/2021",
                                "2/12/2021"}));
  EXPECT_EQ(single(connection, "SELECT DateCol FROM DateTest WHERE IDCol = '3'"), "1/01/1899");
  // cdate yields year-month-day. Here the three rows dated 2 December 2021 fall between 1 and 31
  // December, giving "3".
  EXPECT_EQ(single(connection, "SELECT cdate(DateTimeCol) FROM DateTest WHERE IDCol = '3'"),
            "1898-01-01");
  EXPECT_EQ(single(connection,
                   "SELECT count(*) FROM DateTest WHERE cdate(DateTimeCol) BETWEEN "
                   "cdate('1/12/2021') AND cdate('31/12/2021')"),
            "3");
  // Memo text keeps its stored line break (CR LF); the escaped text is the stored text.
  EXPECT_EQ(single(connection, "SELECT LongTextCol FROM DateTest WHERE IDCol = '6'"),
            "New line\r\nin field");
  EXPECT_EQ(single(connection, "SELECT ShortTextCol FROM DateTest WHERE IDCol = '5'"),
            "Escaped new line \\r\\n in field");
  // Employees' dates and a long memo come from the Jet 3 file.
  Connection northwind;
  northwind.open(kNorthwind);
  EXPECT_EQ(single(northwind, "SELECT BirthDate FROM Employees WHERE EmployeeID = '1'"),
            "8/12/1948");
  // A length of more than two characters means Len returned at least 100, so the memo was read
  // well past its start.
  EXPECT_GT(single(northwind, "SELECT Len(Notes) FROM Employees WHERE EmployeeID = '1'").size(),
            2u);
}

// Both filling the criteria lists and exporting must report the same missing-table message, and a
// failed export must not leave a workbook behind.
TEST_F(AccessFileTest, AFileWithoutTheInitiativesTableGivesTheMissingTableMessage) {
  for (const std::string& file : {kNorthwind, kDateTest}) {
    const std::string expected =
        "La base de datos «" + file + "» no contiene la tabla «iniciativas».";
    try {
      store::fillCriteriaLists(file);
      ADD_FAILURE() << "sin error para " << file;
    } catch (const DatabaseError& error) {
      EXPECT_EQ(error.what(), expected);
    }
    TempFolder folder;
    const auto result = exporting::exportSearchResults(
        "SELECT * FROM iniciativas", {file, folder.path(), folder.file("libro.xlsx")});
    EXPECT_EQ(result.status, exporting::ExportResult::Status::Failed);
    EXPECT_NE(result.message.find(expected), std::string::npos) << result.message;
    EXPECT_FALSE(std::filesystem::exists(folder.file("libro.xlsx")));
  }
}

TEST_F(AccessFileTest, KeepsOneCopyPerFileAndNeverAStaleOne) {
  TempFolder folder;
  ::setenv("XDG_CACHE_HOME", folder.file("cache").c_str(), 1);
  const std::string path = folder.file("Propuestario.mdb");
  std::filesystem::copy_file(kDateTest, path);
  {
    Connection first, second;
    // The table names differ only in case, and both connections open the same kept copy.
    first.open(path, "datetest");
    second.open(path, "DateTest");  // the kept copy, opened twice at once
    EXPECT_EQ(single(first, "SELECT count(*) FROM DateTest"), "6");
    EXPECT_EQ(single(second, "SELECT typeof(IDCol) FROM DateTest LIMIT 1"), "integer");
  }
  // The same file with its rows gone is refused, never served from the kept copy.
  auto bytes = bytesOf(kDateTest);
  const std::size_t pages = bytes.size() / 4096;
  // For each qualifying page, it copies four bytes at offset 4 into table and zeroes bytes 12 and
  // 13, as the inline comments describe.
  for (std::size_t page = 3; page < pages; ++page) {
    std::uint32_t table = 0;
    std::memcpy(&table, bytes.data() + page * 4096 + 4, 4);
    if (bytes[page * 4096] == 1 && table > 2 &&
        table < pages)  // a data page of a table but the catalog
      bytes[page * 4096 + 12] = bytes[page * 4096 + 13] = 0;  // its row count
  }
  writeBytes(path, bytes);
  const std::string refused = messageOfOpening(path, "DateTest");
  EXPECT_NE(refused.find("La tabla «DateTest» de la base de datos «" + path +
                         "» está dañada: se leyó 1 de 6 registros."),  // one, in the singular
            std::string::npos)
      << refused;
  EXPECT_NE(refused.find(" de 6 registros."), std::string::npos) << refused;
  // Whole again: read afresh, and its copy replaces the earlier one.
  std::filesystem::copy_file(kDateTest, path, std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(messageOfOpening(path, "DateTest"), "");
  const std::string copies = folder.file("cache/propuestario");
  // Exactly one entry in the copies folder shows that the copy of the whole file replaced the
  // earlier one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(copies),
                          std::filesystem::directory_iterator()),
            1);
  // Another file under the same name is read afresh; the copy is read-only, as the file is.
  std::filesystem::copy_file(kNorthwind, path, std::filesystem::copy_options::overwrite_existing);
  Connection connection;
  connection.open(path, "Customers");
  EXPECT_EQ(single(connection, "SELECT count(*) FROM Customers"), "91");
  Recordset records;
  // The DELETE must throw and leave all 91 rows in place.
  EXPECT_THROW(records.open("DELETE FROM Customers", connection), DatabaseError);
  EXPECT_EQ(single(connection, "SELECT count(*) FROM Customers"), "91");
  ::unsetenv("XDG_CACHE_HOME");
}

// Only the table asked for is read: a damaged table elsewhere in the file does not stop it.
TEST_F(AccessFileTest, ADamagedTableElsewhereDoesNotStopTheReading) {
  TempFolder folder;
  ::setenv("XDG_CACHE_HOME", folder.file("cache").c_str(), 1);
  Connection customers;
  customers.open(kNorthwind, "Order Details");
  const std::string ordersPage = single(customers, "SELECT count(*) FROM [Order Details]");
  auto bytes = bytesOf(kNorthwind);
  const std::string path = folder.file("nwind.mdb");
  // Every data page of the order details (Jet 3 pages of 2048 bytes) loses its rows.
  int wiped = 0;
  // Pages that pass the byte tests get everything from offset 10 onwards filled with 0xee. wiped
  // counts them, and the ASSERT makes sure the file was really changed.
  for (std::size_t page = 3; page < bytes.size() / 2048; ++page) {
    char* at = bytes.data() + page * 2048;
    if (at[0] == 1 && at[8] != 0 && at[9] == 0 && std::count(at + 10, at + 2048, '\0') < 100) {
      std::fill(at + 10, at + 2048, '\xee');
      ++wiped;
    }
  }
  ASSERT_GT(wiped, 0);
  writeBytes(path, bytes);
  // Opening with no table name reads every table, so the damage is reported.
  EXPECT_NE(messageOfOpening(path).find("está dañada"), std::string::npos);
  Connection connection;
  // Asking only for "Shippers" does not read the damaged table.
  EXPECT_NO_THROW(connection.open(path, "Shippers"));
  ::unsetenv("XDG_CACHE_HOME");
}

TEST_F(AccessFileTest, BadFilesGiveAClearMessageNamingTheFile) {
  TempFolder folder;
  const auto original = bytesOf(kDateTest);
  struct Case {
    const char* name;
    std::vector<char> bytes;
    const char* expected;
  };
  // One file is cut just past half its size; the other keeps only its first 4096-byte page.
  std::vector<char> truncated(original.begin(), original.begin() + original.size() / 2 + 100);
  std::vector<char> headerOnly(original.begin(), original.begin() + 4096);
  std::vector<char> badVersion = original;
  // Only this byte changes; the case list expects the unknown-version message for this file.
  badVersion[0x14] = 0x42;
  std::vector<char> noCatalog = original;  // the catalog's page wiped
  std::fill(noCatalog.begin() + 2 * 4096, noCatalog.begin() + 3 * 4096, '\xff');
  // The first row of every page of a user table claims 32,767 variable-length columns.
  std::vector<char> columnCount = original;
  for (std::size_t page = 3; page < original.size() / 4096; ++page) {
    auto* at = reinterpret_cast<unsigned char*>(columnCount.data() + page * 4096);
    std::uint32_t table = 0;
    std::memcpy(&table, at + 4, 4);
    // Skips pages that fail the same data-page tests used above, and pages whose bytes 12 and 13
    // are both zero.
    if (at[0] != 1 || table <= 2 || table >= original.size() / 4096 || (at[12] | at[13]) == 0)
      continue;
    // The null mask takes one byte per eight columns, rounded up; for example, 10 columns give (10
    // + 7) / 8 = 2 bytes.
    const std::size_t start = (at[14] | at[15] << 8) & 0x1fff,
                      nullMask = ((at[start] | at[start + 1] << 8) + 7) / 8;
    // Bytes 0xff and 0x7f, low byte first, form 0x7fff, which is the 32,767 of the comment above.
    at[4095 - nullMask - 1] = 0xff;
    at[4095 - nullMask] = 0x7f;
  }
  // The same in a Jet 3 file (pages of 2048 bytes, one byte per count): 255 variable-length
  // columns, whose offsets would lie before the row.
  std::vector<char> jet3ColumnCount = bytesOf(kNorthwind);
  for (std::size_t page = 3; page < jet3ColumnCount.size() / 2048; ++page) {
    auto* at = reinterpret_cast<unsigned char*>(jet3ColumnCount.data() + page * 2048);
    std::uint32_t table = 0;
    std::memcpy(&table, at + 4, 4);
    if (at[0] != 1 || table <= 2 || table >= jet3ColumnCount.size() / 2048 || (at[8] | at[9]) == 0)
      continue;
    const std::size_t start = (at[10] | at[11] << 8) & 0x1fff, nullMask = (at[start] + 7) / 8;
    // The one-byte count 0xff is 255; it is written only when its position lies after the row's
    // start.
    if (start < 2047 - nullMask) at[2047 - nullMask] = 0xff;
  }
  const std::string text = "Esto no es una base de datos.\n";
  const std::vector<Case> cases = {
      {"truncada.mdb", truncated, "está incompleta o dañada"},
      {"encabezado.mdb", headerOnly, "está incompleta o dañada"},
      {"version.mdb", badVersion, "versión de Access que el programa no conoce"},
      {"catalogo.mdb", noCatalog, "está dañada"},
      {"columnas.mdb", columnCount, "está dañada: se leyeron"},
      {"columnas-jet3.mdb", jet3ColumnCount, "está dañada: se leyeron"},
      {"vacia.mdb", {}, "es un archivo vacío"},
      {"texto.mdb", std::vector<char>(text.begin(), text.end()), "no es una base de datos"},
  };
  // Each message must name the file between « and » and contain the expected phrase.
  for (const auto& c : cases) {
    const std::string path = folder.file(c.name);
    writeBytes(path, c.bytes);
    const std::string message = messageOfOpening(path);
    EXPECT_NE(message.find("«" + path + "»"), std::string::npos) << c.name << ": " << message;
    EXPECT_NE(message.find(c.expected), std::string::npos) << c.name << ": " << message;
  }
}

// Every object's property block starts with "KKD" (Jet 3) or "MR2" (Jet 4) and then the
// length of its first record; a length of 0 made the catalog reading loop for ever.
TEST_F(AccessFileTest, DamagedPropertyBlocksDoNotStopTheReading) {
  TempFolder folder;
  // std::string("KKD", 4) includes the terminating NUL, so the signature searched for is four
  // bytes long. The four bytes after each match are zeroed, and the search resumes past that
  // match.
  for (const auto& [file, signature, table, rows] :
       {std::tuple{kNorthwind, std::string("KKD", 4), "Customers", "91"},
        std::tuple{kDateTest, std::string("MR2", 4), "DateTest", "6"}}) {
    auto bytes = bytesOf(file);
    const std::string_view view(bytes.data(), bytes.size());
    int blocks = 0;
    for (auto at = view.find(signature); at != std::string_view::npos;
         at = view.find(signature, at + 4), ++blocks)
      std::fill(bytes.begin() + static_cast<long>(at) + 4,
                bytes.begin() + static_cast<long>(at) + 8, '\0');
    // At least one block must have been changed, or the test would prove nothing.
    ASSERT_GT(blocks, 0) << file;
    const std::string path = folder.file(std::string(table) + ".mdb");
    writeBytes(path, bytes);
    Connection connection;
    connection.open(path);
    EXPECT_EQ(single(connection, std::string("SELECT count(*) FROM ") + table), rows);
  }
}

TEST_F(AccessFileTest, AnUnreadableFileIsReportedAsSuch) {
  TempFolder folder;
  const std::string path = folder.file("Propuestario.mdb");
  std::filesystem::copy_file(kDateTest, path);
  ::chmod(path.c_str(), 0);
  // A user who can still read the file after chmod 0 gets a skip instead of a false failure.
  if (::access(path.c_str(), R_OK) == 0) GTEST_SKIP() << "Este usuario lee cualquier archivo.";
  EXPECT_EQ(messageOfOpening(path),
            "No se tiene permiso para leer la base de datos «" + path + "».");
}

}  // namespace
