#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "export/cell_value.h"

// Numbers as this data writes them: "," groups thousands, "." is the decimal point.
TEST(TypedCell, WellFormedNumbersBecomeNumbersEverythingElseStaysText) {
  const std::optional<double> text;
  const struct {
    std::string cell;
    std::optional<double> number;
  } rows[] = {
      {"2010", 2010.0},
      {"05", 5.0},
      {"-3", -3.0},
      {"+7", 7.0},
      {"-0", 0.0},
      {"2.5", 2.5},
      {"0.75", 0.75},
      {"1,000", 1000.0},
      {"-12,345", -12345.0},
      {"1,234,567.25", 1234567.25},
      {"000000000000000000001", 1.0},  // leading zeros are not significant
      {"123,456,789,012,345", 123456789012345.0},
      {"2,5", text},
      {"1,00", text},
      {"1,0000", text},
      {"12,34", text},
      {"1234,567", text},
      {"01,000", text},
      {"1,000,00", text},
      {"1.000,5", text},
      {"1,", text},
      {",5", text},
      {"1.", text},
      {".5", text},
      {"1.2.3", text},
      {" 5", text},
      {"5 ", text},
      {"1 000", text},
      {"", text},
      {"+", text},
      {"-", text},
      {"LX", text},
      {"443-LX", text},
      {"=1+1", text},
      {"@SUM(A1)", text},
      {"12a", text},
      {"5/03/2010", text},
      {"1234567890123456", text},  // 16 significant digits
      {"1,234,567,890,123,456", text},
      {std::string(30000, '9'), text},
  };
  for (const auto& row : rows) EXPECT_EQ(exporting::typedNumber(row.cell), row.number) << row.cell.substr(0, 40);
}
