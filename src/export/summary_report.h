#pragma once
// The summary of a search for scripts: its tables as text or CSV, without writing the records.
#include <string>

#include "export/export.h"
#include "export/search_summary.h"

namespace exporting {

// Runs `sql` on the database at `dbPath` and counts its records. Throws
// database::DatabaseError (database::QueryCancelled when `progress` cancels it).
SearchSummary summarizeSearchResults(const std::string& sql, const std::string& dbPath,
                                     ExportProgress* progress = nullptr);

// The tables one after the other, each under its title, columns separated by tabs.
std::string summaryText(const SearchSummary& summary);

// One CSV line per count (RFC 4180, CRLF): tabla,valor,estado,iniciativas; the totals first
// (tabla «total», valor «iniciativas» or «registros»).
std::string summaryCsv(const SearchSummary& summary);

}  // namespace exporting
