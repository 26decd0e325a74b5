#pragma once
// Where the window's searches write their workbooks: a folder of the user's own, never the
// program folder, with a new file for every search.
#include <string>

#include "export/export.h"

namespace exporting {

// $XDG_DOCUMENTS_DIR-independent: ${XDG_DATA_HOME:-~/.local/share}/propuestario/resultados
std::string defaultResultsFolder();

// Creates the folder if needed and reserves a file name that no earlier search used, such as
// "busqueda_2026-12-07_19-56-41.xlsx" (then "_2", "_3", ...), by creating it empty. Throws
// std::runtime_error with a Spanish message when the folder cannot be created or written.
std::string reserveNewWorkbookPath(const std::string& folder);

// Writes the records of `sql` into a new workbook in `folder`, under a name of that kind that
// it takes only once the workbook is complete. When no workbook is written (no records, a
// failure, a cancelled search, an ended program) nothing is left under that name. Hidden
// partial workbooks unchanged for a minute, left by a program that ended, are removed first.
// The workbook records `criteria` when they are known.
ExportResult exportToNewWorkbook(
    const std::string& sql, const std::string& folder, const std::string& dbPath,
    const std::string& programFolder, ExportProgress* progress,
    const std::optional<store::SearchCriteria>& criteria = std::nullopt);

}  // namespace exporting
