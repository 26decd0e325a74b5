#include "database/fulltext/broad_search_schema.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "database/fulltext/excerpt.h"
#include "database/fulltext/spanish_tokenizer.h"
#include "database/sqlite_file.h"
#include "database/sqlite_handles.h"
#include "files/cached_files.h"
#include "text/text.h"

namespace database::fulltext {

namespace {

// Raised with every change to what the index holds or how its words are made.
constexpr int kIndexVersion = 9;
constexpr int kGatheredBytes = 8 << 20;  // words each index table gathers before writing them

int exec(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

std::string keywordColumnList() {
  std::string list;
  for (const char* column : kKeywordColumns)
    list += (list.empty() ? "" : ", ") + std::string(column);
  return list;
}

// The columns of the initiatives' index: the keyword columns, then the others read together.
std::string indexColumnList() { return keywordColumnList() + ", " + kOtherColumn; }

// The other columns of a record read together, as the initiatives' index's fifth column takes them.
std::string otherColumnsText() {
  std::string text;
  for (const char* column : kOtherColumns)
    text += (text.empty() ? "" : " || ' · ' || ") + std::string("ifnull(") + column + ", '')";
  return text;
}

// Where the index of a data file is cached; nothing for a file with changes pending in a
// write-ahead log (its state would not show them), and where the cache cannot keep it.
std::optional<files::KeptPlace> indexPlaceOf(const std::string& dataFile) {
  if (hasPendingWal(dataFile)) return std::nullopt;
  return files::keptPlaceOf(dataFile, "amplia\n" + std::to_string(kIndexVersion), "amplia",
                            "sqlite");
}

// The records' view: every column of the table compared without regard to case, as in the
// table's own view, and the row number.
int installRecordsView(sqlite3* db) {
  StatementHandle columns;
  int rc = prepareSqlite(db, "SELECT name FROM pragma_table_info('iniciativas', 'main')", columns);
  if (rc != SQLITE_OK) return rc;
  std::string select;
  while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW) {
    const std::string name =
        text::sqlIdentifier(reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 0)));
    select += (select.empty() ? "" : ", ") + name + " COLLATE NOCASE AS " + name;
  }
  if (rc != SQLITE_DONE) return rc;
  if (select.empty()) return SQLITE_OK;  // no such table: the store says so
  return exec(db, std::string("CREATE TEMP VIEW ") + kRecordsView + " AS SELECT " + select +
                      ", rowid AS " + kRowColumn + " FROM main.iniciativas");
}

bool attachIndex(sqlite3* db, const std::string& file) {
  StatementHandle attach;
  if (prepareSqlite(db, "ATTACH DATABASE ?1 AS amplia", attach) != SQLITE_OK) return false;
  const std::string name = sqliteFileName(file);
  sqlite3_bind_text(attach.get(), 1, name.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(attach.get()) != SQLITE_DONE) return false;
  StatementHandle check;
  const bool whole =
      prepareSqlite(db,
                    "SELECT count(*) FROM amplia.sqlite_master WHERE type = 'table' AND name IN "
                    "('amplia_claves', 'amplia_nombres')",
                    check) == SQLITE_OK &&
      sqlite3_step(check.get()) == SQLITE_ROW && sqlite3_column_int(check.get(), 0) == 2;
  check.reset();
  if (!whole) exec(db, "DETACH DATABASE amplia");
  return whole;
}

// The texts of one initiative, column by column, each distinct text once.
class InitiativeText {
 public:
  void add(sqlite3_stmt* record) {
    for (int c = 0; c < kTextColumns; ++c) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(record, c));
      if (!text || !*text) continue;
      std::vector<std::string>& seen = texts_[c];
      if (std::find(seen.begin(), seen.end(), text) == seen.end()) seen.emplace_back(text);
    }
    ++records_;
  }
  int records() const { return records_; }
  // Binds the texts to parameters `first`, `first` + 1 …, each column's texts apart.
  void bind(sqlite3_stmt* insert, int first) {
    for (int c = 0; c < kTextColumns; ++c) {
      joined_[c].clear();
      for (const std::string& text : texts_[c])
        (joined_[c].empty() ? joined_[c] : joined_[c] += kTextSeparator) += text;
      sqlite3_bind_text(insert, first + c, joined_[c].c_str(), static_cast<int>(joined_[c].size()),
                        SQLITE_STATIC);
    }
  }
  void clear() {
    for (auto& texts : texts_) texts.clear();
    records_ = 0;
  }

 private:
  static constexpr int kTextColumns = 5;
  std::vector<std::string> texts_[kTextColumns];
  std::string joined_[kTextColumns];
  int records_ = 0;
};

