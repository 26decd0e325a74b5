#include <gtest/gtest.h>

#include "export/cell_value.h"

TEST(TypedCell, NumbersBecomeNumbersEverythingElseStaysText) {
  EXPECT_EQ(exporting::typedNumber("2010"), 2010.0);
  EXPECT_EQ(exporting::typedNumber("05"), 5.0);
  EXPECT_EQ(exporting::typedNumber("-3"), -3.0);
  EXPECT_EQ(exporting::typedNumber("2,5"), 2.5);
  EXPECT_EQ(exporting::typedNumber("2.5"), 2.5);
  for (const char* text : {"", "LX", "443-LX", "=1+1", "+", "-", "1,", ",5", "1.2.3", "1 000",
                           "5/03/2010", "1234567890123456", "@SUM(A1)", "12a"})
    EXPECT_FALSE(exporting::typedNumber(text)) << text;
  EXPECT_EQ(exporting::typedNumber("000000000000000000001"), 1.0);  // leading zeros are not significant
}
