#pragma once
// How tall a row must be for a wrapped text to show whole. Spreadsheet programs do not grow a
// row whose height the file leaves to them in every case (LibreOffice draws the extra lines over
// the next row, Gnumeric cuts them), so the writer gives such rows their height itself.
#include <string_view>

namespace exporting {

// Lines that `text`, in the workbook's font (bold or not), takes wrapped in a column
// `columnWidth` character units wide: the words as they fit, a word longer than the column over
// several lines, a line break where the text has one. The estimate is generous: in the fonts
// spreadsheet programs draw the workbook's text with, the text takes as many lines or fewer.
int wrappedLineCount(std::string_view text, double columnWidth, bool bold);

// Height in points of a row of `lines` lines of the workbook's font.
double rowHeightForLines(int lines);

}  // namespace exporting
