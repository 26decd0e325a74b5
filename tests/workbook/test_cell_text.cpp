#include <gtest/gtest.h>

#include <string>

#include "workbook/cell_text.h"

using workbook::storableAsIs;
using workbook::storedCellText;

TEST(CellText, StoredFormReadsBackAsWrittenOrWithReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string text;
    std::string stored;
    bool replaced;
  };
  const Case cases[] = {
      {"Elección ñ €, tab\tLF\nCR\r", "Elección ñ €, tab\tLF\nCR\r", false},
      {"\x01 control", "\x01 control", false},  // the library escapes controls itself
      {"elecci\xF3n", "elecci" + fffd + "n", true},
      {"caf\xC3", "caf" + fffd, true},                    // sequence cut short at the end
      {"\xE2\x82x", fffd + "x", true},                    // one U+FFFD for a broken sequence
      {"\xED\xA0\x80!", fffd + fffd + fffd + "!", true},  // a surrogate is not UTF-8
      {"\xC0\xAF \xF4\x90\x80\x80", fffd + fffd + " " + fffd + fffd + fffd + fffd, true},
      {"a\xEF\xBF\xBE"
       "b\xEF\xBF\xBF",
       "a" + fffd + "b" + fffd, true},  // U+FFFE, U+FFFF
      {std::string("a\0b", 3), "ab", true},
      {"x_x000D_y", "x_x005F_x000D_y", false},
      {"_x00aF_x", "_x005F_x00aF_x", false},
      {"_xABCD", "_x005F_xABCD", false},  // a control char after it would close the escape
      {"_x12_ _X000D_ x000D_ _x00G0_", "_x12_ _X000D_ x000D_ _x00G0_", false},
  };
  for (const auto& c : cases) {
    const auto stored = storedCellText(c.text, 1000);
    EXPECT_EQ(stored.text, c.stored) << c.text;
    EXPECT_EQ(stored.replaced, c.replaced) << c.text;
    EXPECT_FALSE(stored.cut) << c.text;
    EXPECT_EQ(storableAsIs(c.text), c.stored == c.text) << c.text;
  }
}

TEST(CellText, CutCountsStoredCharactersAndNeverSplitsAnEscape) {
  struct Case {
    std::string text;
    std::size_t max;
    std::string stored;
    bool cut;
  };
  const Case cases[] = {
      {"ñandú", 5, "ñandú", false},
      {"ñandú", 3, "ñan", true},
      {"ab_x000D_", 8, "ab", true},  // the escape "_x005F_" goes in whole or not at all
      {"ab_x000D_", 9, "ab_x005F_", true},
      {"ab_x000D_", 15, "ab_x005F_x000D_", false},
      {"ab_x000D_", 14, "ab_x005F_x000D", true},
      {"ab_x000D_", 2, "ab", true},
      {"\xFF\xFFz", 2, "\xEF\xBF\xBD\xEF\xBF\xBD", true},
  };
  for (const auto& c : cases) {
    const auto stored = storedCellText(c.text, c.max);
    EXPECT_EQ(stored.text, c.stored) << c.text << " / " << c.max;
    EXPECT_EQ(stored.cut, c.cut) << c.text << " / " << c.max;
  }
}

// The checks skip plain ASCII eight bytes at a time: what they look for is found wherever it
// falls in or across those blocks.
TEST(CellText, SpecialBytesAreFoundAtEveryPositionOfALongText) {
  for (std::size_t at = 0; at + 6 <= 30; ++at) {
    auto with = [&](std::string_view piece) {
      return std::string(30, 'a').replace(at, piece.size(), piece);
    };
    EXPECT_FALSE(storableAsIs(with(std::string(1, '\0')))) << at;
    EXPECT_FALSE(storableAsIs(with("_x0041"))) << at;
    EXPECT_FALSE(storableAsIs(with("\xFF"))) << at;
    EXPECT_TRUE(storableAsIs(with("\xC3\xB1_y\"\t"))) << at;
    std::string storage;
    EXPECT_EQ(workbook::escapedControlCharacters(with("\x01").c_str(), storage),
              std::string(30, 'a').replace(at, 1, "_x0001_"))
        << at;
    const std::string plain = with("b");
    EXPECT_EQ(workbook::escapedControlCharacters(plain.c_str(), storage), plain.c_str()) << at;
  }
}

// A formula's cached result keeps its control characters as the library keeps a plain cell's:
// only tab and line feed stay raw, since readers turn a bare carriage return into a line feed.
TEST(CellText, AFormulaResultEscapesWhatAPlainCellEscapes) {
  std::string storage;
  EXPECT_STREQ(workbook::escapedControlCharacters("a\rb\r\nc\td\ne\x1b", storage),
               "a_x000D_b_x000D_\nc\td\ne_x001B_");
}
