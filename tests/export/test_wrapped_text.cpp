#include <gtest/gtest.h>

#include <string>

#include "export/wrapped_text.h"
#include "workbook/workbook.h"

using exporting::rowHeightForLines;
using exporting::wrappedLineCount;

// Lines estimated for texts of the summary's tables, against the lines LibreOffice and Gnumeric
// draw them on (in DejaVu Sans, wider than Calibri): never fewer, at most one more.
TEST(WrappedText, EstimatesNoFewerLinesThanSpreadsheetProgramsDraw) {
  struct Case {
    const char* text;
    double width;
    bool bold;
    int drawn;
  };
  const Case cases[] = {
      {"Desechada", 16, true, 1},
      {"Total", 16, true, 1},
      {"", 16, true, 1},
      {"Aprobada en cámara de origen", 16, true, 3},
      {"Dictaminada en sentido negativo", 16, true, 3},
      {"Pendiente en comisiones de cámara de origen", 16, true, 4},
      {"Publicada en el Diario Oficial de la Federación", 16, true, 4},
      {"Retirada por su autor", 16, true, 2},
      {"Partido o grupo parlamentario", 40, true, 1},
      {"Financiamiento y fiscalización", 40, false, 1},
      {"Voto de los mexicanos en el extranjero", 40, false, 2},
  };
  for (const Case& c : cases) {
    const int lines = wrappedLineCount(c.text, c.width, c.bold);
    EXPECT_GE(lines, c.drawn) << c.text;
    EXPECT_LE(lines, c.drawn + 1) << c.text;
  }
}

TEST(WrappedText, BreaksLongWordsAndKeepsLineBreaks) {
  // 50 letters in a column that holds about three: broken over many lines.
  EXPECT_GE(wrappedLineCount(std::string(50, 'a'), 5, false), 13);
  EXPECT_EQ(wrappedLineCount("uno\ndos\n\ntres", 40, false), 4);
  // Bold and capitals take more room than plain lower case.
  const std::string words = "palabras de una frase larga";
  EXPECT_GT(wrappedLineCount(words, 8, true), wrappedLineCount(words, 30, true));
  EXPECT_GE(wrappedLineCount("PALABRAS DE UNA FRASE", 16, false),
            wrappedLineCount("palabras de una frase", 16, false));
  // Invalid UTF-8 is counted, not read past.
  EXPECT_EQ(wrappedLineCount(std::string("\xff\xfe", 2), 16, false), 1);
  // A line of the 11-point font with its leading, in every program.
  EXPECT_GE(rowHeightForLines(1), 1.25 * workbook::kFontPoints);
  EXPECT_EQ(rowHeightForLines(3), 3 * rowHeightForLines(1));
}
