#pragma once
// The values of a search's records as every output shows them: the 29 sheet columns by their
// read rules, and the two dates the links use. The workbook, CSV and JSON all read through
// here, so that they never differ.
#include <array>
#include <string>

#include "database/database.h"
#include "export/cell_value.h"
#include "export/columns.h"

namespace exporting {

// The working values of one record, as the read rules leave them.
struct InitiativeRecord {
  std::array<std::string, kColumnCount> values;  // by sheet column, A first
  std::array<HeldValue, kColumnCount> held;      // how the database holds each of them
  std::string fecha1;
  std::string fecha2;
};

class RecordReader {
 public:
  // Finds the columns in the result of a search. Throws database::DatabaseError naming a
  // column the result lacks.
  explicit RecordReader(const database::Recordset& records);

  // Reads the current record: Null as the empty text, a Real with the digits the workbook keeps
  // of it, then the column's read rule.
  void read(InitiativeRecord& record) const;

 private:
  const database::Recordset& records_;
  std::array<int, kColumnCount> columns_{};
  int fecha1_ = -1;
  int fecha2_ = -1;
};

}  // namespace exporting
