/*
 * Checks that trimBlanks strips only spaces, keeping tabs and newlines, and that characterCount
 * and firstCharacters count and cut whole UTF-8 characters, not bytes, even 750 of 800 two-byte
 * ones.
 */
#include <gtest/gtest.h>

#include "text/text.h"

TEST(Text, TrimsBlanksOnly) {
  EXPECT_EQ(text::trimBlanks("  443-LX  "), "443-LX");
  EXPECT_EQ(text::trimBlanks("\t443-LX\n"), "\t443-LX\n");
  EXPECT_EQ(text::trimBlanks("   "), "");
}

TEST(Text, CountsAndCutsCharactersNotBytes) {
  EXPECT_EQ(text::characterCount("Año ñ"), 5u);
  EXPECT_EQ(text::firstCharacters("ÁÉÍÓÚ", 3), "ÁÉÍ");
  EXPECT_EQ(text::firstCharacters("abc", 10), "abc");
  std::string accented;
  for (int i = 0; i < 800; ++i) accented += "é";
  EXPECT_EQ(text::characterCount(text::firstCharacters(accented, 750)), 750u);
}
