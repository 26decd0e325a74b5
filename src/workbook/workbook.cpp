/*
 * Wraps the xlsxwriter library behind Workbook. The constructor opens a library workbook in
 * constant-memory mode on the OutputFile's writing path and adds the first sheet; addSheet and
 * useSheet choose, through Impl::sheet, the worksheet that every writing method targets. Styles
 * are deduplicated into library formats indexed by StyleId. Text and link cells pass through
 * cellText, which counts cut and repaired cells, and a link becomes a HYPERLINK formula when one
 * can hold it, or otherwise the library's own link, counted against kMaxLinks. close() must come
 * last: it has the library write the file, turns failures into Spanish WorkbookError messages and
 * commits the output only when `keep` allows it.
 */
#include "workbook/workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include "files/output_file.h"
#include "files/quiet_stderr.h"
#include "workbook/cell_text.h"
#include "workbook/link_formula.h"

namespace workbook {

// Members are built in declaration order, so standard error is silenced before the output file is
// opened. The destructor body, which frees the library workbook, runs before any member is
// destroyed, so its messages are still silenced too.
struct Workbook::Impl {
  Impl(const std::string& path, const std::string& database, files::OutputFile::Existing existing)
      : output(path, existing, database) {}
  ~Impl() {
    // close() sets `workbook` to null before the library writes and frees it, so only a workbook
    // that was never closed reaches the cleanup below; one whose creation failed is null as well
    // and has nothing to free.
    if (!workbook) return;
    // Abandoned: nothing is written. The library closes the sheet's work file (every row so
    // far, gigabytes for a large result) only when it writes the workbook; let go of it now.
    if (sheet && sheet->optimize_tmpfile)
      std::fclose(std::exchange(sheet->optimize_tmpfile, nullptr));
    // The sheet's file pointer was nulled above, so when the workbook is freed the sheet no longer
    // points at the file already closed.
    lxw_workbook_free(workbook);
  }

  // The library prints English warnings and errors; the user gets the Spanish cause instead.
  files::StandardErrorSilenced silenced;
  // The library writes to writingPath(); only commit() in close() puts that file at the target.
  files::OutputFile output;
  lxw_workbook* workbook = nullptr;
  lxw_worksheet* sheet = nullptr;  // the sheet being written
  // A SheetId is an index into `sheets`, and `sheetNames` holds each sheet's name at the same
  // index.
  std::vector<lxw_worksheet*> sheets;
  std::vector<std::string> sheetNames;
  DocumentProperties properties;
  // A StyleId is an index here; the CellStyle is kept beside its format so addStyle can find an
  // equal one.
  std::vector<std::pair<CellStyle, lxw_format*>> styles;
  // Counts only links written as the library's own cell links, not HYPERLINK formulas, and it is
  // never reset when useSheet() switches sheets.
  long long links = 0;
  long long cutCells = 0;
  long long repairedCells = 0;

