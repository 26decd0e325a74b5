#pragma once
// A thin writer of .xlsx workbooks: worksheets with cell values, cell and row styles, column
// widths, links, the filter, frozen panes, the selection, print setup and native charts; the
// document's properties.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/output_file.h"
#include "files/write_error.h"

namespace workbook {

// Thrown with files::OutputFileError, the other kind of files::WriteError, when the file
// itself cannot be made or given its name.
class WorkbookError : public files::WriteError {
 public:
  using files::WriteError::WriteError;
};

// Every cell's text is in the workbook's default font: Calibri, 11 points.
inline constexpr double kFontPoints = 11;

struct CellStyle {
  enum class Horizontal { General, Left, Center };
  enum class Vertical { Bottom, Top, Center };

  bool thinBorders = false;
  std::optional<std::uint32_t> fillRgb;  // solid fill, 0xRRGGBB
  Horizontal horizontal = Horizontal::General;
  Vertical vertical = Vertical::Bottom;
  bool wrap = false;
  bool textFormat = false;  // number format "@"
  bool hyperlink = false;   // blue underlined font of a link
  bool bold = false;

  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// Cells of one sheet, counting from 0, both ends included.
struct CellRange {
  int firstRow = 0;
  int firstColumn = 0;
  int lastRow = 0;
  int lastColumn = 0;
};

// A native chart whose data are cells of the sheet it stands on, so that it follows them.
struct ChartSpec {
  enum class Kind { StackedColumn, Column, Bar, Line };
  struct Series {
    int nameRow = 0;  // the cell that names the series
    int nameColumn = 0;
    CellRange values;
  };
  Kind kind = Kind::Column;
  std::string title;
  std::string categoryAxisTitle;
  std::string valueAxisTitle;
  CellRange categories;
  std::vector<Series> series;
  bool legend = false;
  bool categoriesTopDown = false;  // a bar chart's first category on top
  int row = 0;                     // top left cell
  int column = 0;
  int widthPixels = 640;
  int heightPixels = 320;
};

// How a sheet prints.
struct PrintSetup {
  bool landscape = false;
  int pagesWide = 0;            // fit to this many pages across (0: no fitting)
  int pagesHigh = 0;            // and at most this many down (0: as many as needed)
  int scalePercent = 0;         // print at this zoom, 10 to 400 (0: 100 %); fitting overrides it
  int repeatedRows = 0;         // this many rows from the top repeat on every page
  int repeatedColumns = 0;      // this many columns from the left repeat on every page
  bool acrossThenDown = false;  // page order: a band of rows across every column, then the next
  std::string footer;           // header and footer codes such as "&P"
  int paper = 0;                // 1 Letter, 9 A4; 0 the printer's default
  double sideMargins = -1;      // left and right margins in inches (negative: the usual 0.7)
};

// What the file says of itself (File > Properties).
struct DocumentProperties {
  std::string title;
  std::string subject;
  std::string comments;
  std::string keywords;
};

class Workbook {
 public:
  using StyleId = int;
  static constexpr StyleId kNoStyle = -1;
  // Most characters one cell holds.
  static constexpr std::size_t kMaxCellCharacters = 32767;
  // Most links one worksheet holds.
  static constexpr long long kMaxLinks = 65530;

  using SheetId = int;

  // Starts a workbook that close() writes to `path`, whole or not at all (see OutputFile): a
  // regular file there is replaced, the file `database` never. Its first sheet is named
  // `firstSheet` and is the one written to until useSheet() says otherwise. Rows go to a work
  // file, one per sheet, as they are written, so within a sheet they must come in order (the
  // cells of a row in any order), and memory stays flat however many rows there are.
  // Throws files::WriteError. With Existing::Refuse, a file that takes `path` meanwhile is kept,
  // and close() fails.
  Workbook(const std::string& path, const std::string& database,
           files::OutputFile::Existing existing = files::OutputFile::Existing::Replace,
           const std::string& firstSheet = "Hoja1");
  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  StyleId addStyle(const CellStyle& style);

  // Adds a sheet after the others; the file opens on the first. Throws WorkbookError.
  SheetId addSheet(const std::string& name);
  // The sheet that the methods below write to.
  void useSheet(SheetId sheet);

  // Rows and columns count from 0.
  void setColumn(int firstColumn, int lastColumn, double width, StyleId style);
  void setRow(int row, double height, StyleId style);
  // Writes a text as the file can hold it (see cell_text.h): one longer than a cell holds is
  // cut, characters the file cannot hold become U+FFFD. cutCells() and repairedCells() count
  // the cells so changed.
  void writeText(int row, int column, const std::string& text, StyleId style);
  void writeNumber(int row, int column, double value, StyleId style);
  enum class LinkOutcome { Written, TooManyLinks, Refused };
  // A link to `url` showing `text`. Anything but Written leaves the cell empty: a sheet holds
  // at most 65,530 links (TooManyLinks), an address at most 2,079 characters (Refused, as any
  // other link the sheet rejects). The caller decides what the cell shows then.
  LinkOutcome writeLink(int row, int column, const std::string& url, const std::string& text,
                        StyleId style);
  // True once the sheet holds as many links as it may: a caller need not build any more.
  bool linksFull() const;
  void autoFilter(int firstRow, int firstColumn, int lastRow, int lastColumn);
  void freezePanes(int row, int column);
  void selectCell(int row, int column);
  void setPrintSetup(const PrintSetup& setup);
  // Throws WorkbookError when the chart cannot be made.
  void insertChart(const ChartSpec& chart);
  void setProperties(const DocumentProperties& properties);

  // Writes the file. Throws files::WriteError with a Spanish message naming the file and the
  // cause. With `keep`, asked once the workbook is composed (which takes a while): when it says
  // no, the file is not put in place and nothing is left; returns whether the file was put.
  bool close(const std::function<bool()>& keep = {});

  long long cutCells() const;
  long long repairedCells() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace workbook
