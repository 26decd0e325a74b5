/*
 * Opens an Access or SQLite file through SQLite for Jet-dialect queries and walks their results
 * one row at a time. Connection::open checks the format, takes a handle (from the Access copy or
 * the SQLite file), turns on extended result codes, a busy timeout and the watch's progress
 * handler, reads the schema, and installs the Jet dialect, views, distinct count and broad search
 * before query_only. Recordset keeps a pointer to the connection's Impl and reads each column of
 * the current row lazily, caching its class and text until step() clears them. Every failure
 * passes through throwFailure, which turns an interrupt into QueryCancelled.
 */
#include "database/database.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

#include "database/access/access_copy.h"
#include "database/database_format.h"
#include "database/distinct_count.h"
#include "database/fulltext/broad_search_schema.h"
#include "database/jet/jet_functions.h"
#include "database/jet/jet_views.h"
#include "database/jet/joined_dates.h"
#include "database/jet/sql_dialect.h"
#include "database/query_watch.h"
#include "database/sqlite_failure.h"
#include "database/sqlite_file.h"
#include "database/sqlite_handles.h"
#include "files/output_file.h"
#include "text/text.h"

namespace database {

namespace {

// Numbers read as a user writes them: 5, not 5.0; 2.5 stays 2.5.
std::string numberText(double value) {
  // The bound keeps the cast to long long in range and within the integers a double holds exactly.
  // So 5.0 gives "5", while 1e20 falls through to "%.15g" and gives "1e+20".
  if (std::floor(value) == value && std::fabs(value) < 1e15) {
    // -0.0 passes the floor test, and the cast would print it as "0".
    if (value == 0 && std::signbit(value)) return "-0";
    char digits[24];
    return {digits,
            std::to_chars(digits, digits + sizeof digits, static_cast<long long>(value)).ptr};
  }
  // With 15 significant digits, 0.1 prints as "0.1" rather than its 17-digit form, and 2.5 stays
  // "2.5".
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return buffer;
}

// SQLite's five fundamental type codes. Any other code falls to Blob.
StorageClass storageClassOf(int sqliteType) {
  switch (sqliteType) {
    case SQLITE_NULL:
      return StorageClass::Null;
    case SQLITE_INTEGER:
      return StorageClass::Integer;
    case SQLITE_FLOAT:
      return StorageClass::Real;
    case SQLITE_TEXT:
      return StorageClass::Text;
    default:
      return StorageClass::Blob;
  }
}

// A value of storage class `kind` as text into `out`, whose storage is reused from row to row;
// Null reads as "".
void readCellText(sqlite3_stmt* statement, int column, StorageClass kind, std::string& out) {
  switch (kind) {
    case StorageClass::Null:
      out.clear();
      return;
    case StorageClass::Integer: {
      char buffer[32];
      const auto written =
          std::to_chars(buffer, buffer + sizeof buffer,
                        static_cast<long long>(sqlite3_column_int64(statement, column)));
      out.assign(buffer, written.ptr);
      return;
    }
    case StorageClass::Real:
      out = numberText(sqlite3_column_double(statement, column));
      return;
    case StorageClass::Text:
    case StorageClass::Blob: {
      // The pointer is taken before the byte count, so the count is that of the text form. A
      // zero-length value may give a null pointer, which is read as "".
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      out.assign(text ? text : "",
                 static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
    }
  }
}

}  // namespace

// Members are destroyed in reverse order, so `db` closes before `cachedCopy` lets go of the file
// it reads.
struct Connection::Impl {
  // Files that `db` reads, held open until it is closed.
  std::optional<files::KeptFile> cachedCopy;
  std::unique_ptr<database::fulltext::BroadSearch> broadSearch;
  SqliteHandle db;
  std::string path;
  std::string fileRead;
  bool utf8 = false;  // the file's texts are UTF-8, as SQLite joins them in a query
  QueryWatch* watch = nullptr;
  std::optional<WatchConsultation> consultation;  // of `watch`, while it is installed
};

namespace {

// Steps of SQLite's virtual machine between two looks at the watch: a few microseconds.
constexpr int kStepsBetweenWatchCalls = 4000;

// SQLite's progress handler: a non-zero result interrupts the running query.
int consultWatch(void* data) {
  // `data` is the Impl that installWatch registers. The consultation is emplaced there whenever
  // this handler is set.
  auto* impl = static_cast<Connection::Impl*>(data);
  try {
    return impl->consultation->stopWanted() ? 1 : 0;
  } catch (...) {
    return 1;  // nothing may be thrown through SQLite; a failing watch stops the query
  }
}

// Called at open and on each setQueryWatch. Every install starts a fresh consultation, and with no
// watch the handler is removed.
void installWatch(Connection::Impl& impl) {
  if (impl.watch) {
    impl.consultation.emplace(*impl.watch);
    sqlite3_progress_handler(impl.db.get(), kStepsBetweenWatchCalls, consultWatch, &impl);
  } else {
    sqlite3_progress_handler(impl.db.get(), 0, nullptr, nullptr);
  }
}

// A failed call on the connection: a cancellation, or the cause in Spanish.
[[noreturn]] void throwFailure(const Connection::Impl& impl, int resultCode) {
  // Extended result codes are on, so only the low byte is the primary code. An extended interrupt
  // code still maps to QueryCancelled.
  if ((resultCode & 0xff) == SQLITE_INTERRUPT) throw QueryCancelled();
  throw databaseFailure(impl.path, resultCode);
}

}  // namespace

Connection::Connection() = default;
Connection::~Connection() = default;

void Connection::open(const std::string& path, const std::string& table,
                      access::UncopiedTable uncopied) {
  // Closing first means a failed open leaves the connection closed, not on the previous file.
  close();
  const DatabaseFormat format = detectDatabaseFormat(path);
  switch (format) {
    case DatabaseFormat::Missing:
      throw DatabaseError("No se encontró la base de datos " + text::inGuillemets(path) + ".",
                          FailureCause::NotFound);
    case DatabaseFormat::Unreadable:
      throw DatabaseError(
          "No se tiene permiso para leer la base de datos " + text::inGuillemets(path) + ".",
          FailureCause::NoPermission);
    case DatabaseFormat::Empty:
      throw DatabaseError("La base de datos " + text::inGuillemets(path) + " es un archivo vacío.",
                          FailureCause::Damaged);
    case DatabaseFormat::Unknown:
      throw DatabaseError("El archivo " + text::inGuillemets(path) +
                              " no es una base de datos que el programa pueda leer.",
                          FailureCause::Damaged);
    case DatabaseFormat::Access:
    case DatabaseFormat::SQLite:
      break;
  }
  // `impl` moves into impl_ only at the end. Any throw before then destroys it and closes the
  // handle, so isOpen() stays false.
  auto impl = std::make_unique<Impl>();
  impl->path = path;
  if (format == DatabaseFormat::Access) {
    // `db` takes over the returned handle. When the table has a cached copy, that file is kept
    // open and its path becomes fileRead; otherwise fileRead stays empty.
    auto copy = database::access::openAccessCopy(path, table, uncopied);
    impl->db.reset(copy.db);
    if (copy.cached) impl->fileRead = impl->cachedCopy.emplace(std::move(*copy.cached)).path();
  } else {
    impl->db.reset(openSqliteFile(path));
    // A null filename leaves fileRead empty.
    if (const char* file = sqlite3_db_filename(impl->db.get(), "main")) impl->fileRead = file;
  }
  // Extended codes let databaseFailure and the low-byte checks tell causes apart.
  sqlite3_extended_result_codes(impl->db.get(), 1);
  // A lock held by another program is waited on for up to 2000 ms before the call fails as busy.
  sqlite3_busy_timeout(impl->db.get(), 2000);
  // The watch is installed before the schema read, so even opening can be stopped.
  impl->watch = watch_;
  installWatch(*impl);
  // Reading the schema now turns a damaged, locked or unfinished file into a clear message at
  // opening time.
  const int rc =
      sqlite3_exec(impl->db.get(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throwFailure(*impl, rc);
  // The views live in the temporary schema, which query_only would refuse to write.
  if (database::jet::installJetDialect(impl->db.get()) != SQLITE_OK ||
      database::jet::installJetViews(impl->db.get()) != SQLITE_OK ||
      installDistinctCount(impl->db.get()) != SQLITE_OK)
    throw DatabaseError("No se pudo preparar la base de datos " + text::inGuillemets(path) + ".");
  // A table the broad search cannot use makes only its queries fail, with their own message.
  impl->broadSearch =
      std::make_unique<database::fulltext::BroadSearch>(impl->db.get(), impl->fileRead);
  impl->broadSearch->install();
  // Sorts run on this thread: a helper thread finishes a large sort a little sooner, but merges
  // its runs through more temporary files, which costs more processor time than it saves.
  sqlite3_exec(impl->db.get(), "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
  sqlite3_exec(
      impl->db.get(), "PRAGMA encoding",
      [](void* utf8, int, char** values, char**) {
        *static_cast<bool*>(utf8) = values[0] && std::string_view(values[0]) == "UTF-8";
        return 0;
      },
      &impl->utf8, nullptr);
  impl_ = std::move(impl);
}

void Connection::close() { impl_.reset(); }

bool Connection::isOpen() const { return impl_ != nullptr; }

// An empty string when closed.
std::string Connection::fileRead() const { return impl_ ? impl_->fileRead : ""; }

void Connection::setQueryWatch(QueryWatch* watch) {
  watch_ = watch;
  // watch_ is kept on the Connection itself, so a later open() installs the same watch.
  if (impl_) {
    impl_->watch = watch;
    installWatch(*impl_);
  }
}

bool Connection::makeFullTextIndex() {
  if (!impl_) throw DatabaseError("La conexión con la base de datos no está abierta.");
  // An interrupt becomes QueryCancelled. Any other failure only gives false.
  const int rc = impl_->broadSearch->cacheIndex();
  if ((rc & 0xff) == SQLITE_INTERRUPT) throw QueryCancelled();
  return rc == SQLITE_OK;
}

std::vector<std::string> Connection::tableColumns(std::string_view table) {
  if (!impl_) throw DatabaseError("La conexión con la base de datos no está abierta.");
  StatementHandle statement;
  int rc = prepareSqlite(impl_->db.get(), "SELECT name FROM pragma_table_info(?1)", statement);
  if (rc != SQLITE_OK) throwFailure(*impl_, rc);
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so `table` need not outlive the statement.
  sqlite3_bind_text(statement.get(), 1, table.data(), static_cast<int>(table.size()),
                    SQLITE_TRANSIENT);
  std::vector<std::string> columns;
  while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
    columns.push_back(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)));
  if (rc != SQLITE_DONE) throwFailure(*impl_, rc);
  return columns;
}

namespace {

// The kind of a failed step of a copy, from the system's error when it gave one.
FailureCause copyFailureCause(sqlite3* db) {
  // The system's error decides first. Without one of these, the SQLite extended code chooses the
  // cause.
  switch (sqlite3_system_errno(db)) {
    case ENOSPC:
      return FailureCause::DiskFull;
    case EFBIG:
      return FailureCause::FileTooLarge;
    case EACCES:
    case EPERM:
    case EROFS:
      return FailureCause::NoPermission;
    default:
      return failureCause(sqlite3_extended_errcode(db));
  }
}

// The cause of a failed step of a copy: the system's when it gave one (a full disk, a missing
// permission), else SQLite's result code (its own words are English).
std::string copyErrorCause(sqlite3* db, const std::string& folder) {
  // A full database may carry no system error, so SQLITE_FULL is read as ENOSPC. The message names
  // the output folder.
  if (sqlite3_errcode(db) == SQLITE_FULL) return files::fileErrorCause(ENOSPC, folder);
  if (const int systemError = sqlite3_system_errno(db); systemError != 0)
    return files::fileErrorCause(systemError, folder);
  return "error número " + std::to_string(sqlite3_extended_errcode(db)) +
         " de la base de datos SQLite";
}

}  // namespace

long long Connection::copyTableTo(std::string_view table, const std::string& outputPath) {
  if (!impl_) throw DatabaseError("La conexión con la base de datos no está abierta.");
  sqlite3* source = impl_->db.get();
  StatementHandle declaration;
  // COLLATE NOCASE lets "clients" find "Clients". The stored name is used below, so the copy keeps
  // the file's spelling.
  prepareSqlite(
      source,
      "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
      declaration);
  sqlite3_bind_text(declaration.get(), 1, table.data(), static_cast<int>(table.size()),
                    SQLITE_TRANSIENT);
  if (sqlite3_step(declaration.get()) != SQLITE_ROW)
    throw DatabaseError("La base de datos " + text::inGuillemets(impl_->path) +
                        " no contiene la tabla «" + std::string(table) + "».");
  const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(declaration.get(), 0));
  const std::string create =
      reinterpret_cast<const char*>(sqlite3_column_text(declaration.get(), 1));

  std::optional<files::OutputFile> output;
  // Existing::Refuse keeps an existing file from being replaced. Writing goes to privateWorkPath,
  // and the file gets its name only at output->commit().
  output.emplace(outputPath, files::OutputFile::Existing::Refuse, impl_->path);
  long long rows = 0;
  {
    SqliteHandle target;
    // `db` is whichever handle failed. An interrupt on the source, raised by the watch, becomes
    // QueryCancelled rather than a write failure.
    auto fail = [&](sqlite3* db) {
      if ((sqlite3_errcode(db) & 0xff) == SQLITE_INTERRUPT) throw QueryCancelled();
      throw DatabaseError("No se pudo escribir el archivo " + text::inGuillemets(outputPath) +
                              ": " + copyErrorCause(db, output->folder()) + ".",
                          copyFailureCause(db));
    };
    // Without SQLITE_OPEN_CREATE, the work file must already exist for this to open.
    if (openSqlite(sqliteFileName(output->privateWorkPath()).c_str(), SQLITE_OPEN_READWRITE,
                   target) != SQLITE_OK)
      fail(target.get());
    SqliteTransaction transaction(target.get());
    // Replaying the source's own CREATE statement gives the copy the same columns and declared
    // types.
    if (transaction.begin() != SQLITE_OK ||
        sqlite3_exec(target.get(), create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
      fail(target.get());
    StatementHandle select, insert;
    if (prepareSqlite(source, "SELECT * FROM " + text::sqlIdentifier(name), select) != SQLITE_OK)
      fail(source);
    const int columns = sqlite3_column_count(select.get());
    std::string values;
    // For 3 columns this builds "?, ?, ?".
    for (int c = 0; c < columns; ++c) values += c ? ", ?" : "?";
    if (prepareSqlite(target.get(),
                      "INSERT INTO " + text::sqlIdentifier(name) + " VALUES (" + values + ")",
                      insert) != SQLITE_OK)
      fail(target.get());
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
      // The insert is reset before each rebind. sqlite3_bind_value copies the value, so the select
      // may step on.
      sqlite3_reset(insert.get());
      for (int c = 0; c < columns; ++c)
        sqlite3_bind_value(insert.get(), c + 1, sqlite3_column_value(select.get(), c));
      if (sqlite3_step(insert.get()) != SQLITE_DONE) fail(target.get());
      ++rows;
    }
    // A failure of the select, including a cancellation, is reported through the source's handle.
    if (rc != SQLITE_DONE) fail(source);
    // All rows go in one transaction, so the rows count only once it commits.
    if (transaction.commit() != SQLITE_OK) fail(target.get());
  }
  output->commit();
  return rows;
}

Recordset::Recordset() = default;
Recordset::~Recordset() { close(); }

namespace {

// Text and Blob are copied (SQLITE_TRANSIENT), so `value` need not outlive the statement. An
// unknown class gives SQLITE_MISUSE.
int bindValue(sqlite3_stmt* statement, int index, const StoredValue& value) {
  const auto size = static_cast<int>(value.text.size());
  switch (value.storageClass) {
    case StorageClass::Null:
      return sqlite3_bind_null(statement, index);
    case StorageClass::Integer:
      return sqlite3_bind_int64(statement, index, value.integer);
    case StorageClass::Real:
      return sqlite3_bind_double(statement, index, value.real);
    case StorageClass::Text:
      return sqlite3_bind_text(statement, index, value.text.data(), size, SQLITE_TRANSIENT);
    case StorageClass::Blob:
      return sqlite3_bind_blob(statement, index, value.text.data(), size, SQLITE_TRANSIENT);
  }
  return SQLITE_MISUSE;
}

}  // namespace

void Recordset::open(std::string_view jetSql, Connection& connection,
                     std::span<const StoredValue> parameters) {
  close();
  if (!connection.impl_) throw DatabaseError("La conexión con la base de datos no está abierta.");
  Connection::Impl& impl = *connection.impl_;
  std::string sql = database::jet::translateJetSql(jetSql);
  // Parts joined in another encoding could join differently byte by byte: left as they are.
  if (impl.utf8) sql = database::jet::fuseJoinedDates(sql);
  StatementHandle statement;
  int prepared = prepareSqlite(impl.db.get(), sql, statement);
  // The first broad query of a connection without the full-text index: the index, then the query.
  if (prepared != SQLITE_OK && impl.broadSearch->indexWanted()) {
    prepared = impl.broadSearch->provideIndex();
    if (prepared == SQLITE_OK) prepared = prepareSqlite(impl.db.get(), sql, statement);
  }
  // SQLITE_ERROR, such as bad syntax or an unknown column, gives the "no válida" message. Other
  // codes go through throwFailure.
  if ((prepared & 0xff) == SQLITE_ERROR)
    throw DatabaseError("La consulta a la base de datos " + text::inGuillemets(impl.path) +
                        " no es válida.");
  if (prepared != SQLITE_OK) throwFailure(impl, prepared);
  // SQLite gives no statement for text holding only whitespace or comments.
  if (!statement.get()) throw DatabaseError("La consulta a la base de datos está vacía.");
  // Parameter p binds to ?p+1. More parameters than placeholders fail with SQLITE_RANGE, which
  // goes through throwFailure.
  for (std::size_t p = 0; p < parameters.size(); ++p)
    if (const int bound = bindValue(statement.get(), static_cast<int>(p) + 1, parameters[p]);
        bound != SQLITE_OK)
      throwFailure(impl, bound);
  const int columns = sqlite3_column_count(statement.get());
  names_.clear();
  for (int c = 0; c < columns; ++c) names_.emplace_back(sqlite3_column_name(statement.get(), c));
  classes_.assign(static_cast<std::size_t>(columns), std::nullopt);
  values_.assign(static_cast<std::size_t>(columns), std::string());
  loaded_.assign(static_cast<std::size_t>(columns), 0);
  // The statement leaves its handle only after everything that can throw, so a throw above
  // finalizes it.
  statement_ = statement.release();
  connection_ = &impl;
  sql_ = std::move(sql);
  // For an empty result, step() sets atEnd_, so bof() and eof() are both true.
  step();
  beforeFirst_ = atEnd_;
}

void Recordset::close() {
  // sqlite3_finalize accepts null, so closing twice is harmless.
  sqlite3_finalize(std::exchange(statement_, nullptr));
  connection_ = nullptr;
  sql_.clear();
  names_.clear();
  classes_.clear();
  values_.clear();
  loaded_.clear();
  position_ = 0;
  atEnd_ = beforeFirst_ = false;
}

void Recordset::step() {
  // The caches are cleared before stepping, so no value of the previous row is served for the new
  // one.
  std::fill(classes_.begin(), classes_.end(), std::nullopt);
  std::fill(loaded_.begin(), loaded_.end(), 0);
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return;
  atEnd_ = true;
  if (rc == SQLITE_DONE) return;
  // The Impl reference is taken before close() clears connection_.
  const Connection::Impl& impl = *connection_;
  close();
  throwFailure(impl, rc);
}

void Recordset::moveFirst() {
  if (!statement_) return;
  // position_ 0 means the walk never stepped past the first row, so the query need not run again.
  if (position_ == 0) {  // still on the first row, or the result is empty
    beforeFirst_ = atEnd_;
    return;
  }
  // The reset runs the query again from its start.
  sqlite3_reset(statement_);
  position_ = 0;
  atEnd_ = false;
  step();
  beforeFirst_ = atEnd_;
}

void Recordset::moveNext() {
  beforeFirst_ = false;
  // position_ counts rows moved past. With 3 rows, the third moveNext gets SQLITE_DONE with
  // position_ 3, which recordCount then returns.
  if (!statement_ || atEnd_) return;
  ++position_;
  step();
}

bool Recordset::bof() const { return !statement_ || beforeFirst_; }
bool Recordset::eof() const { return !statement_ || atEnd_; }

long long Recordset::recordCount() {
  if (!statement_) return 0;
  if (atEnd_) return position_;
  // A second statement runs sql_ to its end and counts the rows, leaving the walk's position
  // untouched.
  StatementHandle counting;
  const Connection::Impl& impl = *connection_;
  int rc = prepareSqlite(impl.db.get(), sql_, counting);
  if (rc != SQLITE_OK) throwFailure(impl, rc);
  long long rows = 0;
  while ((rc = sqlite3_step(counting.get())) == SQLITE_ROW) ++rows;
  if (rc != SQLITE_DONE) throwFailure(impl, rc);
  return rows;
}

int Recordset::fieldIndex(std::string_view name) const {
  for (std::size_t c = 0; c < names_.size(); ++c)
    if (text::equalsIgnoringAsciiCase(names_[c], name)) return static_cast<int>(c);
  return -1;
}

void Recordset::checkCurrent(int index) const {
  if (eof() || bof())
    throw DatabaseError("No hay un registro actual en el resultado de la consulta.");
  if (index < 0 || static_cast<std::size_t>(index) >= names_.size())
    throw DatabaseError("La columna pedida no está en el resultado de la consulta.");
}

std::string Recordset::field(std::string_view name) const {
  const int index = fieldIndex(name);
  if (index < 0)
    throw DatabaseError("La columna «" + std::string(name) +
                        "» no está en el resultado de la consulta.");
  return field(index);
}

const std::string& Recordset::field(int index) const {
  // The class is fixed before readCellText reads a blob as text.
  const StorageClass kind = storageClass(index);
  const auto column = static_cast<std::size_t>(index);
  // The text is read once per row. Later calls return the same string, valid until the walk moves.
  if (!loaded_[column]) {
    readCellText(statement_, index, kind, values_[column]);
    loaded_[column] = 1;
  }
  return values_[column];
}

bool Recordset::isNull(int index) const { return storageClass(index) == StorageClass::Null; }

StorageClass Recordset::storageClass(int index) const {
  checkCurrent(index);
  std::optional<StorageClass>& known = classes_[static_cast<std::size_t>(index)];
  if (!known) known = storageClassOf(sqlite3_column_type(statement_, index));
  return *known;
}

std::int64_t Recordset::getInt64(int index) const {
  // There is no conversion: a Real such as 2.0 throws.
  if (storageClass(index) != StorageClass::Integer)
    throw DatabaseError("El valor de la columna «" + names_[static_cast<std::size_t>(index)] +
                        "» no es un número entero.");
  return sqlite3_column_int64(statement_, index);
}

double Recordset::getDouble(int index) const {
  switch (storageClass(index)) {
    case StorageClass::Integer:
      return static_cast<double>(sqlite3_column_int64(statement_, index));
    case StorageClass::Real:
      return sqlite3_column_double(statement_, index);
    default:
      throw DatabaseError("El valor de la columna «" + names_[static_cast<std::size_t>(index)] +
                          "» no es un número.");
  }
}

std::string_view Recordset::getText(int index) const {
  // Other classes go through field(): Integer 42 gives "42", Null gives "".
  if (storageClass(index) != StorageClass::Text) return field(index);
  sqlite3_value* value = sqlite3_column_value(statement_, index);  // one call on the statement
  // The bytes belong to the statement and stay valid until it steps or resets.
  return {reinterpret_cast<const char*>(sqlite3_value_text(value)),
          static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

Recordset::Value Recordset::value(int index) const {
  // A braced initializer evaluates left to right, so storageClass() fixes the class before
  // getText() can read a blob as text.
  Value value{storageClass(index), getText(index)};
  if (value.storageClass == StorageClass::Integer)
    value.integer = sqlite3_column_int64(statement_, index);
  if (value.storageClass == StorageClass::Real)
    value.real = sqlite3_column_double(statement_, index);
  return value;
}

}  // namespace database