  // kNoStyle gives a null format, which the library treats as its default format. Any other id out
  // of range makes at() throw std::out_of_range.
  lxw_format* format(StyleId id) const {
    return id == kNoStyle ? nullptr : styles.at(static_cast<std::size_t>(id)).second;
  }
  // Wraps the target path in Spanish quotation marks for the error messages.
  std::string quotedPath() const { return "«" + output.target() + "»"; }
};

Workbook::Workbook(const std::string& path, const std::string& database,
                   files::OutputFile::Existing existing, const std::string& firstSheet) {
  // From here on, Impl owns the library workbook. If workbook_new_opt or addSheet below throws,
  // the already-built impl_ is destroyed, and its destructor frees whatever was created.
  impl_ = std::make_unique<Impl>(path, database, existing);
  lxw_workbook_options options{};
  // Building the sheet in memory first is no faster, and its memory grows with every row.
  options.constant_memory = LXW_TRUE;
  // Writes to the output's writing path, not to `path` itself, so the target stays untouched until
  // commit().
  impl_->workbook = workbook_new_opt(impl_->output.writingPath().c_str(), &options);
  if (!impl_->workbook)
    throw WorkbookError("No se pudo crear el libro " + impl_->quotedPath() + ".");
  useSheet(addSheet(firstSheet));
}

Workbook::SheetId Workbook::addSheet(const std::string& name) {
  // The library returns null for a sheet name it rejects.
  lxw_worksheet* sheet = workbook_add_worksheet(impl_->workbook, name.c_str());
  if (!sheet)
    throw WorkbookError("No se pudo crear la hoja «" + name + "» del libro " + impl_->quotedPath() +
                        ".");
  impl_->sheets.push_back(sheet);
  impl_->sheetNames.push_back(name);
  // Ids are handed out in order of creation: the first sheet is 0 and the next one is 1.
  return static_cast<SheetId>(impl_->sheets.size() - 1);
}

void Workbook::useSheet(SheetId sheet) {
  // An unknown id throws std::out_of_range from at(), and the current sheet stays as it was.
  impl_->sheet = impl_->sheets.at(static_cast<std::size_t>(sheet));
}

Workbook::~Workbook() = default;

Workbook::StyleId Workbook::addStyle(const CellStyle& style) {
  // A linear search, so each distinct CellStyle gets exactly one library format. For example,
  // adding the same bold style twice returns 0 both times and creates a single format.
  for (std::size_t i = 0; i < impl_->styles.size(); ++i)
    if (impl_->styles[i].first == style) return static_cast<StyleId>(i);
  lxw_format* f = workbook_add_format(impl_->workbook);
  if (style.thinBorders) format_set_border(f, LXW_BORDER_THIN);
  if (style.fillRgb) {
    format_set_pattern(f, LXW_PATTERN_SOLID);
    // fillRgb holds 0xRRGGBB and is passed straight on as the library's colour value.
    format_set_bg_color(f, static_cast<lxw_color_t>(*style.fillRgb));
  }
  switch (style.horizontal) {
    case CellStyle::Horizontal::Left:
      format_set_align(f, LXW_ALIGN_LEFT);
      break;
    case CellStyle::Horizontal::Center:
      format_set_align(f, LXW_ALIGN_CENTER);
      break;
    // General, like Bottom below, sets nothing and leaves the format's alignment unset for that
    // direction.
    case CellStyle::Horizontal::General:
      break;
  }
  // The library takes horizontal and vertical alignment through the same call, so a format can
  // receive one of each.
  switch (style.vertical) {
    case CellStyle::Vertical::Top:
      format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
      break;
    case CellStyle::Vertical::Center:
      format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
      break;
    case CellStyle::Vertical::Bottom:
      break;
  }
  if (style.wrap) format_set_text_wrap(f);
  // "@" is the Text number format, so the spreadsheet shows the cell's text as it is.
  if (style.textFormat) format_set_num_format(f, "@");
  if (style.bold) format_set_bold(f);
  if (style.hyperlink) {
    format_set_underline(f, LXW_UNDERLINE_SINGLE);
    format_set_font_color(f, LXW_COLOR_BLUE);
  }
  impl_->styles.emplace_back(style, f);
  return static_cast<StyleId>(impl_->styles.size() - 1);
}

void Workbook::setColumn(int firstColumn, int lastColumn, double width, StyleId style) {
  // Applies to the current sheet only.
  worksheet_set_column(impl_->sheet, static_cast<lxw_col_t>(firstColumn),
                       static_cast<lxw_col_t>(lastColumn), width, impl_->format(style));
}

void Workbook::setRow(int row, double height, StyleId style) {
  worksheet_set_row(impl_->sheet, static_cast<lxw_row_t>(row), height, impl_->format(style));
}

namespace {

// The text a cell gets: `text` itself when the file holds it as it is, which is the common case
// and costs one scan; otherwise its stored form, kept in `storage`.
const char* cellText(const std::string& text, std::string& storage, bool& cut, bool& repaired) {
  // Reset first, so that a caller sees false on the fast path below.
  cut = repaired = false;
  // The size test comes first so that a text too long for a cell skips the scan. On this path the
  // returned pointer is text's own buffer, which writeLink relies on to tell the two cases apart.
  if (text.size() <= Workbook::kMaxCellCharacters && storableAsIs(text)) return text.c_str();
  StoredCellText stored = storedCellText(text, Workbook::kMaxCellCharacters);
  cut = stored.cut;
  repaired = stored.replaced;
  // The returned pointer points into `storage` and is valid only while the caller's `storage`
  // lives and is not modified.
  storage = std::move(stored.text);
  return storage.c_str();
}

}  // namespace

void Workbook::writeText(int row, int column, const std::string& text, StyleId style) {
  std::string storage;
  bool cut, repaired;
  worksheet_write_string(impl_->sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                         cellText(text, storage, cut, repaired), impl_->format(style));
  // Each flag adds 0 or 1, so these are counts of changed cells, not of changed characters.
  impl_->cutCells += cut;
  impl_->repairedCells += repaired;
}

void Workbook::writeNumber(int row, int column, double value, StyleId style) {
  worksheet_write_number(impl_->sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                         value, impl_->format(style));
}

Workbook::LinkOutcome Workbook::writeLink(int row, int column, const std::string& url,
                                          const std::string& text, StyleId style) {
  std::string storage;
  bool cut, repaired;
  // `shown` is the cut and repaired text that the cell displays, whether as a formula's cached
  // result or as a link's string.
  const char* shown = cellText(text, storage, cut, repaired);
  // The formula yields the whole text, repaired but neither escaped nor cut; a text stored as it
  // is needs no repair.
  const bool storedAsIs = shown == text.c_str();
  // wellFormedText repairs the text without cutting it, so a text longer than a cell can still go
  // whole into the formula, provided the formula stays within its own limit.
  const std::string repairedText = storedAsIs ? std::string() : wellFormedText(text).text;
  const std::string_view formulaText = storedAsIs ? std::string_view(text) : repairedText;
  // A HYPERLINK formula, with the text as its cached result, wherever the formula can hold
  // the link; a link of the cell's own otherwise.
  if (const auto formula = hyperlinkFormula(url, formulaText)) {
    std::string escapedStorage;
    // The last argument is the cached result that is shown before the formula is recalculated; its
    // control characters are escaped into `escapedStorage`.
    if (worksheet_write_formula_str(
            impl_->sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
            formula->c_str(), impl_->format(style),
            escapedControlCharacters(shown, escapedStorage)) != LXW_NO_ERROR)
      return LinkOutcome::Refused;
    // Only repaired cells count here, because the formula yields the whole text uncut. A formula
    // link does not add to `links` either.
    impl_->repairedCells += repaired;
    return LinkOutcome::Written;
  }
  // Checked here: the library lets one link more through than spreadsheet programs accept.
  if (linksFull()) return LinkOutcome::TooManyLinks;
  // The displayed string is the cut, repaired text; null leaves the link without a tooltip.
  switch (worksheet_write_url_opt(impl_->sheet, static_cast<lxw_row_t>(row),
                                  static_cast<lxw_col_t>(column), url.c_str(), impl_->format(style),
                                  shown, nullptr)) {
    case LXW_NO_ERROR:
      // Only these links move linksFull() toward kMaxLinks.
      ++impl_->links;
      impl_->cutCells += cut;
      impl_->repairedCells += repaired;
      return LinkOutcome::Written;
    case LXW_ERROR_WORKSHEET_MAX_NUMBER_URLS_EXCEEDED:
      return LinkOutcome::TooManyLinks;
    default:
      return LinkOutcome::Refused;
  }
}

// The count is shared by every sheet of the workbook, and formula links are not part of it.
bool Workbook::linksFull() const { return impl_->links >= kMaxLinks; }

void Workbook::autoFilter(int firstRow, int firstColumn, int lastRow, int lastColumn) {
  worksheet_autofilter(impl_->sheet, static_cast<lxw_row_t>(firstRow),
                       static_cast<lxw_col_t>(firstColumn), static_cast<lxw_row_t>(lastRow),
                       static_cast<lxw_col_t>(lastColumn));
}

void Workbook::freezePanes(int row, int column) {
  // Rows above `row` and columns left of `column` stay frozen. For example, (1, 0) keeps the top
  // row in view.
  worksheet_freeze_panes(impl_->sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column));
}