// Writes one document per initiative into kGroupTextTable, and kGroupsTable beside it, walking
// the records initiative by initiative (the initiatives' table is written and indexed by then).
int writeInitiativeTexts(sqlite3* source, sqlite3* target, const std::string& schema) {
  const std::string options = std::string(", content='', tokenize='") + kTokenizerName + "')";
  int rc;
  if ((rc = exec(target, "CREATE VIRTUAL TABLE " + schema + "." + kGroupTextTable + " USING fts5(" +
                             indexColumnList() + options)) != SQLITE_OK ||
      (rc = exec(target, "INSERT INTO " + schema + "." + kGroupTextTable + "(" + kGroupTextTable +
                             ", rank) VALUES ('hashsize', " + std::to_string(kGatheredBytes) +
                             ")")) != SQLITE_OK ||
      (rc = exec(target, "CREATE TABLE " + schema + "." + kGroupsTable + " (" + kGroupColumn +
                             " INTEGER PRIMARY KEY, " + kInitiativeColumn + " TEXT, " +
                             kGroupRecordsColumn + " INTEGER)")) != SQLITE_OK)
    return rc;
  StatementHandle records, record, insertText, insertGroup;
  if ((rc = prepareSqlite(target,
                          std::string("SELECT ") + kRecordColumn + ", " + kInitiativeColumn +
                              " FROM " + schema + "." + kInitiativesTable + " ORDER BY " +
                              kInitiativeColumn + ", " + kRecordColumn,
                          records)) != SQLITE_OK ||
      (rc = prepareSqlite(source,
                          "SELECT " + keywordColumnList() + ", " + otherColumnsText() +
                              " FROM main.iniciativas WHERE rowid = ?1",
                          record)) != SQLITE_OK ||
      (rc = prepareSqlite(target,
                          "INSERT INTO " + schema + "." + kGroupTextTable + "(rowid, " +
                              indexColumnList() + ") VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                          insertText)) != SQLITE_OK ||
      (rc = prepareSqlite(target,
                          "INSERT INTO " + schema + "." + kGroupsTable + " VALUES (?1, ?2, ?3)",
                          insertGroup)) != SQLITE_OK)
    return rc;
  InitiativeText text;
  std::string initiative;
  sqlite3_int64 group = 0;
  const auto writeGroup = [&]() {
    if (text.records() == 0) return SQLITE_OK;
    ++group;
    sqlite3_reset(insertText.get());
    sqlite3_bind_int64(insertText.get(), 1, group);
    text.bind(insertText.get(), 2);
    sqlite3_reset(insertGroup.get());
    sqlite3_bind_int64(insertGroup.get(), 1, group);
    sqlite3_bind_text(insertGroup.get(), 2, initiative.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int(insertGroup.get(), 3, text.records());
    int written = sqlite3_step(insertText.get());
    if (written == SQLITE_DONE) written = sqlite3_step(insertGroup.get());
    text.clear();
    return written == SQLITE_DONE ? SQLITE_OK : written;
  };
  while ((rc = sqlite3_step(records.get())) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(records.get(), 1));
    const std::string_view next = name ? name : "";
    if (next != initiative) {
      if ((rc = writeGroup()) != SQLITE_OK) return rc;
      initiative = next;
    }
    sqlite3_reset(record.get());
    sqlite3_bind_int64(record.get(), 1, sqlite3_column_int64(records.get(), 0));
    if ((rc = sqlite3_step(record.get())) == SQLITE_ROW)
      text.add(record.get());
    else if (rc != SQLITE_DONE)
      return rc;
  }
  if (rc != SQLITE_DONE) return rc;
  return writeGroup();
}

// Makes the index's tables in `schema` of `target` and fills them from the table that `source`
// reads (another connection, or the same one).
int writeIndex(sqlite3* source, sqlite3* target, const std::string& schema) {
  const std::string options = std::string(", content='', tokenize='") + kTokenizerName + "')";
  const std::string keywords = schema + "." + kKeywordTable, names = schema + "." + kNameTable;
  int rc;
  if ((rc = exec(target, "CREATE VIRTUAL TABLE " + keywords + " USING fts5(" + keywordColumnList() +
                             options)) != SQLITE_OK ||
      (rc = exec(target, "CREATE VIRTUAL TABLE " + names + " USING fts5(" + kNameColumn +
                             options)) != SQLITE_OK ||

      (rc = exec(target, "CREATE TABLE " + schema + "." + kInitiativesTable + " (" + kRecordColumn +
                             " INTEGER PRIMARY KEY, " + kInitiativeColumn + " TEXT, " +
                             kYearColumn + " INTEGER, " + kStatusColumn + " TEXT)")) != SQLITE_OK ||
      (rc = exec(target, "CREATE TABLE " + schema + "." + kStatusesTable +
                             " (estado TEXT PRIMARY KEY) WITHOUT ROWID")) != SQLITE_OK)
    return rc;
  // Words gathered in memory up to 8 MB before each table writes them out: fewer and larger
  // segments, written faster.
  for (const char* table : {kKeywordTable, kNameTable})
    if ((rc = exec(target, "INSERT INTO " + schema + "." + table + "(" + table +
                               ", rank) VALUES ('hashsize', " + std::to_string(kGatheredBytes) +
                               ")")) != SQLITE_OK)
      return rc;
  StatementHandle rows, insertKeywords, insertName, insertInitiative, insertStatus;
  std::string previousStatus;  // the records of an initiative mostly share theirs
  if ((rc = prepareSqlite(source,
                          "SELECT rowid, " + keywordColumnList() + ", " + kNameColumn +
                              ", trim(ifnull(codigo, '')), " + kStatusOfRecord + ", " +
                              kYearOfRecord + " FROM main.iniciativas",
                          rows)) != SQLITE_OK ||
      (rc = prepareSqlite(
           target, "INSERT INTO " + schema + "." + kInitiativesTable + " VALUES (?1, ?2, ?3, ?4)",
           insertInitiative)) != SQLITE_OK ||
      (rc = prepareSqlite(target,
                          "INSERT OR IGNORE INTO " + schema + "." + kStatusesTable + " VALUES (?1)",
                          insertStatus)) != SQLITE_OK ||
      (rc = prepareSqlite(target,
                          "INSERT INTO " + keywords + "(rowid, " + keywordColumnList() +
                              ") VALUES (?1, ?2, ?3, ?4, ?5)",
                          insertKeywords)) != SQLITE_OK ||
      (rc = prepareSqlite(target,
                          "INSERT INTO " + names + "(rowid, " + kNameColumn + ") VALUES (?1, ?2)",
                          insertName)) != SQLITE_OK)
    return rc;
  while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
    sqlite3_reset(insertKeywords.get());
    sqlite3_reset(insertName.get());
    sqlite3_value* row = sqlite3_column_value(rows.get(), 0);
    sqlite3_bind_value(insertKeywords.get(), 1, row);
    sqlite3_bind_value(insertName.get(), 1, row);
    for (int c = 0; c < 4; ++c)
      sqlite3_bind_value(insertKeywords.get(), c + 2, sqlite3_column_value(rows.get(), c + 1));
    sqlite3_bind_value(insertName.get(), 2, sqlite3_column_value(rows.get(), 5));
    sqlite3_reset(insertInitiative.get());
    sqlite3_bind_value(insertInitiative.get(), 1, row);
    sqlite3_bind_value(insertInitiative.get(), 2, sqlite3_column_value(rows.get(), 6));
    sqlite3_bind_value(insertInitiative.get(), 3, sqlite3_column_value(rows.get(), 8));
    sqlite3_bind_value(insertInitiative.get(), 4, sqlite3_column_value(rows.get(), 7));
    if ((rc = sqlite3_step(insertKeywords.get())) != SQLITE_DONE ||
        (rc = sqlite3_step(insertName.get())) != SQLITE_DONE ||
        (rc = sqlite3_step(insertInitiative.get())) != SQLITE_DONE)
      return rc;
    const auto* status = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 7));
    if (status && *status && previousStatus != status) {
      previousStatus = status;
      sqlite3_reset(insertStatus.get());
      sqlite3_bind_text(insertStatus.get(), 1, status, -1, SQLITE_TRANSIENT);
      if ((rc = sqlite3_step(insertStatus.get())) != SQLITE_DONE) return rc;
    }
  }
  if (rc != SQLITE_DONE) return rc;
  if ((rc =
           exec(target, "CREATE INDEX " + schema + "." + kInitiativesTable + "_por_iniciativa ON " +
                            kInitiativesTable + " (" + kInitiativeColumn + ")")) != SQLITE_OK ||
      (rc = writeInitiativeTexts(source, target, schema)) != SQLITE_OK)
    return rc;
  // The index's words, kept as a table: reading them from the index itself walks all of it.
  const std::string words = schema + ".amplia_palabras_indice";
  if ((rc = exec(target, "CREATE VIRTUAL TABLE " + words + " USING fts5vocab(" + kGroupTextTable +
                             ", 'row')")) != SQLITE_OK ||
      (rc = exec(target, "CREATE TABLE " + schema + "." + kVocabularyTable +
                             " (term TEXT PRIMARY KEY) WITHOUT ROWID")) != SQLITE_OK ||
      (rc = exec(target, "INSERT INTO " + schema + "." + kVocabularyTable + " SELECT term FROM " +
                             words)) != SQLITE_OK)
    return rc;
  return exec(target, "DROP TABLE " + words);
}

