#pragma once
// The result workbook: the heading row, one row per record, and the closing touches.
#include <array>
#include <string>
#include <vector>

#include "export/columns.h"
#include "platform/workbook.h"

namespace exporting {

// The working values of one record, as the read rules leave them.
struct InitiativeRecord {
  std::array<std::string, kColumnCount> values;  // by sheet column, A first
  std::string fecha1;
  std::string fecha2;
};

class ResultSheet {
 public:
  // Most records one sheet holds under its heading row.
  static constexpr long long kMaxRecords = 1048575;

  // Starts the workbook at `path` for `records` records and writes the heading row.
  ResultSheet(const std::string& path, const std::string& programFolder, long long records);

  // Writes record k (counting from 1) into sheet row k + 1.
  void writeRecord(long long k, const InitiativeRecord& record);

  // Freezes the heading row, selects A2 and writes the file. Returns what the user should be
  // told about the sheet. Throws platform::WorkbookError.
  std::vector<std::string> finish();

 private:
  void writePlain(int row, int column, const std::string& value);

  platform::Workbook workbook_;
  std::string programFolder_;
  long long records_;
  long long cutCells_ = 0;
};

}  // namespace exporting
