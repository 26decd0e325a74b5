/*
 * Runs a search's SQL and streams each record through `RecordReader` into a `SummaryCounter`,
 * reporting progress as it goes. It then renders the resulting `SearchSummary` either as
 * tab-separated text or as CSV. The one-column tables are driven by `kCountTables` through
 * pointers to members, so the text and the CSV list them in the same order and under the same
 * names.
 */
#include "export/summary_report.h"

#include "export/data_formats.h"
#include "export/record_reader.h"
#include "store/store.h"

namespace exporting {

namespace {

// Appends the value to an empty string with the CSV quoting of `appendCsvField` and returns it.
std::string csvField(const std::string& value) {
  std::string field;
  appendCsvField(field, value);
  return field;
}

// The one-column tables, with their CSV names and titles.
struct CountTable {
  const char* name;
  const char* title;
  // Selects which `SearchSummary` vector the table reads.
  const std::vector<CountRow> SearchSummary::*rows;
};
constexpr CountTable kCountTables[] = {
    {"partido", "Iniciativas por partido o grupo parlamentario", &SearchSummary::byParty},
    {"tema_general", "Iniciativas por tema general", &SearchSummary::byGeneralTopic},
    {"anio", "Iniciativas por año de presentación", &SearchSummary::byYear},
};

}  // namespace

SearchSummary summarizeSearchResults(const std::string& sql, const std::string& dbPath,
                                     ExportProgress* progress) {
  store::StoreOperation operation(dbPath, progress);
  database::Recordset& records = operation.query(sql);
  SummaryCounter counter;
  // An empty result gives a zero summary without building a `RecordReader`.
  if (records.eof() && records.bof()) return counter.summary();
  const RecordReader reader(records);
  InitiativeRecord record;
  long long read = 0;
  for (; !records.eof(); records.moveNext()) {
    reader.read(record);
    counter.add(record);
    // Progress is reported every `kProgressEvery` records with the total still unknown; the final
    // report gives `read` as the total.
    if (++read % kProgressEvery == 0) reportProgress(progress, read, kTotalNotYetKnown);
  }
  reportProgress(progress, read, read);
  return counter.summary();
}

std::string summaryText(const SearchSummary& summary) {
  // Totals come first, then the legislature-by-status grid, headed by each status and "Total".
  std::string text = "Iniciativas\t" + std::to_string(summary.initiatives) + "\nRegistros\t" +
                     std::to_string(summary.records) +
                     "\n\nIniciativas por legislatura y estado\nLegislatura";
  for (const auto& status : summary.statuses) text += "\t" + status;
  text += "\tTotal\n";
  // Relies on `byLegislatureAndStatus` and `byLegislature` having one entry per legislature, as
  // `summary` builds them.
  for (std::size_t l = 0; l < summary.legislatures.size(); ++l) {
    text += summary.legislatures[l];
    for (const long long count : summary.byLegislatureAndStatus[l])
      text += "\t" + std::to_string(count);
    text += "\t" + std::to_string(summary.byLegislature[l]) + "\n";
  }
  for (const CountTable& table : kCountTables) {
    text += std::string("\n") + table.title + "\n";
    for (const CountRow& row : summary.*table.rows)
      text += row.value + "\t" + std::to_string(row.initiatives) + "\n";
  }
  return text;
}

std::string summaryCsv(const SearchSummary& summary) {
  // The `estado` field is filled only on `legislatura_estado` lines; every other line leaves it
  // empty.
  std::string csv = "tabla,valor,estado,iniciativas\r\n";
  auto line = [&](const char* table, const std::string& value, const std::string& status,
                  long long count) {
    csv += std::string(table) + "," + csvField(value) + "," + csvField(status) + "," +
           std::to_string(count) + "\r\n";
  };
  line("total", "iniciativas", "", summary.initiatives);
  line("total", "registros", "", summary.records);
  for (std::size_t l = 0; l < summary.legislatures.size(); ++l) {
    line("legislatura", summary.legislatures[l], "", summary.byLegislature[l]);
    for (std::size_t s = 0; s < summary.statuses.size(); ++s)
      line("legislatura_estado", summary.legislatures[l], summary.statuses[s],
           summary.byLegislatureAndStatus[l][s]);
  }
  for (const CountTable& table : kCountTables)
    for (const CountRow& row : summary.*table.rows)
      line(table.name, row.value, "", row.initiatives);
  return csv;
}

}  // namespace exporting
