#pragma once
// Read-only connection and client-side record set over the initiatives database.
// The query texts are written in the Jet dialect; the connection makes them run unchanged.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/access/uncopied_table.h"
#include "database/database_error.h"
#include "database/stored_value.h"

struct sqlite3_stmt;

namespace database {

class QueryWatch;

class Connection {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Opens the database file for reading only: `path` is a file name, never a URI. Nothing is
  // written into the file or beside it. Text compares without regard to case, as in Jet,
  // whatever collation the file declares. Of an Access file only `table` is read (every table
  // when it is empty), so that nothing else in the file costs time or stops the reading; until
  // that table's copy is written, `uncopied` says whether it is written first or its rows are
  // read in place. Throws DatabaseError naming the file and the cause (missing, unreadable,
  // empty, not a database, in use by another program, left with an unfinished change, damaged).
  void open(const std::string& path, const std::string& table = {},
            access::UncopiedTable uncopied = access::UncopiedTable::WriteCopy);
  void close();
  bool isOpen() const;

  // Lets `watch` follow the queries of this connection and stop them (nullptr: none). A query
  // it stops throws QueryCancelled. Kept across open() and close().
  void setQueryWatch(QueryWatch* watch);

  // The file the connection reads: the database itself, or the cached copy of an Access table;
  // empty when the data is read from memory or from a private temporary database.
  std::string fileRead() const;

  // Writes the full-text index of the broad search for the data the connection reads into the
  // user's cache, unless it is already cached; connections opened afterwards search through it.
  // False when it cannot be cached: each connection then writes a private one for its first
  // broad query. Throws QueryCancelled when the watch stops it.
  bool makeFullTextIndex();

  // Column names of a table, in table order; empty when the table does not exist.
  std::vector<std::string> tableColumns(std::string_view table);

  // Writes one table, as it is declared and with all its rows, into a new SQLite file and
  // returns the number of rows written. The file appears whole or not at all (see OutputFile),
  // and never in the place of an existing one. Throws DatabaseError with a Spanish message
  // (QueryCancelled when the watch stops the reading), or files::OutputFileError when the file
  // cannot be made or given its name.
  long long copyTableTo(std::string_view table, const std::string& outputPath);

  struct Impl;  // opaque: the SQLite handle and what the connection keeps with it

 private:
  friend class Recordset;
  std::unique_ptr<Impl> impl_;
  QueryWatch* watch_ = nullptr;
};

// The rows of one query, read from the file one at a time as the walk moves forward, so that
// memory does not grow with the result. The connection must stay open while the record set is.
class Recordset {
 public:
  Recordset();
  ~Recordset();
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  // Runs a Jet-dialect query on an open connection and reads its first row; `parameters` are
  // bound to ?1, ?2… as what they are (a text with every byte it holds). Throws DatabaseError
  // on failure (QueryCancelled when the connection's watch stops it).
  void open(std::string_view sql, Connection& connection,
            std::span<const StoredValue> parameters = {});
  void close();
  bool isOpen() const { return statement_ != nullptr; }

  // Moving on reads the next row from the file; moving back to the first row runs the query
  // again. Both throw as open() does.
  void moveFirst();
  void moveNext();
  bool bof() const;
  bool eof() const;
  // The number of rows of the result. Known without cost once the walk has reached its end;
  // before that the query is run once more to count them.
  long long recordCount();

  // Index of a column, found without regard to case; -1 when the result has no such column.
  int fieldIndex(std::string_view name) const;
  // A column of the current row as text, Null read as "". Throws DatabaseError for an
  // unknown column name or when there is no current row. The text stays valid until the
  // walk moves.
  std::string field(std::string_view name) const;
  const std::string& field(int index) const;
  bool isNull(int index) const;
  // The current row's value as the database holds it, read as what it is: a number never
  // passes through text. Each throws DatabaseError when there is no current row or no such
  // column.
  StorageClass storageClass(int index) const;
  // The number of an Integer. Throws DatabaseError, naming the column, for any other kind.
  std::int64_t getInt64(int index) const;
  // The number of a Real, or of an Integer (the nearest double past 2^53). Throws
  // DatabaseError, naming the column, for any other kind.
  double getDouble(int index) const;
  // The text as field() gives it, read without a copy when the value is a text; valid until
  // the walk moves.
  std::string_view getText(int index) const;
  // All of them at once, for walks that read many values; the text as getText() gives it.
  using Value = StoredValue;
  Value value(int index) const;
  const std::vector<std::string>& fieldNames() const { return names_; }

 private:
  void checkCurrent(int index) const;
  void step();

  sqlite3_stmt* statement_ = nullptr;
  const Connection::Impl* connection_ = nullptr;
  std::string sql_;  // as SQLite runs it
  std::vector<std::string> names_;
  // The current row's values, each read from the statement the first time it is asked for:
  // its storage class, kept because reading a blob as text turns the statement's report of it
  // into a text, and its text.
  mutable std::vector<std::optional<StorageClass>> classes_;
  mutable std::vector<std::string> values_;
  mutable std::vector<char> loaded_;
  long long position_ = 0;  // rows moved past
  bool atEnd_ = false;
  bool beforeFirst_ = false;
};

}  // namespace database
