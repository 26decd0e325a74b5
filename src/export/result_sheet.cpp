/*
 * Builds the results workbook one row at a time. The constructor lays out the columns and writes
 * the heading captions, writeRecord fills one data row per record, and finish adds the filter,
 * frozen panes and print setup, then the summary and search sheets, and closes the file. The title
 * cell and the law cells go through writeLinkCell, which resolves each document through
 * DocumentFolders and falls back to plain text when no link can be written, counting the reason.
 * The other cells go through writePlain. Those counts, with the workbook's repaired and cut cell
 * counts, become the Spanish warnings that finish returns.
 */
#include "export/result_sheet.h"

#include "database/database_error.h"
#include "export/cell_value.h"
#include "export/links.h"
#include "export/summary_sheet.h"
#include "text/text.h"
#include "workbook/file_url.h"

namespace exporting {

namespace {

// Columns counted from 0: A holds the folio, B the code and C the legislature. They feed the
// document target, the law link inputs and the columns repeated on every printed page.
constexpr int kFolioColumn = 0;
constexpr int kCodigoColumn = 1;
constexpr int kLegislaturaColumn = 2;
constexpr const char* kResultsSheetName = "Iniciativas";

}  // namespace

// The initializers run in member declaration order, so workbook_ exists before addSheetStyles adds
// the styles to it.
ResultSheet::ResultSheet(const std::string& path, const std::string& database,
                         const std::string& programFolder, files::OutputFile::Existing existing)
    : workbook_(path, database, existing, kResultsSheetName),
      styles_(addSheetStyles(workbook_)),
      programFolder_(programFolder),
      documents_(database, programFolder) {
  applyColumnLayout(workbook_, styles_);
  workbook_.setRow(0, kHeadingRowHeight, styles_.headingRow);
  const auto captions = loadHeadingCaptions();
  // Row 0 holds the captions, each with its own column's heading style.
  for (int i = 0; i < kColumnCount; ++i)
    workbook_.writeText(0, i, captions[static_cast<std::size_t>(i)],
                        styles_.headingCells[static_cast<std::size_t>(i)]);
}

void ResultSheet::writePlain(int row, int column, const InitiativeRecord& record) {
  const std::string& value = record.values[static_cast<std::size_t>(column)];
  if (column == kFolioColumn) {
    // Written even when empty, so that the whole column keeps its text format.
    workbook_.writeText(row, column, value, styles_.folioCell);
    return;
  }
  // Every column except the folio leaves an empty value unwritten.
  if (value.empty()) return;
  // cellNumber decides from how the database held the value whether the cell is stored as a
  // number. Anything it rejects is written as text.
  if (const auto number = cellNumber(record.held[static_cast<std::size_t>(column)], value)) {
    workbook_.writeNumber(row, column, *number, workbook::Workbook::kNoStyle);
    return;
  }
  workbook_.writeText(row, column, value, workbook::Workbook::kNoStyle);
}

void ResultSheet::writeLinkCell(int row, int column, const std::string& value,
                                const std::string& programTarget) {
  using Outcome = workbook::Workbook::LinkOutcome;
  const std::string target = documents_.locate(programTarget);
  // A target that locate returned unchanged lies in the program's folder, and it loses its link
  // when its name leads out of that folder. A file found beside the database is linked without
  // this check.
  if (target == programTarget && !staysInFolder(target, programFolder_)) {
    ++outsideLinks_;
  } else {
    // Only Written finishes the cell. The two refusals are counted and fall through to the plain
    // text below.
    switch (workbook_.writeLink(row, column, workbook::fileUrl(target),
                                linkDisplayText(value, target), styles_.linkCell)) {
      case Outcome::Written:
        return;
      case Outcome::TooManyLinks:
        ++linksOverLimit_;
        break;
      case Outcome::Refused:
        ++refusedLinks_;
        break;
    }
  }
  // The cell keeps its text, without the link.
  if (!value.empty()) workbook_.writeText(row, column, value, workbook::Workbook::kNoStyle);
}

void ResultSheet::writeRecord(long long k, const InitiativeRecord& record) {
  const int row = static_cast<int>(k);
  const auto& values = record.values;
  // setRow gives the row its height and look before any of its cells are written.
  workbook_.setRow(row, kDataRowHeight, styles_.dataRow);

  // The title in F links to the initiative's document, named from the code in B and the
  // legislature in C.
  writeLinkCell(row, kTitleColumn, values[kTitleColumn],
                documentTarget(programFolder_, values[kCodigoColumn], values[kLegislaturaColumn]));
  for (int column = kFirstLawColumn; column <= kLastLawColumn; ++column) {
    const std::string& value = values[static_cast<std::size_t>(column)];
    // An empty law value names no law: its cell stays empty, with no link to a nameless file.
    if (value.empty()) {
      workbook_.writeText(row, column, value, styles_.dataRow);  // a blank cell with the row's look
      continue;
    }
    // The law value travels with the record's folio and both dates. When lawTarget returns
    // nothing, writePlain writes the value, which may then become a number.
    const auto target = lawTarget(
        column, {value, values[kFolioColumn], record.fecha1, record.fecha2}, programFolder_);
    if (target)
      writeLinkCell(row, column, value, *target);
    else
      writePlain(row, column, record);
  }
  // This second pass covers every column the link pass skipped, so F and U to AB are never written
  // twice.
  for (int column = 0; column < kColumnCount; ++column) {
    if (column == kTitleColumn || (column >= kFirstLawColumn && column <= kLastLawColumn)) continue;
    writePlain(row, column, record);
  }
  // Counting each record as it is written lets finish build the summary without a second pass over
  // the records.
  summary_.add(record);
}

std::vector<std::string> ResultSheet::finish(long long records, SearchStory story,
                                             const std::function<bool()>& keep) {
  // The filter covers the heading row plus `records` data rows, across every column from A to the
  // last.
  workbook_.autoFilter(0, 0, static_cast<int>(records), kColumnCount - 1);
  workbook_.freezePanes(1, 0);
  workbook_.selectCell(1, 0);
  // The heading row, and the folio and code that say whose row it is, on every page.
  workbook_.setPrintSetup(readablePages(1, kCodigoColumn + 1));
  // What the user is told concerns the records' cells, not the sheets that sum them up.
  const long long repaired = workbook_.repairedCells(), cut = workbook_.cutCells();
  const SearchSummary summary = summary_.summary();
  writeSummarySheet(workbook_, summary);
  story.initiatives = summary.initiatives;
  story.records = summary.records;
  writeSearchSheet(workbook_, story);
  // close returns false when `keep` says the search was stopped. That becomes QueryCancelled, so
  // no warnings are returned for a workbook that was not kept.
  if (!workbook_.close(keep)) throw database::QueryCancelled();
  std::vector<std::string> warnings;
  // Each warning appears only when its count is above zero. countOf is given both the singular and
  // the plural wording.
  if (repaired > 0)
    warnings.push_back(text::countOf(repaired, "celda tenía", "celdas tenían") +
                       " caracteres no válidos (texto mal codificado o caracteres "
                       "que un libro no admite): se muestran como «\uFFFD» o se omitieron.");
  if (cut > 0)
    warnings.push_back(text::countOf(cut, "celda tenía", "celdas tenían") +
                       " más caracteres de los que admite una celda (32 767) y se " +
                       (cut == 1 ? "recortó." : "recortaron."));
  if (linksOverLimit_ > 0)
    warnings.push_back("Una hoja admite como máximo 65 530 vínculos: " +
                       text::countOf(linksOverLimit_, "celda muestra", "celdas muestran") +
                       " su texto sin vínculo a su documento. Acote la búsqueda "
                       "para obtener todos los vínculos.");
  if (refusedLinks_ > 0)
    warnings.push_back(text::countOf(refusedLinks_, "celda muestra", "celdas muestran") +
                       " su texto sin vínculo, porque la hoja no admitió la "
                       "dirección de su documento (un vínculo admite como máximo 2 079 "
                       "caracteres).");
  if (outsideLinks_ > 0)
    warnings.push_back(text::countOf(outsideLinks_, "celda muestra", "celdas muestran") +
                       " su texto sin vínculo, porque el nombre de su documento "
                       "señalaba fuera de la carpeta del programa.");
  return warnings;
}

}  // namespace exporting
