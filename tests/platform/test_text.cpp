/*
 * Tests blank trimming and UTF-8 counting and cutting by character, not byte.
 */
#include <gtest/gtest.h>

#include "platform/text.h"

TEST(Text, TrimsBlanksOnly) {
  EXPECT_EQ(platform::trimBlanks("  443-LX  "), "443-LX");
  EXPECT_EQ(platform::trimBlanks("\t443-LX\n"), "\t443-LX\n");
  EXPECT_EQ(platform::trimBlanks("   "), "");
}

TEST(Text, CountsAndCutsCharactersNotBytes) {
  EXPECT_EQ(platform::characterCount("Año ñ"), 5u);
  EXPECT_EQ(platform::firstCharacters("ÁÉÍÓÚ", 3), "ÁÉÍ");
  EXPECT_EQ(platform::firstCharacters("abc", 10), "abc");
  std::string accented;
  for (int i = 0; i < 800; ++i) accented += "é";
  // Each «é» takes two bytes, so a cut at 750 bytes would keep only 375 characters.
  EXPECT_EQ(platform::characterCount(platform::firstCharacters(accented, 750)), 750u);
}
