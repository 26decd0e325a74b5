/*
 * Checks how text becomes a formula string expression: quotes are doubled, control characters
 * become CHAR calls, literals are split at 255 characters, and hyperlinkFormula declines addresses
 * or formulas that grow too long.
 */
#include "workbook/link_formula.h"

#include <gtest/gtest.h>

#include <string>

using workbook::formulaStringExpression;
using workbook::hyperlinkFormula;

TEST(LinkFormula, DataStaysInsideLiteralsOfAtMost255Characters) {
  EXPECT_EQ(formulaStringExpression(""), "\"\"");
  EXPECT_EQ(formulaStringExpression("=1+\"a\""), "\"=1+\"\"a\"\"\"");
  EXPECT_EQ(formulaStringExpression("a\nb\x01"), "\"a\"&CHAR(10)&\"b\"&CHAR(1)");
  // The _x escape form is split into two literals joined by &, so the formula never holds it
  // whole.
  EXPECT_EQ(formulaStringExpression("_x0041_"), "\"_\"&\"x0041_\"");
  // 255 letters fill one literal; a doubled quote counts twice, and a character is never split.
  std::string letters;
  for (int i = 0; i < 255; ++i) letters += "ñ";
  EXPECT_EQ(formulaStringExpression(letters), "\"" + letters + "\"");
  // After 255 letters one more character starts a second literal; each ñ counts once though it
  // takes two bytes.
  EXPECT_EQ(formulaStringExpression(letters + "a"), "\"" + letters + "\"&\"a\"");
  // 254 letters and a quote make 256 once the quote is doubled, so the doubled quote moves whole
  // into its own literal.
  EXPECT_EQ(formulaStringExpression(std::string(254, 'a') + "\""),
            "\"" + std::string(254, 'a') + "\"&\"\"\"\"");
}

TEST(LinkFormula, AddressesAndFormulasPastWhatSpreadsheetsTakeGetNoFormula) {
  EXPECT_EQ(hyperlinkFormula("file:///a%20b.pdf", "T"), "HYPERLINK(\"file:///a%20b.pdf\",\"T\")");
  EXPECT_TRUE(hyperlinkFormula(std::string(255, 'a'), "T"));
  // An address of 256 characters is declined, and the result tests false.
  EXPECT_FALSE(hyperlinkFormula(std::string(256, 'a'), "T"));
  // "=HYPERLINK(\"a\"," and ")" take 16 characters; 8,081 letters take 32 literals, with their
  // quotes and the "&" between them 8,176: 8,192 in all.
  const std::string fits(8081, 'x');
  EXPECT_TRUE(hyperlinkFormula("a", fits));
  EXPECT_FALSE(hyperlinkFormula("a", fits + "x"));
}

TEST(LinkFormula, QuotesControlsAndEscapesAreFoundAtEveryPositionOfALongText) {
  for (std::size_t at = 0; at < 30; ++at) {
    const std::string before(at, 'a'), after(29 - at, 'a');
    EXPECT_EQ(formulaStringExpression(before + "\"" + after),
              "\"" + before + "\"\"" + after + "\"");
    EXPECT_NE(formulaStringExpression(before + "\x02" + after).find("CHAR(2)"), std::string::npos);
    if (at < 29) {
      EXPECT_NE(formulaStringExpression(before + "_x" + after.substr(1)).find("_\"&\"x"),
                std::string::npos);
    }
  }
}
