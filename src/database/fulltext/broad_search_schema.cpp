#include "database/fulltext/broad_search_schema.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "database/fulltext/excerpt.h"
#include "database/fulltext/match_expression.h"
#include "database/fulltext/spanish_tokenizer.h"
#include "database/sqlite_file.h"
#include "files/file_identity.h"
#include "files/kept_files.h"
#include "text/text.h"

namespace database::fulltext {

namespace {

// Raised with every change to what the index holds or how its words are made.
constexpr int kIndexVersion = 2;
// Separates the keyword columns in the text that a view without the index matches.
constexpr char kColumnSeparator = '\x1f';

struct Statement {
  sqlite3_stmt* handle = nullptr;
  ~Statement() { sqlite3_finalize(handle); }
};

struct Database {
  sqlite3* handle = nullptr;
  ~Database() { sqlite3_close_v2(handle); }
};

int exec(sqlite3* db, const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

std::string keywordColumnList() {
  std::string list;
  for (const char* column : kKeywordColumns) list += (list.empty() ? "" : ", ") + std::string(column);
  return list;
}

// Where the index of a data file is kept, and the source it is made from; nothing for data in
// memory, without a cache folder of the user's own, or for a file with changes pending in a
// write-ahead log (its state would not show them).
struct IndexPlace {
  files::KeptFiles kept;
  files::KeptSource source;
  std::string name;
};

std::optional<IndexPlace> indexPlaceOf(const std::string& dataFile) {
  if (dataFile.empty()) return std::nullopt;
  struct stat log {};
  if (::stat((dataFile + "-wal").c_str(), &log) == 0 && log.st_size > 0) return std::nullopt;
  auto kept = files::KeptFiles::user();
  if (!kept) return std::nullopt;
  auto source = files::keptSourceOf(dataFile, "amplia\n" + std::to_string(kIndexVersion));
  if (!source) return std::nullopt;
  // One index for each file however its name is spelled: the key is its canonical path.
  std::string name = "amplia-" + files::stableHash(source->path) + ".sqlite";
  return IndexPlace{std::move(*kept), std::move(*source), std::move(name)};
}

// ---- Without the index: views that match through the tokenizer --------------------------------

struct MatchContext {
  explicit MatchContext(sqlite3* db) : tokenizer(db) {}
  SpanishTokenizer tokenizer;
};

// The query read once per statement: SQLite keeps it with the query argument.
const MatchExpression* queryOf(sqlite3_context* context, sqlite3_value** arguments, int argument,
                               const SpanishTokenizer& tokenizer) {
  if (auto* kept = static_cast<const MatchExpression*>(sqlite3_get_auxdata(context, argument))) return kept;
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[argument]));
  auto expression = MatchExpression::read(text ? text : "", tokenizer);
  if (!expression) return nullptr;
  auto* read = new MatchExpression(std::move(*expression));
  // SQLite may drop it at once (a query text that is not constant): it is then read again.
  sqlite3_set_auxdata(context, argument, read, [](void* data) { delete static_cast<MatchExpression*>(data); });
  if (auto* kept = static_cast<const MatchExpression*>(sqlite3_get_auxdata(context, argument))) return kept;
  return nullptr;
}

// match(query, texts): "texts MATCH query" on a view; the texts are the columns joined by the
// separator.
void matchFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
  const auto& match = *static_cast<MatchContext*>(sqlite3_user_data(context));
  const MatchExpression* query = queryOf(context, arguments, 0, match.tokenizer);
  if (!query) {
    sqlite3_result_error(context, "consulta de texto no válida", -1);
    return;
  }
  const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(arguments[1]));
  const std::string_view texts(data ? data : "", static_cast<std::size_t>(sqlite3_value_bytes(arguments[1])));
  std::vector<std::vector<Token>> columns;
  std::size_t from = 0;
  while (true) {
    const std::size_t end = texts.find(kColumnSeparator, from);
    columns.emplace_back();
    match.tokenizer.tokenize(texts.substr(from, end == std::string_view::npos ? end : end - from), columns.back());
    if (end == std::string_view::npos) break;
    from = end + 1;
  }
  sqlite3_result_int(context, query->matches(columns) ? 1 : 0);
}

