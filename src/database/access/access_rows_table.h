#pragma once
// A table of an Access file that SQLite reads in place, as a virtual table: each query walks the
// rows straight from the file and decodes only the columns it uses. Until a table's SQLite copy
// is written (access_copy.h), a search that reads a few columns of every row costs a fraction of
// writing it.
#include <string>

#include "database/access/access_reader.h"

struct sqlite3;

namespace database::access {

// Makes `name` in `db`'s main schema the rows of the local table of `source`, with the columns
// and declared types of its copy, so that every query gives the answer it gives on the copy.
// False, with nothing made, when a column keeps numbers that only the copy gives back as it holds
// them (see AccessRows::select). Throws DatabaseError as AccessRows does.
bool declareAccessRowsTable(sqlite3* db, const AccessTableSource& source, const std::string& name);

}  // namespace database::access
