#pragma once
// The result workbook: the sheet «Iniciativas» with the heading row, one row per record with
// its links, and the closing touches; then the sheets «Resumen» and «Búsqueda», counted in the
// same pass over the records.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "export/columns.h"
#include "export/layout.h"
#include "export/links.h"
#include "export/record_reader.h"
#include "export/search_sheet.h"
#include "export/search_summary.h"
#include "workbook/workbook.h"

namespace exporting {

class ResultSheet {
 public:
  // Most records one sheet holds under its heading row.
  static constexpr long long kMaxRecords = 1048575;

  // Starts the workbook at `path`: column layout and the heading row. Links point to the
  // documents beside `database` where they are there, else into `programFolder`. The workbook
  // never takes the place of `database`. Rows go straight to
  // the file as they are written, so memory stays flat however many records there are.
  ResultSheet(const std::string& path, const std::string& database,
              const std::string& programFolder,
              files::OutputFile::Existing existing = files::OutputFile::Existing::Replace);

  // Writes record k (counting from 1) into sheet row k + 1; records come in order.
  void writeRecord(long long k, const InitiativeRecord& record);

  // Sets the filter over the heading and the `records` data rows, freezes the heading row,
  // selects A2, adds the summary and the search's sheets and writes the file. Returns what the
  // user should be told about the workbook. Throws files::WriteError.
  // `keep` as Workbook::close takes it: a search stopped while the workbook was being composed
  // leaves no workbook and throws database::QueryCancelled.
  std::vector<std::string> finish(long long records, SearchStory story,
                                  const std::function<bool()>& keep = {});

 private:
  // Writes the record's value of `column` without a link.
  void writePlain(int row, int column, const InitiativeRecord& record);
  void writeLinkCell(int row, int column, const std::string& value,
                     const std::string& programTarget);

  workbook::Workbook workbook_;
  SheetStyles styles_;
  std::string programFolder_;
  DocumentFolders documents_;  // a document beside the database is linked before the program's
  SummaryCounter summary_;
  long long linksOverLimit_ = 0;  // cells left without their link: the sheet was full
  long long refusedLinks_ = 0;    // cells left without their link: address refused
  long long outsideLinks_ = 0;    // cells left without their link: it led out of the folder
};

}  // namespace exporting