void Workbook::selectCell(int row, int column) {
  // The selection range starts and ends on the same cell.
  worksheet_set_selection(impl_->sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                          static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column));
}

void Workbook::setPrintSetup(const PrintSetup& setup) {
  lxw_worksheet* sheet = impl_->sheet;
  if (setup.landscape) worksheet_set_landscape(sheet);
  // Fitting only happens when pagesWide is positive. pagesHigh is clamped, so -3 becomes 0, which
  // means as many pages down as needed.
  if (setup.pagesWide > 0)
    worksheet_fit_to_pages(sheet, static_cast<uint16_t>(setup.pagesWide),
                           static_cast<uint16_t>(std::clamp(setup.pagesHigh, 0, 65535)));
  // Clamped to the range 10 to 400, so 5 prints at 10 % and 500 prints at 400 %.
  if (setup.scalePercent > 0)
    worksheet_set_print_scale(sheet,
                              static_cast<uint16_t>(std::clamp(setup.scalePercent, 10, 400)));
  // Counts become zero-based ranges: a repeatedRows of 2 repeats rows 0 and 1.
  if (setup.repeatedRows > 0)
    worksheet_repeat_rows(sheet, 0, static_cast<lxw_row_t>(setup.repeatedRows - 1));
  if (setup.repeatedColumns > 0)
    worksheet_repeat_columns(sheet, 0, static_cast<lxw_col_t>(setup.repeatedColumns - 1));
  if (setup.acrossThenDown) worksheet_print_across(sheet);
  if (!setup.footer.empty()) worksheet_set_footer(sheet, setup.footer.c_str());
  if (setup.paper > 0) worksheet_set_paper(sheet, static_cast<uint8_t>(setup.paper));
  // The top and bottom margins are given as -1, which leaves them at the library's default.
  if (setup.sideMargins >= 0)
    worksheet_set_margins(sheet, setup.sideMargins, setup.sideMargins, -1, -1);
}

