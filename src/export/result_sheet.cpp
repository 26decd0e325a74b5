#include "export/result_sheet.h"

#include "export/cell_value.h"

namespace exporting {

namespace {
constexpr int kFolioColumn = 0;
}  // namespace

ResultSheet::ResultSheet(const std::string& path, const std::string& programFolder, long long records)
    : workbook_(path, /*streaming=*/true), programFolder_(programFolder), records_(records) {
  const auto captions = loadHeadingCaptions();
  for (int i = 0; i < kColumnCount; ++i)
    workbook_.writeText(0, i, captions[static_cast<std::size_t>(i)], platform::Workbook::kNoStyle);
}

void ResultSheet::writePlain(int row, int column, const std::string& value) {
  if (value.empty()) return;
  if (column != kFolioColumn) {
    if (const auto number = typedNumber(value)) {
      workbook_.writeNumber(row, column, *number, platform::Workbook::kNoStyle);
      return;
    }
  }
  if (!workbook_.writeText(row, column, value, platform::Workbook::kNoStyle)) ++cutCells_;
}

void ResultSheet::writeRecord(long long k, const InitiativeRecord& record) {
  const int row = static_cast<int>(k);
  for (int column = 0; column < kColumnCount; ++column)
    writePlain(row, column, record.values[static_cast<std::size_t>(column)]);
}

std::vector<std::string> ResultSheet::finish() {
  workbook_.freezePanes(1, 0);
  workbook_.selectCell(1, 0);
  workbook_.close();
  std::vector<std::string> warnings;
  if (cutCells_ > 0)
    warnings.push_back(std::to_string(cutCells_) +
                       " celdas tenían más caracteres de los que admite una celda (32 767) y se "
                       "recortaron.");
  return warnings;
}

}  // namespace exporting
