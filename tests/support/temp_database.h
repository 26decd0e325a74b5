#pragma once
// Builds small initiatives databases for tests, in a folder that disappears with the object.
#include <map>
#include <string>
#include <vector>

#include "database/database.h"

namespace testing_support {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// One record: column name -> value; a column left out is Null.
using Record = std::map<std::string, std::string>;

// Writes the table `iniciativas` with the 31 columns the system reads (texts compared as the
// application does) and the given records.
void writeInitiativesDatabase(const std::string& path, const std::vector<Record>& records);

// Runs arbitrary SQL on a new SQLite file, for shapes other than the standard table.
void writeSqlDatabase(const std::string& path, const std::string& sql);

// The values of one column of a query's result, in row order.
std::vector<std::string> column(database::Connection& connection, const std::string& sql,
                                const char* name);

}  // namespace testing_support
