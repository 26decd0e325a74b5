#pragma once
// The look of the result sheet: heading fills and borders, row heights and alignment, column A
// as text, and the column widths.
#include <array>
#include <cstdint>

#include "export/columns.h"
#include "platform/workbook.h"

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
platform::CellStyle headingRowStyle();
platform::CellStyle headingCellStyle(int column);
// Data rows: bordered, left and top aligned (a short text stays at the top of a tall row),
// wrapped.
platform::CellStyle dataRowStyle();

// The styles one sheet uses, registered with its workbook. A cell written with its own style
// does not inherit its row's, so every cell style repeats the row's borders and alignment.
struct SheetStyles {
  platform::Workbook::StyleId headingRow;
  std::array<platform::Workbook::StyleId, kColumnCount> headingCells;
  platform::Workbook::StyleId dataRow;
  platform::Workbook::StyleId folioColumn;  // column A beyond the data rows: text
  platform::Workbook::StyleId folioCell;    // column A in a data row
  platform::Workbook::StyleId linkCell;
};

SheetStyles addSheetStyles(platform::Workbook& workbook);

// Widths of A to AC, column A formatted as text.
void applyColumnLayout(platform::Workbook& workbook, const SheetStyles& styles);

}  // namespace exporting
