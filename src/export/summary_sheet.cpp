/*
 * Lays out the «Resumen» sheet from top to bottom. It writes the totals, then the
 * legislature-by-status grid with a stacked column chart, then three one-count tables with bar or
 * column charts. `SummaryWriter::row_` holds the next free row: each section starts there and
 * moves it past both its table and its chart. For that reason `totals` must run first, since it
 * sets `row_` to 5, and the sections must follow in order. Wrapped row heights are estimated from
 * `columnWidth`, which has to match the widths that `writeSummarySheet` sets.
 */
#include "export/summary_sheet.h"

#include <algorithm>

#include "export/layout.h"
#include "export/wrapped_text.h"

namespace exporting {

namespace {

using workbook::CellRange;
using workbook::CellStyle;
using workbook::ChartSpec;
using workbook::Workbook;

constexpr int kChartHeight = 320;     // pixels
constexpr int kChartRows = 17;        // rows of the default height a chart covers, and a gap
constexpr double kCaptionWidth = 40;  // column A: legislatures, parties, topics, years
constexpr double kCountWidth = 16;    // the columns of counts

struct Styles {
  Workbook::StyleId title, heading, caption;
};

// Headings are bold, wrapped, centred and bordered on grey; captions are bordered and wrapped;
// titles are only bold.
Styles addStyles(Workbook& workbook) {
  CellStyle title;
  title.bold = true;
  CellStyle heading;
  heading.bold = true;
  heading.wrap = true;
  heading.thinBorders = true;
  heading.horizontal = CellStyle::Horizontal::Center;
  heading.vertical = CellStyle::Vertical::Center;
  heading.fillRgb = 0xC0C0C0;
  CellStyle caption;
  caption.thinBorders = true;
  caption.wrap = true;
  return {workbook.addStyle(title), workbook.addStyle(heading), workbook.addStyle(caption)};
}

class SummaryWriter {
 public:
  SummaryWriter(Workbook& workbook, const Styles& styles) : workbook_(workbook), styles_(styles) {}

  // Writes a table's heading row from column A on, as tall as its longest wrapped text needs.
  void headingRow(int row, const std::vector<std::string>& texts) {
    // Heading cells are bold, so their lines are estimated with bold widths; the tallest cell
    // decides the height.
    int lines = 1;
    for (std::size_t c = 0; c < texts.size(); ++c)
      lines = std::max(lines, wrappedLineCount(texts[c], columnWidth(static_cast<int>(c)), true));
    fitRow(row, lines);
    for (std::size_t c = 0; c < texts.size(); ++c)
      workbook_.writeText(row, static_cast<int>(c), texts[c], styles_.heading);
  }

  // Writes the value that a table's row counts, in column A, its row as tall as it needs.
  void captionCell(int row, const std::string& text) {
    fitRow(row, wrappedLineCount(text, kCaptionWidth, false));
    workbook_.writeText(row, 0, text, styles_.caption);
  }

  void totals(const SearchSummary& summary) {
    workbook_.writeText(0, 0, "Resumen de la búsqueda", styles_.title);
    workbook_.writeText(2, 0, "Iniciativas", styles_.caption);
    workbook_.writeNumber(2, 1, static_cast<double>(summary.initiatives), styles_.caption);
    workbook_.writeText(3, 0, "Registros", styles_.caption);
    workbook_.writeNumber(3, 1, static_cast<double>(summary.records), styles_.caption);
    // Row 4 stays blank before the next section.
    row_ = 5;
  }

  void legislaturesByStatus(const SearchSummary& summary) {
    const int statuses = static_cast<int>(summary.statuses.size());
    const int top = row_, heading = row_ + 1, first = row_ + 2;
    // With no legislatures, `last` is `first - 1`.
    const int last = first + static_cast<int>(summary.legislatures.size()) - 1;
    workbook_.writeText(top, 0, "Iniciativas por legislatura y estado", styles_.title);
    std::vector<std::string> headings{"Legislatura"};
    headings.insert(headings.end(), summary.statuses.begin(), summary.statuses.end());
    headings.push_back("Total");
    headingRow(heading, headings);
    for (std::size_t l = 0; l < summary.legislatures.size(); ++l) {
      const int row = first + static_cast<int>(l);
      captionCell(row, summary.legislatures[l]);
      for (int s = 0; s < statuses; ++s)
        workbook_.writeNumber(
            row, 1 + s,
            static_cast<double>(summary.byLegislatureAndStatus[l][static_cast<std::size_t>(s)]),
            styles_.caption);
      workbook_.writeNumber(row, 1 + statuses, static_cast<double>(summary.byLegislature[l]),
                            styles_.caption);
    }
    ChartSpec chart;
    chart.kind = ChartSpec::Kind::StackedColumn;
    chart.title = "Iniciativas por legislatura y estado";
    chart.categoryAxisTitle = "Legislatura";
    chart.valueAxisTitle = "Iniciativas";
    // Categories come from column A of the data rows. Each series is one status column, named by
    // its heading cell.
    chart.categories = {first, 0, last, 0};
    for (int s = 0; s < statuses; ++s)
      chart.series.push_back({heading, 1 + s, {first, 1 + s, last, 1 + s}});
    chart.legend = true;
    chart.row = top;
    // Leaves one empty column after Total: with 3 statuses, Total sits in column 4 and the chart
    // starts in column 6.
    chart.column = statuses + 3;
    chart.widthPixels = 720;
    chart.heightPixels = kChartHeight + 80;  // room for the legend
    workbook_.insertChart(chart);
    // Moves on past the table plus two blank rows, or past the chart, whichever is lower. With top
    // 5 and 10 legislatures, that is max(19, 26) = 26.
    row_ = std::max(last + 3, top + kChartRows + 4);
  }