void noRank(sqlite3_context* context, int, sqlite3_value**) { sqlite3_result_double(context, 0.0); }

int installWithoutIndex(sqlite3* db) {
  auto* match = new MatchContext(db);
  int rc = sqlite3_create_function_v2(db, "match", 2, SQLITE_UTF8, match, matchFunction, nullptr, nullptr,
                                      [](void* data) { delete static_cast<MatchContext*>(data); });
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_create_function_v2(db, "bm25", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, noRank, nullptr,
                                  nullptr, nullptr);
  if (rc != SQLITE_OK) return rc;
  std::string texts;
  for (const char* column : kKeywordColumns)
    texts += (texts.empty() ? "" : " || char(31) || ") + std::string("coalesce(") + column + ", '')";
  rc = exec(db, std::string("CREATE TEMP VIEW ") + kKeywordTable + "(rowid, " + kKeywordTable + ") AS SELECT rowid, " +
                    texts + " FROM main.iniciativas");
  if (rc != SQLITE_OK) return rc;
  return exec(db, std::string("CREATE TEMP VIEW ") + kNameTable + "(rowid, " + kNameTable + ") AS SELECT rowid, " +
                      kNameColumn + " FROM main.iniciativas");
}

// The records' view: every column of the table compared without regard to case, as in the
// table's own view, and the row number.
int installRecordsView(sqlite3* db) {
  Statement columns;
  int rc = sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('iniciativas', 'main')", -1, &columns.handle,
                              nullptr);
  if (rc != SQLITE_OK) return rc;
  std::string select;
  while ((rc = sqlite3_step(columns.handle)) == SQLITE_ROW) {
    const std::string name = text::sqlIdentifier(reinterpret_cast<const char*>(sqlite3_column_text(columns.handle, 0)));
    select += (select.empty() ? "" : ", ") + name + " COLLATE NOCASE AS " + name;
  }
  if (rc != SQLITE_DONE) return rc;
  if (select.empty()) return SQLITE_OK;  // no such table: the store says so
  return exec(db, std::string("CREATE TEMP VIEW ") + kRecordsView + " AS SELECT " + select + ", rowid AS " +
                      kRowColumn + " FROM main.iniciativas");
}

bool attachIndex(sqlite3* db, const std::string& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return false;
  Statement attach;
  if (sqlite3_prepare_v2(db, "ATTACH DATABASE ?1 AS amplia", -1, &attach.handle, nullptr) != SQLITE_OK) return false;
  const std::string name = sqliteFileName(file);
  sqlite3_bind_text(attach.handle, 1, name.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(attach.handle) != SQLITE_DONE) return false;
  Statement check;
  const bool whole =
      sqlite3_prepare_v2(db,
                         "SELECT count(*) FROM amplia.sqlite_master WHERE type = 'table' AND name IN "
                         "('amplia_claves', 'amplia_nombres')",
                         -1, &check.handle, nullptr) == SQLITE_OK &&
      sqlite3_step(check.handle) == SQLITE_ROW && sqlite3_column_int(check.handle, 0) == 2;
  if (!whole) exec(db, "DETACH DATABASE amplia");
  return whole;
}

}  // namespace

int installBroadSearch(sqlite3* db, const std::string& dataFile) {
  int rc = registerSpanishTokenizer(db);
  if (rc != SQLITE_OK) return rc;
  rc = registerExcerptFunction(db, kExcerptFunction);
  if (rc != SQLITE_OK) return rc;
  rc = installRecordsView(db);
  if (rc != SQLITE_OK) return rc;
  if (const auto place = indexPlaceOf(dataFile)) {
    if (const auto file = place->kept.find(place->name, place->source); file && attachIndex(db, *file))
      return SQLITE_OK;
  }
  return installWithoutIndex(db);
}

