// Writes a larger initiatives database for measuring: the rows of a given database repeated
// until there are as many as asked, each copy with its own folios and codes. A copy keeps the
// records of one initiative together under one folio, and its code is "<folio>-<legislature>",
// the legislature taken from the code it repeats.
// Run: scale_database SOURCE.mdb ROWS TARGET.mdb (TARGET must not exist)
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

int fail(sqlite3* db, const char* what) {
  std::fprintf(stderr, "%s: %s\n", what, db ? sqlite3_errmsg(db) : "sin conexión");
  sqlite3_close(db);
  return 1;
}

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "Uso: %s ORIGEN.mdb FILAS DESTINO.mdb\n", argv[0]);
    return 2;
  }
  const std::string source = argv[1];
  const long long rows = std::atoll(argv[2]);
  const std::string target = argv[3];
  if (rows <= 0 || std::filesystem::exists(target)) {
    std::fprintf(stderr, "Se necesita un número de filas positivo y un destino que no exista.\n");
    return 2;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open(target.c_str(), &db) != SQLITE_OK)
    return fail(db, "No se pudo crear el destino");
  const std::string attach = "ATTACH " + quoted(source) + " AS source";
  if (sqlite3_exec(db, attach.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
    return fail(db, "No se pudo abrir el origen");

  // The table as the source declares it, and its columns with folio and codigo replaced.
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(
      db, "SELECT sql FROM source.sqlite_master WHERE type = 'table' AND name = 'iniciativas'", -1,
      &statement, nullptr);
  if (sqlite3_step(statement) != SQLITE_ROW) {
    sqlite3_finalize(statement);
    return fail(db, "El origen no tiene la tabla iniciativas");
  }
  const std::string create = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  sqlite3_finalize(statement);
  std::string columns;
  sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('iniciativas', 'source')", -1,
                     &statement, nullptr);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    if (!columns.empty()) columns += ", ";
    if (name == "folio")
      columns += "folio + copy * span";
    else if (name == "codigo")
      columns += "(folio + copy * span) || '-' || substr(codigo, instr(codigo, '-') + 1)";
    else
      columns += "\"" + name + "\"";
  }
  sqlite3_finalize(statement);

  const std::string begin = "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN; " + create;
  if (sqlite3_exec(db, begin.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
    return fail(db, "No se pudo crear la tabla");
  // One copy after another, each in the source's own order: ?1 the copy, ?2 the rows it takes.
  const std::string insert = "INSERT INTO iniciativas SELECT " + columns +
                             " FROM (SELECT ?1 AS copy, (SELECT max(CAST(folio AS INTEGER)) FROM "
                             "source.iniciativas) AS span),"
                             " source.iniciativas ORDER BY source.iniciativas.rowid LIMIT ?2";
  if (sqlite3_prepare_v2(db, insert.c_str(), -1, &statement, nullptr) != SQLITE_OK)
    return fail(db, "No se pudo preparar la copia");
  long long written = 0;
  for (long long copy = 0; written < rows; ++copy) {
    sqlite3_bind_int64(statement, 1, copy);
    sqlite3_bind_int64(statement, 2, rows - written);
    if (sqlite3_step(statement) != SQLITE_DONE) {
      sqlite3_finalize(statement);
      return fail(db, "No se pudo escribir el destino");
    }
    const long long added = sqlite3_changes64(db);
    sqlite3_reset(statement);
    if (added == 0) {
      sqlite3_finalize(statement);
      return fail(db, "El origen no tiene filas");
    }
    written += added;
  }
  sqlite3_finalize(statement);
  if (sqlite3_exec(db, "COMMIT; PRAGMA journal_mode = DELETE;", nullptr, nullptr, nullptr) !=
      SQLITE_OK)
    return fail(db, "No se pudo terminar el destino");
  sqlite3_close(db);
  std::printf("%lld filas escritas en %s\n", rows, target.c_str());
  return 0;
}
