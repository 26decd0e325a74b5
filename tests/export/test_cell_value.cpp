/*
 * Checks how an exported cell's value becomes a number. typedNumber reads a text as a typed
 * number, accepting only "," in well-formed groups of three and a plain "." decimal point.
 * cellNumber keeps a number the database holds and reads every other value through its text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "export/cell_value.h"

// Numbers as this data writes them: "," groups thousands, "." is the decimal point.
TEST(TypedCell, WellFormedNumbersBecomeNumbersEverythingElseStaysText) {
  // An empty optional marks a row whose cell must stay text.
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
  // Only the first 40 characters go into a failure message, so the 30000-digit row does not flood
  // the output.
  for (const auto& row : rows)
    EXPECT_EQ(exporting::typedNumber(row.cell), row.number) << row.cell.substr(0, 40);
}

// A number the database holds goes into its cell as held; any other value as if typed.
TEST(TypedCell, HeldNumbersAreWrittenAsHeldAndTextsAsTyped) {
  using database::StorageClass;
  using exporting::HeldValue;
  const std::optional<double> text;
  const struct {
    HeldValue held;
    std::string cell;
    std::optional<double> number;
  } rows[] = {
      {{StorageClass::Integer, 2010}, "2010", 2010.0},
      {{StorageClass::Integer, -999999999999999}, "-999999999999999", -999999999999999.0},
      {{StorageClass::Integer, 1000000000000000},
       "1000000000000000",
       text},  // 16 digits: kept as text
      {{StorageClass::Integer, -1000000000000000}, "-1000000000000000", text},
      {{StorageClass::Integer, 9007199254740993}, "9007199254740993", text},
      {{StorageClass::Real, 0, 0.1 + 0.2}, "0.3", 0.1 + 0.2},  // not the 0.3 its text reads as
      {{StorageClass::Real, 0, 1e20}, "1e+20", 1e20},
      {{StorageClass::Real, 0, 1234567890123456.0}, "1234567890123456", 1234567890123456.0},
      {{StorageClass::Real, 0, -0.0}, "-0", 0.0},
      {{StorageClass::Real, 0, HUGE_VAL}, "inf", text},
      {{StorageClass::Text}, "1,000", 1000.0},
      {{StorageClass::Text}, "12", 12.0},
      {{StorageClass::Text}, "1e+20", text},
      {{StorageClass::Text}, "1234567890123456", text},
      {{StorageClass::Blob}, "12", 12.0},
      {{StorageClass::Null}, "", text},
  };
  // By these rows, a held Integer of 15 digits is a number but one of 16 is text. A held Real
  // keeps its exact value (0.1 + 0.2, not 0.3) unless it is infinite. Text and Blob go through
  // their cell text.
  for (const auto& row : rows) {
    const auto number = exporting::cellNumber(row.held, row.cell);
    EXPECT_EQ(number, row.number) << row.cell;
    // Comparing the optional with 0.0 holds only when it contains zero; the held -0.0 must then
    // come back without its sign.
    if (number == 0.0) {
      EXPECT_FALSE(std::signbit(*number)) << row.cell;  // -0 is the number 0
    }
  }
}