namespace {

int writeIndex(sqlite3* source, const std::string& file) {
  Database target;
  int rc = sqlite3_open_v2(sqliteFileName(file).c_str(), &target.handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) return rc;
  // Written fast: the file takes its name only once complete.
  exec(target.handle, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF");
  if ((rc = registerSpanishTokenizer(target.handle)) != SQLITE_OK) return rc;
  const std::string options = std::string(", content='', tokenize='") + kTokenizerName + "')";
  if ((rc = exec(target.handle, std::string("CREATE VIRTUAL TABLE ") + kKeywordTable + " USING fts5(" +
                                    keywordColumnList() + options)) != SQLITE_OK ||
      (rc = exec(target.handle, std::string("CREATE VIRTUAL TABLE ") + kNameTable + " USING fts5(" + kNameColumn +
                                    options)) != SQLITE_OK ||
      (rc = exec(target.handle, "BEGIN")) != SQLITE_OK)
    return rc;
  Statement rows, keywords, names;
  if ((rc = sqlite3_prepare_v2(source,
                               ("SELECT rowid, " + keywordColumnList() + ", " + kNameColumn + " FROM main.iniciativas")
                                   .c_str(),
                               -1, &rows.handle, nullptr)) != SQLITE_OK ||
      (rc = sqlite3_prepare_v2(target.handle,
                               (std::string("INSERT INTO ") + kKeywordTable + "(rowid, " + keywordColumnList() +
                                ") VALUES (?1, ?2, ?3, ?4, ?5)")
                                   .c_str(),
                               -1, &keywords.handle, nullptr)) != SQLITE_OK ||
      (rc = sqlite3_prepare_v2(target.handle,
                               (std::string("INSERT INTO ") + kNameTable + "(rowid, " + kNameColumn + ") VALUES (?1, ?2)")
                                   .c_str(),
                               -1, &names.handle, nullptr)) != SQLITE_OK)
    return rc;
  while ((rc = sqlite3_step(rows.handle)) == SQLITE_ROW) {
    sqlite3_reset(keywords.handle);
    sqlite3_reset(names.handle);
    sqlite3_value* row = sqlite3_column_value(rows.handle, 0);
    sqlite3_bind_value(keywords.handle, 1, row);
    sqlite3_bind_value(names.handle, 1, row);
    for (int c = 0; c < 4; ++c) sqlite3_bind_value(keywords.handle, c + 2, sqlite3_column_value(rows.handle, c + 1));
    sqlite3_bind_value(names.handle, 2, sqlite3_column_value(rows.handle, 5));
    if ((rc = sqlite3_step(keywords.handle)) != SQLITE_DONE || (rc = sqlite3_step(names.handle)) != SQLITE_DONE)
      return rc;
  }
  if (rc != SQLITE_DONE) return rc;
  if ((rc = exec(target.handle, "COMMIT")) != SQLITE_OK) return rc;
  // One segment per table: smaller, and faster to query.
  exec(target.handle, std::string("INSERT INTO ") + kKeywordTable + "(" + kKeywordTable + ") VALUES ('optimize')");
  exec(target.handle, std::string("INSERT INTO ") + kNameTable + "(" + kNameTable + ") VALUES ('optimize')");
  return SQLITE_OK;
}

}  // namespace

int buildIndex(sqlite3* db, const std::string& dataFile) {
  const auto place = indexPlaceOf(dataFile);
  if (!place) return SQLITE_CANTOPEN;
  if (place->kept.find(place->name, place->source)) return SQLITE_OK;
  try {
    files::KeptFileWriter writer = place->kept.begin(place->name, place->source);
    const int rc = writeIndex(db, writer.path());
    if (rc != SQLITE_OK) return rc;  // the partial file goes with the writer
    return writer.complete() ? SQLITE_OK : SQLITE_CANTOPEN;  // false: the data changed meanwhile
  } catch (const files::KeptFileError& error) {
    if (files::isNoRoomError(error.error())) files::announceNoRoom(error.error(), place->kept.folder());
    return SQLITE_CANTOPEN;
  }
}

}  // namespace database::fulltext
