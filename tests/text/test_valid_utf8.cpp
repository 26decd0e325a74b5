/*
 * Table-driven checks of the UTF-8 helpers. withInvalidUtf8Replaced swaps each byte outside a
 * well-formed sequence for the given replacement, one replacement per byte. validUtf8Prefix gives
 * the byte length of the leading well-formed run. utf8CharacterAt decodes one character at an
 * offset and reports whether it is valid, its code point and its length.
 */
#include <gtest/gtest.h>

#include <string>

#include "text/valid_utf8.h"

namespace {

TEST(ValidUtf8, EveryByteOutsideAWellFormedSequenceIsReplacedOnItsOwn) {
  struct Case {
    std::string text;
    std::string repaired;  // with "?" for each replaced byte
    std::size_t validPrefix;
  };
  const Case cases[] = {
      {"", "", 0},
      {"año electoral", "año electoral", 14},
      {"\xF0\x9F\x98\x80 y \xEF\xBF\xBE", "\xF0\x9F\x98\x80 y \xEF\xBF\xBE",
       10},  // U+1F600, U+FFFE
      {"a\xFF"
       "b",
       "a?b", 1},
      {"abcdefghij\xFFk", "abcdefghij?k", 10},
      {"ñ\xC3", "ñ?", 2},  // cut short at the end
      {"\xE2\x82"
       "a",
       "??a", 0},                            // cut short before an ASCII byte
      {"\xC0\xAF\xE0\x80\xAF", "?????", 0},  // overlong forms
      {"\xED\xA0\x80", "???", 0},            // a surrogate
      {"\xF4\x90\x80\x80", "????", 0},       // beyond U+10FFFF
      {"\xF5\x80\x80"
       "x",
       "???x", 0},            // a lead byte no sequence has
      {"\x80\xBF", "??", 0},  // lone continuation bytes
  };
  // Each row goes through both functions. The prefix counts bytes: in the third row the four-byte
  // character, space, y, space and three-byte character give 4+1+1+1+3 = 10, the whole string.
  // After ñ, the cut-short byte stops the prefix at 2.
  for (const Case& c : cases) {
    EXPECT_EQ(text::withInvalidUtf8Replaced(c.text, "?"), c.repaired) << c.text;
    EXPECT_EQ(text::validUtf8Prefix(c.text), c.validPrefix) << c.text;
  }
  EXPECT_EQ(text::withInvalidUtf8Replaced("a\xFF", "\xEF\xBF\xBD"), "a\xEF\xBF\xBD");
}

TEST(ValidUtf8, ACharacterTakesItsSequenceAndAnIllFormedOneItsLongestWellFormedStart) {
  struct Case {
    std::string text;
    std::int32_t codePoint;  // negative when ill-formed
    std::size_t length;
  };
  const Case cases[] = {
      {"ñu", 0xF1, 2},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xEF\xBF\xBF", 0xFFFF, 3},
      {"\xE2\x82"
       "a",
       -1, 2},
      {"\xF0\x9F\x98", -1, 3},
      {"\xFF\x80", -1, 1},
      {"\xED\xA0\x80", -1, 1},
  };
  // An ill-formed start reports the length of its longest well-formed beginning. The two bytes
  // before the a count as 2, and a four-byte sequence cut short after three counts as 3. The
  // surrogate's second byte already breaks its sequence, so only the lead byte is taken.
  for (const Case& c : cases) {
    const text::Utf8Character character = text::utf8CharacterAt(c.text, 0);
    EXPECT_EQ(character.valid, c.codePoint >= 0) << c.text;
    if (c.codePoint >= 0) EXPECT_EQ(character.codePoint, c.codePoint) << c.text;
    EXPECT_EQ(character.length, c.length) << c.text;
  }
}

}  // namespace