// Merges each table's segments into one: a smaller index, faster to query, for an index that
// serves many searches.
int optimizeIndex(sqlite3* db, const std::string& schema) {
  int rc = SQLITE_OK;
  for (const char* table : {kKeywordTable, kNameTable, kGroupTextTable})
    if (rc == SQLITE_OK)
      rc = exec(db, "INSERT INTO " + schema + "." + table + "(" + table + ") VALUES ('optimize')");
  return rc;
}

// Writes the index into the new file `file`. An SQLite result code; a failure for want of room
// is a CachedFileError, as the cache's own.
int writeCachedIndex(sqlite3* source, const std::string& file) {
  SqliteHandle target;
  int rc =
      openSqlite(sqliteFileName(file).c_str(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, target);
  if (rc != SQLITE_OK) return rc;
  // Written fast: the file takes its name only once complete.
  exec(target.get(), "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF");
  if ((rc = registerSpanishTokenizer(target.get())) != SQLITE_OK) return rc;
  SqliteTransaction transaction(target.get());
  if ((rc = transaction.begin()) == SQLITE_OK &&
      (rc = writeIndex(source, target.get(), "main")) == SQLITE_OK &&
      (rc = transaction.commit()) == SQLITE_OK)
    rc = optimizeIndex(target.get(), "main");
  // SQLite reports a full disk as SQLITE_FULL, not always with the system's error number.
  const int error = sqlite3_system_errno(target.get());
  if (files::isNoRoomError(error) || (rc & 0xff) == SQLITE_FULL)
    throw files::CachedFileError(files::isNoRoomError(error) ? error : ENOSPC, "");
  return rc;
}

// Lets a read-only connection (PRAGMA query_only) write its temporary schema while it lives.
class TemporaryWriting {
 public:
  explicit TemporaryWriting(sqlite3* db) : db_(db) {
    StatementHandle pragma;
    if (prepareSqlite(db_, "PRAGMA query_only", pragma) == SQLITE_OK &&
        sqlite3_step(pragma.get()) == SQLITE_ROW)
      queryOnly_ = sqlite3_column_int(pragma.get(), 0) != 0;
    if (queryOnly_) exec(db_, "PRAGMA query_only = 0");
  }
  ~TemporaryWriting() {
    if (queryOnly_) exec(db_, "PRAGMA query_only = 1");
  }
  TemporaryWriting(const TemporaryWriting&) = delete;
  TemporaryWriting& operator=(const TemporaryWriting&) = delete;

 private:
  sqlite3* db_;
  bool queryOnly_ = false;
};

}  // namespace