  // A table of one count per value, with its chart beside it.
  void counts(const char* title, const char* valueCaption, const std::vector<CountRow>& rows,
              ChartSpec::Kind kind) {
    const int top = row_, heading = row_ + 1, first = row_ + 2;
    const int last = first + static_cast<int>(rows.size()) - 1;
    workbook_.writeText(top, 0, title, styles_.title);
    headingRow(heading, {valueCaption, "Iniciativas"});
    for (std::size_t i = 0; i < rows.size(); ++i) {
      captionCell(first + static_cast<int>(i), rows[i].value);
      workbook_.writeNumber(first + static_cast<int>(i), 1,
                            static_cast<double>(rows[i].initiatives), styles_.caption);
    }
    // An empty table shows «Ninguna» in its first data row and gets no chart.
    if (rows.empty()) {
      workbook_.writeText(first, 0, "Ninguna", styles_.caption);
      row_ = first + 3;
      return;  // a chart over no cells would show nothing
    }
    ChartSpec chart;
    chart.kind = kind;
    chart.title = title;
    chart.categoryAxisTitle = valueCaption;
    chart.valueAxisTitle = "Iniciativas";
    chart.categories = {first, 0, last, 0};
    chart.series.push_back({heading, 1, {first, 1, last, 1}});
    chart.categoriesTopDown = kind == ChartSpec::Kind::Bar;
    chart.row = top;
    chart.column = 3;
    chart.widthPixels = 720;
    // Bars need room for every value's caption.
    chart.heightPixels = kind == ChartSpec::Kind::Bar
                             ? std::max(kChartHeight, 60 + 22 * static_cast<int>(rows.size()))
                             : kChartHeight;
    workbook_.insertChart(chart);
    // Takes rows as about 20 pixels: a 500-pixel chart reserves 500 / 20 + 2 = 27 rows instead of
    // 17.
    row_ = std::max(last + 3, top + std::max(kChartRows, chart.heightPixels / 20 + 2));
  }

 private:
  // Widths set by writeSummarySheet: values in column A, counts to their right.
  static double columnWidth(int column) { return column == 0 ? kCaptionWidth : kCountWidth; }

  // A row of one line keeps the height that the spreadsheet program gives it.
  void fitRow(int row, int lines) {
    // Only rows that need more than one line get an explicit height.
    if (lines > 1) workbook_.setRow(row, rowHeightForLines(lines), Workbook::kNoStyle);
  }

  Workbook& workbook_;
  const Styles& styles_;
  int row_ = 0;
};

}  // namespace

void writeSummarySheet(Workbook& workbook, const SearchSummary& summary) {
  // Adds the styles before the sheet is created.
  const Styles styles = addStyles(workbook);
  workbook.useSheet(workbook.addSheet(kSummarySheetName));
  workbook.setColumn(0, 0, kCaptionWidth, Workbook::kNoStyle);
  // The statuses plus Total take count columns: with 4 statuses, columns 1 to 5 are 16 units wide.
  workbook.setColumn(1, 1 + static_cast<int>(summary.statuses.size()), kCountWidth,
                     Workbook::kNoStyle);
  SummaryWriter writer(workbook, styles);
  writer.totals(summary);
  writer.legislaturesByStatus(summary);
  writer.counts("Iniciativas por partido o grupo parlamentario", "Partido o grupo parlamentario",
                summary.byParty, ChartSpec::Kind::Bar);
  writer.counts("Iniciativas por tema general", "Tema general", summary.byGeneralTopic,
                ChartSpec::Kind::Bar);
  writer.counts("Iniciativas por año de presentación", "Año de presentación", summary.byYear,
                ChartSpec::Kind::Column);

  workbook.setPrintSetup(onePageWide());
}

}  // namespace exporting