namespace {

// Column, like any value not listed, falls through to the plain column chart.
uint8_t chartType(ChartSpec::Kind kind) {
  switch (kind) {
    case ChartSpec::Kind::StackedColumn:
      return LXW_CHART_COLUMN_STACKED;
    case ChartSpec::Kind::Bar:
      return LXW_CHART_BAR;
    case ChartSpec::Kind::Line:
      return LXW_CHART_LINE;
    case ChartSpec::Kind::Column:
      break;
  }
  return LXW_CHART_COLUMN;
}

}  // namespace

void Workbook::insertChart(const ChartSpec& spec) {
  // Looks up the current sheet's name by its index, because the series ranges below name the sheet
  // that the chart stands on.
  const std::string& sheetName = impl_->sheetNames[static_cast<std::size_t>(
      std::find(impl_->sheets.begin(), impl_->sheets.end(), impl_->sheet) - impl_->sheets.begin())];
  lxw_chart* chart = workbook_add_chart(impl_->workbook, chartType(spec.kind));
  if (!chart) throw WorkbookError("No se pudo crear el gráfico «" + spec.title + "».");
  chart_title_set_name(chart, spec.title.c_str());
  const CellRange& categories = spec.categories;
  for (const ChartSpec::Series& one : spec.series) {
    // Created without ranges, which the calls below then set from the spec.
    lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
    chart_series_set_categories(
        series, sheetName.c_str(), static_cast<lxw_row_t>(categories.firstRow),
        static_cast<lxw_col_t>(categories.firstColumn), static_cast<lxw_row_t>(categories.lastRow),
        static_cast<lxw_col_t>(categories.lastColumn));
    chart_series_set_values(series, sheetName.c_str(), static_cast<lxw_row_t>(one.values.firstRow),
                            static_cast<lxw_col_t>(one.values.firstColumn),
                            static_cast<lxw_row_t>(one.values.lastRow),
                            static_cast<lxw_col_t>(one.values.lastColumn));
    chart_series_set_name_range(series, sheetName.c_str(), static_cast<lxw_row_t>(one.nameRow),
                                static_cast<lxw_col_t>(one.nameColumn));
  }
  // A bar chart lies on its side: its category axis is the library's vertical one.
  const bool bars = spec.kind == ChartSpec::Kind::Bar;
  lxw_chart_axis* categoryAxis = bars ? chart->y_axis : chart->x_axis;
  lxw_chart_axis* valueAxis = bars ? chart->x_axis : chart->y_axis;
  if (!spec.categoryAxisTitle.empty())
    chart_axis_set_name(categoryAxis, spec.categoryAxisTitle.c_str());
  if (!spec.valueAxisTitle.empty()) chart_axis_set_name(valueAxis, spec.valueAxisTitle.c_str());
  // The value axis always starts at 0.
  chart_axis_set_min(valueAxis, 0);
  if (spec.categoriesTopDown) {
    chart_axis_set_reverse(categoryAxis);
    chart_axis_set_crossing_max(categoryAxis);  // the value axis stays at the bottom
  }
  if (spec.legend)
    chart_legend_set_position(chart, LXW_CHART_LEGEND_BOTTOM);
  else
    chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
  lxw_chart_options options{};
  // Scales relative to that size. The default 640 × 320 gives x_scale 640/480 ≈ 1.33 and y_scale
  // 320/288 ≈ 1.11.
  options.x_scale = spec.widthPixels / 480.0;  // the library's charts are 480 x 288 pixels
  options.y_scale = spec.heightPixels / 288.0;
  if (worksheet_insert_chart_opt(impl_->sheet, static_cast<lxw_row_t>(spec.row),
                                 static_cast<lxw_col_t>(spec.column), chart,
                                 &options) != LXW_NO_ERROR)
    throw WorkbookError("No se pudo insertar el gráfico «" + spec.title + "».");
}

