#pragma once
// Reads tables of an Access database file (Jet 3, Jet 4 and the ACE formats of Access 2007 to
// 2019) into an SQLite database, so that the Jet-dialect queries run on them as on any other
// database.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/stored_value.h"

struct sqlite3;

namespace database::access {

// Where the rows of a table live: the file itself, or the file and table that a link of a
// split database's front end points to.
struct AccessTableSource {
  std::string path;
  std::string table;
};

// Finds the table named `table` (without regard to case) in the Access file at `path`. A
// linked table is followed to its file, found at its stored path or, since the stored path is
// usually a Windows one, under the same file name in the folder of `path`. Nothing when the
// file has no such table. Reads only the header and the file's list of objects. Throws
// DatabaseError with a Spanish message: not an Access file, an unknown version, damage, a
// link whose file cannot be found.
std::optional<AccessTableSource> locateAccessTable(const std::string& path,
                                                   const std::string& table);

// Copies one local table into `target` (an empty, writable SQLite database) as the table
// `name`, in the same column order. Each column keeps its kind: whole numbers as INTEGER,
// fractional numbers as REAL, currency and decimals as NUMERIC, text, memo and everything else as
// TEXT COLLATE NOCASE. Null stays NULL; dates read day first ("5/03/2010", "5/03/2010 14:30:00"
// with a time of day), yes/no as "Verdadero"/"Falso", text as UTF-8. A table that cannot be
// read whole (rows that do not decode, pages missing from the file, fewer rows than the
// table declares) is refused: nothing is loaded as complete that is not.
void copyAccessTable(const AccessTableSource& source, const std::string& name, sqlite3* target);

// The rows of a local table read straight from the file, without a copy: for a walk over a few
// columns of every row (the criteria lists), which costs a fraction of writing the copy. Each
// value is the one the table's copy would give back (the same storage class, the same text).
class AccessRows {
 public:
  // Opens the table of `source`. Throws DatabaseError as copyAccessTable does (the same file
  // and table are read), including when the file has no such local table.
  explicit AccessRows(const AccessTableSource& source);
  ~AccessRows();
  AccessRows(const AccessRows&) = delete;
  AccessRows& operator=(const AccessRows&) = delete;

  // The table's columns, in table order, and the type each is declared with in the copy.
  const std::vector<std::string>& columnNames() const;
  const char* declaredType(std::size_t position) const;

  // Reads only the columns at `positions` (of columnNames()) from now on, in that order. False
  // when one of them keeps numbers with a fraction, currency or decimals: the engine converts
  // those on their way into the copy, and only the copy gives them back as it holds them.
  bool select(const std::vector<std::size_t>& positions);

  // Moves to the next row; false after the last. Then throws DatabaseError, as copyAccessTable
  // does, when the table could not be read whole.
  bool next();

  // The current row's value of the `index`-th selected column: Null (text ""), Integer (its
  // number and decimal digits) or Text. Valid until next().
  using Value = StoredValue;
  Value value(std::size_t index) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Copies every local user table of the Access file at `path` as copyAccessTable does.
void copyAccessTables(const std::string& path, sqlite3* target);

// The same for the bytes of an Access file already in memory; `path` only names the file in
// messages.
void copyAccessImage(const unsigned char* data, std::size_t size, const std::string& path,
                     sqlite3* target);

}  // namespace database::access