int BroadSearch::install() {
  int rc = registerSpanishTokenizer(db_);
  if (rc != SQLITE_OK) return rc;
  if ((rc = registerExcerptFunction(db_, kExcerptFunction)) != SQLITE_OK) return rc;
  if ((rc = installRecordsView(db_)) != SQLITE_OK) return rc;
  attachCachedIndex();
  return SQLITE_OK;
}

bool BroadSearch::indexWanted() const {
  if (indexed_) return false;
  // SQLite names the first table it cannot find: "no such table: amplia_claves".
  const char* message = sqlite3_errmsg(db_);
  constexpr std::string_view kMissing = "no such table: ";
  if (std::strncmp(message, kMissing.data(), kMissing.size()) != 0) return false;
  const std::string_view table = message + kMissing.size();
  return table == kKeywordTable || table == kNameTable || table == kInitiativesTable ||
         table == kGroupTextTable || table == kGroupsTable;
}

bool BroadSearch::attachCachedIndex() {
  if (const auto place = indexPlaceOf(dataFile_)) {
    if (auto file = place->cache.open(place->name, place->source);
        file && attachIndex(db_, file->descriptorPath())) {
      cachedIndex_.emplace(std::move(*file));
      indexed_ = true;
    }
  }
  return indexed_;
}

