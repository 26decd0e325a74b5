#include "platform/access_reader.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>
// libmdb's header needs glib's declarations first.
#include <glib.h>
#include <mdbtools.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "platform/database.h"
#include "platform/dates.h"

namespace platform {

namespace {

constexpr std::size_t kJet3PageSize = 2048;
constexpr std::size_t kJet4PageSize = 4096;
// The first page holds the header, the catalog lies on page 2: a real file has at least three.
constexpr std::size_t kMinimumPages = 3;
// Highest format version libmdb knows (Access 2019).
constexpr std::uint32_t kNewestVersion = MDB_VER_ACCDB_2019;
// A memo's first four bytes hold its length in bytes under flags in the highest byte.
constexpr std::uint32_t kMemoLengthMask = 0x00ffffff;
constexpr int kRowOffsetMask = 0x1fff;
// The page of the system table that lists every object of the file.
constexpr unsigned long kObjectsPage = 2;

std::string quoted(const std::string& path) { return "«" + path + "»"; }

[[noreturn]] void damaged(const std::string& path, const std::string& what) {
  throw DatabaseError("La base de datos " + quoted(path) + " está dañada: " + what + ".");
}

std::uint32_t littleEndian32(const unsigned char* bytes) {
  return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
         std::uint32_t(bytes[3]) << 24;
}

// What libmdb cannot be trusted to check: that the bytes are an Access file of a known
// version made of whole pages, enough of them to hold the catalog.
void checkImage(const unsigned char* data, std::size_t size, const std::string& path) {
  if (size < 0x20 || (std::memcmp(data + 4, "Standard Jet DB", 15) != 0 &&
                      std::memcmp(data + 4, "Standard ACE DB", 15) != 0))
    throw DatabaseError("El archivo " + quoted(path) + " no es una base de datos de Access.");
  const std::uint32_t version = littleEndian32(data + 0x14);
  if (version > kNewestVersion)
    throw DatabaseError("La base de datos " + quoted(path) +
                        " es de una versión de Access que el programa no conoce.");
  const std::size_t pageSize = version == MDB_VER_JET3 ? kJet3PageSize : kJet4PageSize;
  if (size < kMinimumPages * pageSize || size % pageSize != 0)
    throw DatabaseError("La base de datos " + quoted(path) +
                        " está incompleta o dañada: su tamaño no corresponde a un archivo de "
                        "Access completo.");
}

struct MdbClose {
  void operator()(MdbHandle* handle) const { mdb_close(handle); }
};
struct TableFree {
  void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};
struct SqliteFinalize {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

std::string validUtf8(std::string text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
  char* repaired = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string result(repaired);
  g_free(repaired);
  return result;
}

std::string takeText(char* text) {
  std::string result(text ? text : "");
  g_free(text);
  return validUtf8(std::move(result));
}

std::string quotedIdentifier(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// Decimal text without trailing zeros after the point: "12.5000" -> "12.5", "3.0" -> "3".
std::string withoutTrailingZeros(std::string text) {
  if (text.find('.') == std::string::npos) return text;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::string printed(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// A Jet date: whole days since 30 December 1899 (negative before it) and the time of day as
// the fraction's distance from the whole day, whatever the sign.
std::optional<std::string> jetDateText(double serial) {
  if (!std::isfinite(serial)) return std::nullopt;
  const double day = std::trunc(serial);
  const auto date = dateFromSerialDay(day);
  if (!date) return std::nullopt;
  std::string text = formatDayMonthYear(*date);
  long seconds = std::lround(std::fabs(serial - day) * 86400.0);
  if (seconds >= 86400) seconds = 86399;
  if (seconds != 0) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, " %ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    text += buffer;
  }
  return text;
}

// Money: a 64-bit count of ten-thousandths.
std::string moneyText(std::int64_t tenThousandths) {
  const bool negative = tenThousandths < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(tenThousandths)
                                           : static_cast<std::uint64_t>(tenThousandths);
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%s%llu.%04llu", negative ? "-" : "",
                static_cast<unsigned long long>(magnitude / 10000),
                static_cast<unsigned long long>(magnitude % 10000));
  return withoutTrailingZeros(buffer);
}

// One table of the file, walked row by row with every value as text (nothing for Null).
class AccessTable {
 public:
  AccessTable(MdbCatalogEntry& entry, const std::string& path)
      : mdb_(entry.mdb), path_(path), name_(validUtf8(entry.object_name)), table_(mdb_read_table(&entry)) {
    if (!table_ || !mdb_read_columns(table_.get()))
      damaged(path_, "no se pudo leer la tabla " + quoted(name_));
    const unsigned count = table_->num_cols;
    if (count == 0 || count > MDB_MAX_COLS || !table_->columns || table_->columns->len != count)
      damaged(path_, "la tabla " + quoted(name_) + " no tiene columnas válidas");
    for (unsigned c = 0; c < count; ++c) {
      columns_.push_back(static_cast<MdbColumn*>(g_ptr_array_index(table_->columns, c)));
      columnNames_.push_back(validUtf8(columns_.back()->name));
    }
    fields_.resize(count);
    mdb_rewind_table(table_.get());
  }

  const std::string& name() const { return name_; }
  const std::vector<std::string>& columnNames() const { return columnNames_; }

  // Reads the next row into `values`, one per column; false after the last row.
  bool next(std::vector<std::optional<std::string>>& values) {
    if (!mdb_fetch_row(table_.get())) return false;
    // The row just read lies on the current page; cracking it again gives each field's
    // place and its Null flag (a bound value cannot tell Null from the empty text).
    int start = 0;
    std::size_t size = 0;
    if (table_->cur_row == 0 ||
        mdb_find_row(mdb_, static_cast<int>(table_->cur_row - 1), &start, &size) != 0)
      damaged(path_, "no se pudo leer una fila de la tabla " + quoted(name_));
    std::fill(fields_.begin(), fields_.end(), MdbField{});
    const int cracked = mdb_crack_row(table_.get(), start & kRowOffsetMask, size, fields_.data());
    if (cracked < 0) damaged(path_, "no se pudo leer una fila de la tabla " + quoted(name_));
    values.assign(columns_.size(), std::nullopt);
    const std::size_t present = std::min(static_cast<std::size_t>(cracked), columns_.size());
    for (std::size_t f = 0; f < present; ++f) {
      const MdbField& field = fields_[f];
      if (field.colnum < 0 || static_cast<std::size_t>(field.colnum) >= columns_.size())
        damaged(path_, "una fila de la tabla " + quoted(name_) + " no corresponde a sus columnas");
      values[static_cast<std::size_t>(field.colnum)] =
          valueOf(*columns_[static_cast<std::size_t>(field.colnum)], field);
    }
    return true;
  }

 private:
  // The value of one field as text, or nothing for Null.
  std::optional<std::string> valueOf(const MdbColumn& column, const MdbField& field) {
    if (column.col_type == MDB_BOOL) return field.is_null ? "Falso" : "Verdadero";
    if (field.is_null) return std::nullopt;
    const int pageSize = static_cast<int>(mdb_->fmt->pg_size);
    if (field.start < 0 || field.siz < 0 || field.start > pageSize ||
        field.siz > pageSize - field.start)
      damaged(path_, "un valor de la tabla " + quoted(name_) + " está fuera de su página");
    const unsigned char* bytes = mdb_->pg_buf + field.start;
    auto need = [&](int length) {
      if (field.siz < length)
        damaged(path_, "un valor de la tabla " + quoted(name_) + " está incompleto");
    };
    switch (column.col_type) {
      case MDB_BYTE:
        need(1);
        return std::to_string(bytes[0]);
      case MDB_INT: {
        need(2);
        std::int16_t value;
        std::memcpy(&value, bytes, sizeof value);
        return std::to_string(value);
      }
      case MDB_LONGINT:
      case MDB_COMPLEX: {
        need(4);
        std::int32_t value;
        std::memcpy(&value, bytes, sizeof value);
        return std::to_string(value);
      }
      case MDB_FLOAT: {
        need(4);
        float value;
        std::memcpy(&value, bytes, sizeof value);
        return printed("%.7g", value);
      }
      case MDB_DOUBLE: {
        need(8);
        double value;
        std::memcpy(&value, bytes, sizeof value);
        return printed("%.15g", value);
      }
      case MDB_DATETIME: {
        need(8);
        double value;
        std::memcpy(&value, bytes, sizeof value);
        return jetDateText(value);
      }
      case MDB_MONEY: {
        need(8);
        std::int64_t value;
        std::memcpy(&value, bytes, sizeof value);
        return moneyText(value);
      }
      case MDB_NUMERIC:
        need(17);
        return withoutTrailingZeros(
            takeText(mdb_numeric_to_string(mdb_, field.start, column.col_scale, column.col_prec)));
      case MDB_REPID:
        need(16);
        return takeText(mdb_col_to_string(mdb_, mdb_->pg_buf, field.start, MDB_REPID, field.siz));
      case MDB_TEXT:
      case MDB_MEMO: {
        // libmdb converts into a buffer of the bind size and cuts what does not fit: make it
        // as large as the value can grow in UTF-8 (three bytes for each stored byte at most).
        std::size_t stored = static_cast<std::size_t>(field.siz);
        if (column.col_type == MDB_MEMO && field.siz >= MDB_MEMO_OVERHEAD)
          stored = std::max<std::size_t>(stored, littleEndian32(bytes) & kMemoLengthMask);
        mdb_set_bind_size(mdb_, 3 * stored + 16);
        return takeText(
            mdb_col_to_string(mdb_, mdb_->pg_buf, field.start, column.col_type, field.siz));
      }
      case MDB_BINARY: {
        static const char digits[] = "0123456789ABCDEF";
        std::string hex;
        for (int i = 0; i < field.siz; ++i) {
          hex += digits[bytes[i] >> 4];
          hex += digits[bytes[i] & 0xf];
        }
        return hex;
      }
      default:  // OLE objects and kinds that have no text form
        return std::nullopt;
    }
  }

  MdbHandle* mdb_;
  const std::string& path_;
  std::string name_;
  std::unique_ptr<MdbTableDef, TableFree> table_;
  std::vector<MdbColumn*> columns_;
  std::vector<std::string> columnNames_;
  std::vector<MdbField> fields_;
};

// The user tables of the file, read from the system table MSysObjects (always on page 2).
// libmdb's own catalog reader also parses every object's property blocks, and a damaged
// block makes it loop for ever; the tables' names, pages and flags are all that is needed.
std::vector<MdbCatalogEntry> userTables(MdbHandle* mdb, const std::string& path) {
  MdbCatalogEntry objects{};
  objects.mdb = mdb;
  objects.object_type = MDB_TABLE;
  objects.table_pg = kObjectsPage;
  std::snprintf(objects.object_name, sizeof objects.object_name, "%s", "MSysObjects");
  AccessTable table(objects, path);
  const auto& names = table.columnNames();
  auto indexOf = [&](const char* wanted) {
    for (std::size_t c = 0; c < names.size(); ++c)
      if (g_ascii_strcasecmp(names[c].c_str(), wanted) == 0) return c;
    damaged(path, "su lista de tablas no tiene la columna " + quoted(wanted));
  };
  const std::size_t id = indexOf("Id"), name = indexOf("Name"), type = indexOf("Type"),
                    flags = indexOf("Flags");
  std::vector<MdbCatalogEntry> tables;
  std::vector<std::optional<std::string>> row;
  while (table.next(row)) {
    if (!row[id] || !row[name] || !row[type] || row[name]->empty()) continue;
    MdbCatalogEntry entry{};
    entry.mdb = mdb;
    entry.object_type = static_cast<int>(std::strtol(row[type]->c_str(), nullptr, 10) & 0x7f);
    entry.table_pg = std::strtoul(row[id]->c_str(), nullptr, 10) & 0x00ffffff;
    entry.flags = row[flags] ? static_cast<int>(std::strtoll(row[flags]->c_str(), nullptr, 10)) : 0;
    std::snprintf(entry.object_name, sizeof entry.object_name, "%s", row[name]->c_str());
    if (entry.object_type == MDB_TABLE && !mdb_is_system_table(&entry) && entry.table_pg != 0)
      tables.push_back(entry);
  }
  return tables;
}

void copyTable(AccessTable& table, sqlite3* target, const std::string& path) {
  auto fail = [&] {
    damaged(path, "no se pudo copiar la tabla " + quoted(table.name()) + " (" + sqlite3_errmsg(target) + ")");
  };
  std::string create = "CREATE TABLE " + quotedIdentifier(table.name()) + " (";
  std::string insert = "INSERT INTO " + quotedIdentifier(table.name()) + " VALUES (";
  for (std::size_t c = 0; c < table.columnNames().size(); ++c) {
    create += (c ? ", " : "") + quotedIdentifier(table.columnNames()[c]) + " TEXT COLLATE NOCASE";
    insert += c ? ", ?" : "?";
  }
  if (sqlite3_exec(target, (create + ")").c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail();
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(target, (insert + ")").c_str(), -1, &raw, nullptr) != SQLITE_OK) fail();
  std::unique_ptr<sqlite3_stmt, SqliteFinalize> statement(raw);
  std::vector<std::optional<std::string>> row;
  while (table.next(row)) {
    sqlite3_reset(statement.get());
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (row[c])
        sqlite3_bind_text(statement.get(), static_cast<int>(c + 1), row[c]->data(),
                          static_cast<int>(row[c]->size()), SQLITE_TRANSIENT);
      else
        sqlite3_bind_null(statement.get(), static_cast<int>(c + 1));
    }
    if (sqlite3_step(statement.get()) != SQLITE_DONE) fail();
  }
}

}  // namespace

namespace {

// libmdb writes English warnings about damaged input straight to the standard error; the
// user gets the Spanish message instead, so they are sent to /dev/null while it reads.
class LibraryWarningsSilenced {
 public:
  LibraryWarningsSilenced() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~LibraryWarningsSilenced() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
    }
  }
  LibraryWarningsSilenced(const LibraryWarningsSilenced&) = delete;
  LibraryWarningsSilenced& operator=(const LibraryWarningsSilenced&) = delete;

