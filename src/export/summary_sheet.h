#pragma once
// The sheet «Resumen»: the search's totals in tables, each with a native chart drawn from the
// table's own cells, so that the chart follows any change to them.
#include "export/search_summary.h"
#include "workbook/workbook.h"

namespace exporting {

inline constexpr const char* kSummarySheetName = "Resumen";

// Adds the sheet after the workbook's others. Throws workbook::WorkbookError.
void writeSummarySheet(workbook::Workbook& workbook, const SearchSummary& summary);

}  // namespace exporting
