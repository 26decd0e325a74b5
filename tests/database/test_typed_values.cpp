#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "database/database.h"
#include "support/temp_database.h"

using database::DatabaseError;
using database::Recordset;
using database::StorageClass;
using testing_support::TempFolder;

namespace {

// One value of the table, and how the record set gives it back.
struct TypedCase {
  const char* literal;
  StorageClass storageClass;
  const char* text;
  std::optional<std::int64_t> integer;  // what getInt64 gives; nothing: it refuses the value
  std::optional<double> number;         // what getDouble gives; nothing: it refuses the value
};

const TypedCase kCases[] = {
    // Past 2^53 a double loses the last digit; getInt64 must not.
    {"9007199254740993", StorageClass::Integer, "9007199254740993", 9007199254740993,
     9007199254740992.0},
    {"-9223372036854775808", StorageClass::Integer, "-9223372036854775808",
     std::numeric_limits<std::int64_t>::min(), -0x1p63},
    {"9223372036854775807", StorageClass::Integer, "9223372036854775807",
     std::numeric_limits<std::int64_t>::max(), 0x1p63},
    {"-42", StorageClass::Integer, "-42", -42, -42.0},
    {"NULL", StorageClass::Null, "", std::nullopt, std::nullopt},
    {"2.5", StorageClass::Real, "2.5", std::nullopt, 2.5},
    {"5.0", StorageClass::Real, "5", std::nullopt, 5.0},
    {"-1.5e300", StorageClass::Real, "-1.5e+300", std::nullopt, -1.5e300},
    // The text shows 15 digits; the number keeps all of them.
    {"0.1 + 0.2", StorageClass::Real, "0.3", std::nullopt, 0.1 + 0.2},
    // Texts stay texts, however much they look like numbers.
    {"'12'", StorageClass::Text, "12", std::nullopt, std::nullopt},
    {"'-7'", StorageClass::Text, "-7", std::nullopt, std::nullopt},
    {"''", StorageClass::Text, "", std::nullopt, std::nullopt},
    // Reading a blob's bytes as text leaves it a blob.
    {"X'3132'", StorageClass::Blob, "12", std::nullopt, std::nullopt},
};

}  // namespace

TEST(TypedValues, EachValueReadsAsWhatTheDatabaseHolds) {
  TempFolder folder;
  std::string sql =
      "CREATE TABLE v (k INTEGER, x);";  // x without affinity keeps each value as given
  for (std::size_t k = 0; k < std::size(kCases); ++k)
    sql += "INSERT INTO v VALUES (" + std::to_string(k) + ", " + kCases[k].literal + ");";
  testing_support::writeSqlDatabase(folder.file("v.db"), sql);
  database::Connection connection;
  connection.open(folder.file("v.db"));
  Recordset records;
  records.open("SELECT k, x FROM v ORDER BY k", connection);

  for (const TypedCase& expected : kCases) {
    SCOPED_TRACE(expected.literal);
    ASSERT_FALSE(records.eof());
    EXPECT_EQ(records.getText(1), expected.text);  // the text first: it must not change the class
    EXPECT_EQ(records.field(1), expected.text);
    EXPECT_EQ(records.storageClass(1), expected.storageClass);
    EXPECT_EQ(records.isNull(1), expected.storageClass == StorageClass::Null);
    if (expected.integer)
      EXPECT_EQ(records.getInt64(1), *expected.integer);
    else
      EXPECT_THROW(records.getInt64(1), DatabaseError);
    if (expected.number)
      EXPECT_EQ(records.getDouble(1), *expected.number);
    else
      EXPECT_THROW(records.getDouble(1), DatabaseError);
    const Recordset::Value value = records.value(1);
    EXPECT_EQ(value.storageClass, expected.storageClass);
    EXPECT_EQ(value.text, expected.text);
    EXPECT_EQ(value.integer,
              expected.storageClass == StorageClass::Integer ? *expected.integer : 0);
    EXPECT_EQ(value.real, expected.storageClass == StorageClass::Real ? *expected.number : 0.0);
    // Bound as a parameter, the value comes back as it was read, of the same class.
    Recordset bound;
    bound.open("SELECT ?1, ?1 = x FROM v WHERE k = ?2", connection,
               std::vector<database::StoredValue>{value, records.value(0)});
    EXPECT_EQ(bound.storageClass(0), expected.storageClass);
    EXPECT_EQ(bound.getText(0), expected.text);
    if (expected.storageClass != StorageClass::Null) EXPECT_EQ(bound.getInt64(1), 1);
    records.moveNext();
  }
  EXPECT_TRUE(records.eof());
  EXPECT_THROW(records.storageClass(1), DatabaseError);
  EXPECT_THROW(records.getInt64(0), DatabaseError);

  // Back on the first row, the classes of the last one are forgotten.
  records.moveFirst();
  EXPECT_EQ(records.storageClass(1), StorageClass::Integer);
  EXPECT_EQ(records.getInt64(1), 9007199254740993);
}

TEST(TypedValues, ARefusedValueIsNamedInSpanish) {
  TempFolder folder;
  testing_support::writeSqlDatabase(folder.file("v.db"),
                                    "CREATE TABLE v (folio TEXT); INSERT INTO v VALUES ('12');");
  database::Connection connection;
  connection.open(folder.file("v.db"));
  Recordset records;
  records.open("SELECT folio FROM v", connection);
  const auto messageOf = [&](auto read) {
    try {
      read();
    } catch (const DatabaseError& error) {
      return std::string(error.what());
    }
    return std::string("(leído)");
  };
  EXPECT_EQ(messageOf([&] { records.getInt64(0); }),
            "El valor de la columna «folio» no es un número entero.");
  EXPECT_EQ(messageOf([&] { records.getDouble(0); }),
            "El valor de la columna «folio» no es un número.");
  EXPECT_EQ(messageOf([&] { records.getInt64(5); }),
            "La columna pedida no está en el resultado de la consulta.");
}
