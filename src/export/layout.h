#pragma once
// The look of the result sheet: heading fills and borders, row heights and alignment, column A
// as text, and the column widths.
#include <array>
#include <cstdint>

#include "export/columns.h"
#include "workbook/workbook.h"

namespace exporting {

inline constexpr double kHeadingRowHeight = 35.25;  // points
inline constexpr double kDataRowHeight = 180;       // points

// Heading fills: grey (palette index 15) and rose (palette index 38) of the classic palette.
inline constexpr std::uint32_t kGreyFill = 0xC0C0C0;
inline constexpr std::uint32_t kRoseFill = 0xFF99CC;

// Column `column` (counting from 0): its heading fill and its width in character units.
std::uint32_t headingFill(int column);
double columnWidth(int column);

// Heading row: centred both ways and wrapped; its cells A1:AC1 also bordered and filled.
workbook::CellStyle headingRowStyle();
workbook::CellStyle headingCellStyle(int column);
// Data rows: bordered, left and top aligned (a short text stays at the top of a tall row),
// wrapped.
workbook::CellStyle dataRowStyle();

// The styles one sheet uses, registered with its workbook. A cell written with its own style
// does not inherit its row's, so every cell style repeats the row's borders and alignment.
struct SheetStyles {
  workbook::Workbook::StyleId headingRow;
  std::array<workbook::Workbook::StyleId, kColumnCount> headingCells;
  workbook::Workbook::StyleId dataRow;
  workbook::Workbook::StyleId folioColumn;  // column A beyond the data rows: text
  workbook::Workbook::StyleId folioCell;    // column A in a data row
  workbook::Workbook::StyleId linkCell;
};

SheetStyles addSheetStyles(workbook::Workbook& workbook);

// How the summary sheets print: landscape on Letter paper (the Mexican default), one page wide,
// the page number in the footer.
workbook::PrintSetup onePageWide();

// Smallest text a printed page may hold, in points.
inline constexpr double kSmallestPrintedPoints = 7;

// Zoom of the printed result sheet, in percent: the least at which its text prints at
// kSmallestPrintedPoints or more.
int readablePrintScale();

// How the result sheet prints: landscape Letter at readablePrintScale(), as many pages wide and
// high as that takes, page after page across a band of rows before the next band; the top
// `repeatedRows` rows and the left `repeatedColumns` columns on every page.
workbook::PrintSetup readablePages(int repeatedRows, int repeatedColumns);

// Widths of A to AC, column A formatted as text.
void applyColumnLayout(workbook::Workbook& workbook, const SheetStyles& styles);

}  // namespace exporting