void Workbook::setProperties(const DocumentProperties& properties) {
  // Kept until the file is written, whether or not the library copies them.
  impl_->properties = properties;
  // data() on a non-const string gives the mutable char pointer that the library's property fields
  // take. The pointers lead into impl_->properties, not into the caller's copy.
  auto text = [](std::string& value) { return value.data(); };
  lxw_doc_properties props{};
  props.title = text(impl_->properties.title);
  props.subject = text(impl_->properties.subject);
  props.comments = text(impl_->properties.comments);
  props.keywords = text(impl_->properties.keywords);
  workbook_set_properties(impl_->workbook, &props);
}

namespace {

// Why the library could not write the file. It reports its own codes; the system's cause, when
// it left one behind, says more (a full disk, a missing permission).
std::string closeErrorCause(lxw_error error, int systemError, const std::string& folder) {
  // A system cause is preferred when errno names one of these, since it says more than the
  // library's code does.
  switch (systemError) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EIO:
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:
      return files::fileErrorCause(systemError, folder);
    default:
      break;
  }
  switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
      return "no hay memoria suficiente";
    case LXW_ERROR_CREATING_TMPFILE:
      return "no se pudo crear un archivo de trabajo en la carpeta temporal del sistema";
    default:
      // Any other library code is reported only by its number.
      return "error número " + std::to_string(static_cast<int>(error)) + " al componer el libro";
  }
}

}  // namespace

bool Workbook::close(const std::function<bool()>& keep) {
  // Taken out of Impl before closing, so that the destructor never frees a workbook that
  // workbook_close has already disposed of, even when closing fails.
  lxw_workbook* workbook = std::exchange(impl_->workbook, nullptr);
  // Cleared first, so that a stale errno left by earlier calls is not taken for the cause of this
  // failure.
  errno = 0;
  const lxw_error error = workbook_close(workbook);
  // Read at once, before any later call can change errno.
  const int systemError = errno;
  if (error != LXW_NO_ERROR)
    throw WorkbookError("No se pudo escribir el libro " + impl_->quotedPath() + ": " +
                        closeErrorCause(error, systemError, impl_->output.folder()) + ".");
  if (keep && !keep()) return false;  // the hidden file goes with the output
  // Only now does the written file take the target's place.
  impl_->output.commit();
  return true;
}

// Both counts cover every sheet written so far, not only the current one.
long long Workbook::cutCells() const { return impl_->cutCells; }
long long Workbook::repairedCells() const { return impl_->repairedCells; }

}  // namespace workbook
