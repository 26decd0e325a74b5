/*
 * Writes a one-sheet xlsx workbook through libxlsxwriter, whose workbook and sheet handles Impl
 * holds. A style is registered once with addStyle and then named by its StyleId, an index into
 * Impl::styles. The file stays on disk only when close() succeeds. A failed close removes it and
 * throws, and a workbook never closed is closed and removed by the destructor. Streaming turns on
 * the library's constant-memory option.
 */
#include "platform/workbook.h"

#include <xlsxwriter.h>

#include <cstdio>
#include <vector>

#include "platform/text.h"

namespace platform {

struct Workbook::Impl {
  std::string path;
  lxw_workbook* workbook = nullptr;
  lxw_worksheet* sheet = nullptr;
  std::vector<std::pair<CellStyle, lxw_format*>> styles;
  // Counts only the links the library accepted, and writeLink checks this count against kMaxLinks.
  long long links = 0;

  // kNoStyle means no format. Any other id must be one that addStyle returned, since at() throws
  // for an index past the end.
  lxw_format* format(StyleId id) const {
    return id == kNoStyle ? nullptr : styles.at(static_cast<std::size_t>(id)).second;
  }
};

Workbook::Workbook(const std::string& path, bool streaming) : impl_(std::make_unique<Impl>()) {
  impl_->path = path;
  lxw_workbook_options options{};
  options.constant_memory = streaming ? LXW_TRUE : LXW_FALSE;
  impl_->workbook = workbook_new_opt(path.c_str(), &options);
  if (!impl_->workbook) throw WorkbookError("No se pudo crear el libro «" + path + "».");
  impl_->sheet = workbook_add_worksheet(impl_->workbook, nullptr);
  if (!impl_->sheet) throw WorkbookError("No se pudo crear la hoja del libro «" + path + "».");
}

Workbook::~Workbook() {
  // close() sets the handle to null, so a closed workbook is left alone here. One still open is
  // closed only to free it, and its file is then deleted.
  if (impl_->workbook) {
    workbook_close(impl_->workbook);
    std::remove(impl_->path.c_str());  // never leave half a workbook behind
  }
}

Workbook::StyleId Workbook::addStyle(const CellStyle& style) {
  // A style equal to one already added gets back the same id, so repeated calls add no new
  // formats. The search is linear in the number of styles.
  for (std::size_t i = 0; i < impl_->styles.size(); ++i)
    if (impl_->styles[i].first == style) return static_cast<StyleId>(i);
  lxw_format* f = workbook_add_format(impl_->workbook);
  if (style.thinBorders) format_set_border(f, LXW_BORDER_THIN);
  if (style.fillRgb) {
    format_set_pattern(f, LXW_PATTERN_SOLID);
    format_set_bg_color(f, static_cast<lxw_color_t>(*style.fillRgb));
  }
  switch (style.horizontal) {
    case CellStyle::Horizontal::Left: format_set_align(f, LXW_ALIGN_LEFT); break;
    case CellStyle::Horizontal::Center: format_set_align(f, LXW_ALIGN_CENTER); break;
    // General (and Bottom below) set nothing and keep the library's default alignment.
    case CellStyle::Horizontal::General: break;
  }
  switch (style.vertical) {
    case CellStyle::Vertical::Top: format_set_align(f, LXW_ALIGN_VERTICAL_TOP); break;
    case CellStyle::Vertical::Center: format_set_align(f, LXW_ALIGN_VERTICAL_CENTER); break;
    case CellStyle::Vertical::Bottom: break;
  }
  if (style.wrap) format_set_text_wrap(f);
  // "@" is the text number format, so the cell shows its value as text.
  if (style.textFormat) format_set_num_format(f, "@");
  if (style.hyperlink) {
    format_set_underline(f, LXW_UNDERLINE_SINGLE);
    format_set_font_color(f, LXW_COLOR_BLUE);
  }
  impl_->styles.emplace_back(style, f);
  return static_cast<StyleId>(impl_->styles.size() - 1);
}

void Workbook::setColumn(int firstColumn, int lastColumn, double width, StyleId style) {
  worksheet_set_column(impl_->sheet, static_cast<lxw_col_t>(firstColumn),
                       static_cast<lxw_col_t>(lastColumn), width, impl_->format(style));
}

void Workbook::setRow(int row, double height, StyleId style) {
  worksheet_set_row(impl_->sheet, static_cast<lxw_row_t>(row), height, impl_->format(style));
}

namespace {

// A text cut to what one cell holds; the whole text when it fits.
std::string fittedToCell(std::string_view text) {
  return firstCharacters(text, Workbook::kMaxCellCharacters);
}

}  // namespace

bool Workbook::writeText(int row, int column, std::string_view text, StyleId style) {
  const std::string value = fittedToCell(text);
  worksheet_write_string(impl_->sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                         value.c_str(), impl_->format(style));
  // Tells whether the whole text was written: a shorter fitted value means the cell holds only its
  // start.
  return value.size() == text.size();
}

void Workbook::writeNumber(int row, int column, double value, StyleId style) {
  worksheet_write_number(impl_->sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                         value, impl_->format(style));
}

Workbook::LinkOutcome Workbook::writeLink(int row, int column, const std::string& url,
                                          std::string_view text, StyleId style) {
  // Checked here: the library lets one link more through than spreadsheet programs accept.
  if (impl_->links >= kMaxLinks) return LinkOutcome::TooManyLinks;
  // Only the shown text is cut to fit a cell; the URL goes to the library as given.
  const std::string shown = fittedToCell(text);
  switch (worksheet_write_url_opt(impl_->sheet, static_cast<lxw_row_t>(row),
                                  static_cast<lxw_col_t>(column), url.c_str(), impl_->format(style),
                                  shown.c_str(), nullptr)) {
    // Only a successful write counts toward kMaxLinks. The library's own limit error also maps to
    // TooManyLinks, and every other error to Refused.
    case LXW_NO_ERROR: ++impl_->links; return LinkOutcome::Written;
    case LXW_ERROR_WORKSHEET_MAX_NUMBER_URLS_EXCEEDED: return LinkOutcome::TooManyLinks;
    default: return LinkOutcome::Refused;
  }
}

void Workbook::autoFilter(int firstRow, int firstColumn, int lastRow, int lastColumn) {
  worksheet_autofilter(impl_->sheet, static_cast<lxw_row_t>(firstRow),
                       static_cast<lxw_col_t>(firstColumn), static_cast<lxw_row_t>(lastRow),
                       static_cast<lxw_col_t>(lastColumn));
}

void Workbook::freezePanes(int row, int column) {
  worksheet_freeze_panes(impl_->sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column));
}

void Workbook::selectCell(int row, int column) {
  worksheet_set_selection(impl_->sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                          static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column));
}

void Workbook::close() {
  lxw_workbook* workbook = impl_->workbook;
  // The handle is cleared before closing, so the destructor, which also runs after the throw
  // below, does not close the workbook a second time.
  impl_->workbook = nullptr;
  const lxw_error error = workbook_close(workbook);
  if (error != LXW_NO_ERROR) {
    // The partial file is removed before throwing, and the message carries the library's error
    // text.
    std::remove(impl_->path.c_str());
    throw WorkbookError("No se pudo escribir el libro «" + impl_->path + "»: " +
                        lxw_strerror(error) + ".");
  }
}

}  // namespace platform