int BroadSearch::provideIndex() {
  if (indexed_) return SQLITE_OK;
  const int cached = cacheIndex();
  if ((cached & 0xff) == SQLITE_INTERRUPT) return cached;
  if (cached == SQLITE_OK && attachCachedIndex()) return SQLITE_OK;
  const int rc = writePrivateIndex();
  indexed_ = rc == SQLITE_OK;
  return rc;
}

// SQLite's temporary database is a file of the connection's own, removed from its folder as
// soon as it is made: nothing remains there, whatever becomes of the process.
int BroadSearch::writePrivateIndex() {
  const TemporaryWriting writing(db_);
  // One transaction: a stopped or failed writing takes the tables with it.
  SqliteTransaction transaction(db_);
  int rc;
  // Not optimized: its few segments cost its queries less than merging them would.
  if ((rc = transaction.begin()) != SQLITE_OK || (rc = writeIndex(db_, db_, "temp")) != SQLITE_OK)
    return rc;
  return transaction.commit();
}

int BroadSearch::cacheIndex() {
  const auto place = indexPlaceOf(dataFile_);
  if (!place) return SQLITE_CANTOPEN;
  // The window's jobs may want the index at the same time: one writes it, the others wait for it.
  static std::mutex making;
  const std::lock_guard<std::mutex> oneAtATime(making);
  if (place->cache.find(place->name, place->source)) return SQLITE_OK;
  // Another process may be writing it: once it is done, its index serves.
  const files::CacheLock writing = place->cache.lock(place->name);
  if (place->cache.find(place->name, place->source)) return SQLITE_OK;
  try {
    files::CachedFileWriter writer = place->cache.begin(place->name, place->source);
    const int rc = writeCachedIndex(db_, writer.path());
    if (rc != SQLITE_OK) return rc;  // the partial file goes with the writer
    return writer.complete() ? SQLITE_OK : SQLITE_CANTOPEN;  // false: the data changed meanwhile
  } catch (const files::CachedFileError& error) {
    if (files::isNoRoomError(error.error()))
      files::announceNoRoom(error.error(), place->cache.folder());
    return SQLITE_CANTOPEN;
  }
}

}  // namespace database::fulltext
