#include "database/access/access_rows_table.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "database/database_error.h"
#include "text/text.h"

namespace database::access {

namespace {

// What every table of the module reads: the file's table, and its columns as the copy
// declares them.
struct RowsSource {
  AccessTableSource source;
  std::string declaration;  // CREATE TABLE x(...), as sqlite3_declare_vtab takes it
  std::size_t columns = 0;
};

struct RowsTable {
  sqlite3_vtab base{};  // first, as SQLite sees it
  const RowsSource* source = nullptr;
};

struct RowsCursor {
  sqlite3_vtab_cursor base{};  // first, as SQLite sees it
  std::unique_ptr<AccessRows> rows;
  std::vector<int> slotOf;  // each column's place among the columns read, -1 when not read
  sqlite3_int64 rowid = 0;
  bool atEnd = true;
};

RowsTable& tableOf(sqlite3_vtab_cursor* cursor) {
  return *reinterpret_cast<RowsTable*>(cursor->pVtab);
}
RowsCursor& cursorOf(sqlite3_vtab_cursor* cursor) { return *reinterpret_cast<RowsCursor*>(cursor); }

// Hands the failure's message to SQLite, which gives it back with the query's error.
int failed(sqlite3_vtab* table, const char* message) {
  sqlite3_free(table->zErrMsg);
  table->zErrMsg = sqlite3_mprintf("%s", message);
  return SQLITE_ERROR;
}

int connect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char**) {
  const auto* source = static_cast<const RowsSource*>(aux);
  if (const int rc = sqlite3_declare_vtab(db, source->declaration.c_str()); rc != SQLITE_OK)
    return rc;
  auto* table = new (std::nothrow) RowsTable;
  if (!table) return SQLITE_NOMEM;
  table->source = source;
  *out = &table->base;
  return SQLITE_OK;
}

int disconnect(sqlite3_vtab* table) {
  delete reinterpret_cast<RowsTable*>(table);
  return SQLITE_OK;
}

// No constraint narrows the walk: every query reads every row once. The columns the query
// uses travel to the walk as a mask in hexadecimal (bit 63 stands for every column from the
// 64th on).
int bestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
  info->estimatedCost = 1e9;
  info->idxStr = sqlite3_mprintf("%llx", static_cast<unsigned long long>(info->colUsed));
  if (!info->idxStr) return SQLITE_NOMEM;
  info->needToFreeIdxStr = 1;
  return SQLITE_OK;
}

int open(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
  auto* cursor = new (std::nothrow) RowsCursor;
  if (!cursor) return SQLITE_NOMEM;
  *out = &cursor->base;
  return SQLITE_OK;
}

int close(sqlite3_vtab_cursor* cursor) {
  delete &cursorOf(cursor);
  return SQLITE_OK;
}

int next(sqlite3_vtab_cursor* base) {
  RowsCursor& cursor = cursorOf(base);
  try {
    cursor.atEnd = !cursor.rows->next();
    ++cursor.rowid;
    return SQLITE_OK;
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  } catch (const std::exception& failure) {
    return failed(base->pVtab, failure.what());
  }
}

int filter(sqlite3_vtab_cursor* base, int, const char* usedColumns, int, sqlite3_value**) {
  RowsCursor& cursor = cursorOf(base);
  const RowsSource& source = *tableOf(base).source;
  const std::uint64_t used = usedColumns ? std::strtoull(usedColumns, nullptr, 16) : ~0ULL;
  std::vector<std::size_t> positions;
  cursor.slotOf.assign(source.columns, -1);
  for (std::size_t c = 0; c < source.columns; ++c)
    if (used & (std::uint64_t{1} << std::min<std::size_t>(c, 63))) {
      cursor.slotOf[c] = static_cast<int>(positions.size());
      positions.push_back(c);
    }
  try {
    cursor.rows = std::make_unique<AccessRows>(source.source);
    // The file may have been replaced since the table was declared.
    if (cursor.rows->columnNames().size() != source.columns || !cursor.rows->select(positions))
      return failed(base->pVtab, "la tabla cambió mientras se leía");
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  } catch (const std::exception& failure) {
    return failed(base->pVtab, failure.what());
  }
  cursor.rowid = 0;
  return next(base);
}

int eof(sqlite3_vtab_cursor* cursor) { return cursorOf(cursor).atEnd ? 1 : 0; }

int column(sqlite3_vtab_cursor* base, sqlite3_context* context, int index) {
  const RowsCursor& cursor = cursorOf(base);
  const int slot = cursor.slotOf[static_cast<std::size_t>(index)];
  if (slot < 0) {
    sqlite3_result_null(context);
    return SQLITE_OK;
  }
  const AccessRows::Value value = cursor.rows->value(static_cast<std::size_t>(slot));
  switch (value.storageClass) {
    case StorageClass::Integer:
      sqlite3_result_int64(context, value.integer);
      break;
    case StorageClass::Text:
      sqlite3_result_text64(context, value.text.data(), value.text.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8);
      break;
    default:
      sqlite3_result_null(context);
  }
  return SQLITE_OK;
}

int rowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* out) {
  *out = cursorOf(cursor).rowid;
  return SQLITE_OK;
}

sqlite3_module rowsModule() {
  sqlite3_module module{};
  module.iVersion = 1;
  module.xCreate = connect;
  module.xConnect = connect;
  module.xBestIndex = bestIndex;
  module.xDisconnect = disconnect;
  module.xDestroy = disconnect;
  module.xOpen = open;
  module.xClose = close;
  module.xFilter = filter;
  module.xNext = next;
  module.xEof = eof;
  module.xColumn = column;
  module.xRowid = rowid;
  return module;
}

const sqlite3_module kRowsModule = rowsModule();

}  // namespace

bool declareAccessRowsTable(sqlite3* db, const AccessTableSource& source, const std::string& name) {
  auto rowsSource = std::make_unique<RowsSource>();
  rowsSource->source = source;
  {
    const AccessRows rows(source);
    const auto& names = rows.columnNames();
    rowsSource->declaration = "CREATE TABLE x(";
    for (std::size_t c = 0; c < names.size(); ++c) {
      const std::string type = rows.declaredType(c);
      if (type == "REAL" || type == "NUMERIC") return false;
      rowsSource->declaration += (c ? ", " : "") + text::sqlIdentifier(names[c]) + " " + type;
    }
    rowsSource->declaration += ")";
    rowsSource->columns = names.size();
  }
  // Each table has a module of its own, which owns what its rows are read from (and frees it
  // even when the module cannot be made).
  const std::string module =
      "access_rows_" + std::to_string(reinterpret_cast<std::uintptr_t>(rowsSource.get()));
  if (sqlite3_create_module_v2(db, module.c_str(), &kRowsModule, rowsSource.release(),
                               [](void* owned) { delete static_cast<RowsSource*>(owned); }) !=
      SQLITE_OK)
    return false;
  const std::string create =
      "CREATE VIRTUAL TABLE main." + text::sqlIdentifier(name) + " USING " + module;
  return sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace database::access
