#include "export/layout.h"

#include <cmath>

namespace exporting {

namespace {

using workbook::CellStyle;

constexpr std::array<double, kColumnCount> kColumnWidths = {
    11,    11,    13.14, 23,    35, 52, 30.86, 31,    27.14, 19.21,  // A-J
    19.21, 19.21, 19.21, 19.21, 17, 17, 17,    49.57, 61.29, 70,     // K-T
    27.14, 25,    25,    25,    25, 25, 25,    25,    50};           // U-AC

// Columns (counting from 0) whose heading is grey; every other heading is rose.
constexpr std::array<int, 12> kGreyHeadings = {1, 2, 5, 9, 10, 11, 12, 13, 17, 18, 20, 28};

constexpr int kFolioColumn = 0;

}  // namespace

std::uint32_t headingFill(int column) {
  for (const int grey : kGreyHeadings)
    if (grey == column) return kGreyFill;
  return kRoseFill;
}

workbook::PrintSetup onePageWide() {
  workbook::PrintSetup print;
  print.landscape = true;
  print.pagesWide = 1;
  print.footer = "&CPágina &P de &N";
  print.paper = 1;  // Letter
  return print;
}

int readablePrintScale() {
  return static_cast<int>(std::ceil(100 * kSmallestPrintedPoints / workbook::kFontPoints));
}

workbook::PrintSetup readablePages(int repeatedRows, int repeatedColumns) {
  workbook::PrintSetup print = onePageWide();
  // Fitted to one page, 29 columns some 60 inches wide would print text under 2 points high.
  print.pagesWide = 0;
  print.scalePercent = readablePrintScale();
  print.repeatedRows = repeatedRows;
  print.repeatedColumns = repeatedColumns;
  // A band of records prints on consecutive pages, all its columns one page after the other,
  // so that a record is read by laying a few neighbouring pages side by side, and printing the
  // first pages gives the first records whole. Down then across would part a record's title
  // from its laws by the whole length of the printout.
  print.acrossThenDown = true;
  // Narrow side margins fit more columns on each page: fewer pages across.
  print.sideMargins = 0.25;
  return print;
}

double columnWidth(int column) { return kColumnWidths.at(static_cast<std::size_t>(column)); }

CellStyle headingRowStyle() {
  CellStyle style;
  style.horizontal = CellStyle::Horizontal::Center;
  style.vertical = CellStyle::Vertical::Center;
  style.wrap = true;
  return style;
}

CellStyle headingCellStyle(int column) {
  CellStyle style = headingRowStyle();
  style.thinBorders = true;
  style.fillRgb = headingFill(column);
  style.textFormat = column == kFolioColumn;
  return style;
}

CellStyle dataRowStyle() {
  CellStyle style;
  style.thinBorders = true;
  style.horizontal = CellStyle::Horizontal::Left;
  style.vertical = CellStyle::Vertical::Top;
  style.wrap = true;
  return style;
}

SheetStyles addSheetStyles(workbook::Workbook& workbook) {
  SheetStyles styles{};
  styles.headingRow = workbook.addStyle(headingRowStyle());
  for (int column = 0; column < kColumnCount; ++column)
    styles.headingCells[static_cast<std::size_t>(column)] =
        workbook.addStyle(headingCellStyle(column));
  styles.dataRow = workbook.addStyle(dataRowStyle());
  CellStyle text;
  text.textFormat = true;
  styles.folioColumn = workbook.addStyle(text);
  CellStyle folio = dataRowStyle();
  folio.textFormat = true;
  styles.folioCell = workbook.addStyle(folio);
  CellStyle link = dataRowStyle();
  link.hyperlink = true;
  styles.linkCell = workbook.addStyle(link);
  return styles;
}

void applyColumnLayout(workbook::Workbook& workbook, const SheetStyles& styles) {
  for (int column = 0; column < kColumnCount; ++column)
    workbook.setColumn(column, column, columnWidth(column),
                       column == kFolioColumn ? styles.folioColumn : workbook::Workbook::kNoStyle);
}

}  // namespace exporting