 private:
  int saved_ = -1;
};

// libmdb reads the buffer in place; it takes it writable in its signature only.
void copyImage(std::vector<unsigned char>& image, const std::string& path, sqlite3* target) {
  checkImage(image.data(), image.size(), path);
  // libmdb converts text into the character set named by MDB_ICONV (UTF-8 when unset), and
  // Jet 3 text from MDB_JET3_CHARSET (Western European CP1252 when unset): the rest of the
  // program needs UTF-8 whatever the environment says.
  ::setenv("MDB_ICONV", "UTF-8", 1);
  const LibraryWarningsSilenced silenced;
  std::unique_ptr<MdbHandle, MdbClose> mdb(mdb_open_buffer(image.data(), image.size(), MDB_NOFLAGS));
  if (!mdb) damaged(path, "no se pudo leer su encabezado");
  if (sqlite3_exec(target, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
    throw DatabaseError("No se pudo preparar la copia de la base de datos " + quoted(path) + ".");
  try {
    for (MdbCatalogEntry& entry : userTables(mdb.get(), path)) {
      AccessTable table(entry, path);
      copyTable(table, target, path);
    }
  } catch (...) {
    sqlite3_exec(target, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  if (sqlite3_exec(target, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
    throw DatabaseError("No se pudo preparar la copia de la base de datos " + quoted(path) + ".");
}

}  // namespace

void copyAccessImage(const unsigned char* data, std::size_t size, const std::string& path,
                     sqlite3* target) {
  std::vector<unsigned char> image(data, data + size);
  copyImage(image, path, target);
}

void copyAccessFile(const std::string& path, sqlite3* target) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) throw DatabaseError("No se tiene permiso para leer la base de datos " + quoted(path) + ".");
  std::vector<unsigned char> image(static_cast<std::size_t>(file.tellg()));
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(image.size())))
    throw DatabaseError("No se pudo leer la base de datos " + quoted(path) + ".");
  copyImage(image, path, target);
}

}  // namespace platform
