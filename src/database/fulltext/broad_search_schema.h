#pragma once
// What a connection offers the broad search, by the names its queries use:
// - kRecordsView: the records as the table holds them, every column comparing without regard to
//   case as in the table's own view, plus kRowColumn, the record's row number;
// - kKeywordTable and kNameTable: the full-text index of the four keyword columns and of the
//   name, each answering "<table> MATCH '<query>'" with the row numbers it finds, and bm25();
// - kExcerptFunction(text, query): the part of a text around the first word the query looks
//   for, those words in «» (see excerpt.h).
// The index lies in the user's cache folder beside the other data the program keeps per
// database file, and is attached while it belongs to the file in its present state. Without
// it (not built yet, or a cache that cannot be written) the same names stand for views over
// the table that match through the same tokenizer: slower, with the same records; bm25() is
// then 0 for all.
#include <string>

struct sqlite3;

namespace database::fulltext {

inline constexpr const char* kRecordsView = "iniciativas_amplia";
inline constexpr const char* kRowColumn = "amplia_fila";
inline constexpr const char* kKeywordTable = "amplia_claves";
inline constexpr const char* kNameTable = "amplia_nombres";
inline constexpr const char* kExcerptFunction = "amplia_extracto";
// The indexed columns, in their order in kKeywordTable.
inline constexpr const char* kKeywordColumns[] = {"contenido_tematico", "tema_general", "tema_especifico",
                                                  "titulo_iniciativa"};
inline constexpr const char* kNameColumn = "nombre_presento";

// Sets up the names above on a connection to `dataFile` (the file the connection reads; empty
// for data in memory) before it turns read-only. Returns an SQLite result code; a table that
// lacks the columns leaves the broad search unavailable, which its queries then report.
int installBroadSearch(sqlite3* db, const std::string& dataFile);

// Writes the index of `dataFile`, read through `db`, into the cache folder, unless it is
// already there. SQLITE_OK once it is there; SQLITE_INTERRUPT when the connection's watch
// stopped the reading; another code when it cannot be kept (no cache folder, a file with
// changes pending, data in memory). Leaves no partial file behind.
int buildIndex(sqlite3* db, const std::string& dataFile);

}  // namespace database::fulltext
