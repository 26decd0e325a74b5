#pragma once
// What a connection offers the broad search, by the names its queries use:
// - kRecordsView: the records as the table holds them, every column comparing without regard to
//   case as in the table's own view, plus kRowColumn, the record's row number;
// - kKeywordTable and kNameTable: the full-text index of each record's four keyword columns and
//   of its name, each answering "<table> MATCH '<query>'" with the row numbers it finds, and
//   bm25(); kGroupTextTable (below), the same of everything written about each initiative;
// - kExcerptFunction(text, query): the part of a text around the first word the query looks
//   for, those words in «» (see excerpt.h).
// The index lies in the user's cache folder beside the other data the program caches per
// database file, and is attached while it belongs to the file in its present state. Where the
// cache cannot keep it (no cache folder of the user's own, a full one, a file with changes
// pending, data in memory), the connection writes its own into SQLite's private temporary
// database, which goes with the connection. The index tables are there only once the index is
// whole: a query that reads them before fails to be prepared, and the connection then provides
// the index and prepares it again (see BroadSearch).
#include <optional>
#include <string>

#include "files/cached_files.h"

struct sqlite3;

namespace database::fulltext {

inline constexpr const char* kRecordsView = "iniciativas_amplia";
inline constexpr const char* kRowColumn = "amplia_fila";
inline constexpr const char* kKeywordTable = "amplia_claves";
inline constexpr const char* kNameTable = "amplia_nombres";
// Each record's initiative: kRecordColumn (the row number) and kInitiativeColumn (the code,
// trimmed, as the store names an initiative), indexed by initiative, so that the records of the
// initiatives a query finds are found without reading the table. Beside them, the record's year
// and status exactly as the searches compare them: kYearColumn holds kYearOfRecord and
// kStatusColumn kStatusOfRecord, so that a question's words with a year or a status named in
// them are counted without reading the table either.
inline constexpr const char* kInitiativesTable = "amplia_iniciativas";
inline constexpr const char* kRecordColumn = "amplia_registro";
inline constexpr const char* kInitiativeColumn = "amplia_iniciativa";
inline constexpr const char* kYearColumn = "amplia_anio";
inline constexpr const char* kStatusColumn = "amplia_estado";
// A record's year and status as a search compares them, in the table's columns.
inline constexpr const char* kYearOfRecord = "CAST(anio_presento AS INTEGER)";
inline constexpr const char* kStatusOfRecord = "trim(status)";
// Everything written about each initiative, one document per initiative (its records' distinct
// texts, column by column, as kKeywordTable's columns take them): kGroupTextTable, whose row
// number is the kGroupColumn of kGroupsTable, which names the initiative and counts its records.
// A question's words are looked for here, so that words spread over an initiative's topics meet.
inline constexpr const char* kGroupTextTable = "amplia_textos";
inline constexpr const char* kGroupsTable = "amplia_grupos";
inline constexpr const char* kGroupColumn = "amplia_grupo";
inline constexpr const char* kGroupRecordsColumn = "amplia_registros";
// The words (stems) of kGroupTextTable, one row each, in order: "SELECT term FROM <it>".
inline constexpr const char* kVocabularyTable = "amplia_vocabulario";
// The records' statuses, each once: "SELECT estado FROM <it>".
inline constexpr const char* kStatusesTable = "amplia_estados";
inline constexpr const char* kExcerptFunction = "amplia_extracto";
// The keyword columns, in their order in kKeywordTable.
inline constexpr const char* kKeywordColumns[] = {"contenido_tematico", "tema_general",
                                                  "tema_especifico", "titulo_iniciativa"};
// kGroupTextTable's fifth column: the laws the initiative would modify, its status, observations,
// presenting body, name, state legislature, parties and committee, read together.
inline constexpr const char* kOtherColumn = "otros";
inline constexpr const char* kOtherColumns[] = {"normatividad_modificar",
                                                "ley_secundaria_modificar1",
                                                "ley_secundaria_modificar2",
                                                "ley_secundaria_modificar3",
                                                "ley_secundaria_modificar4",
                                                "ley_secundaria_modificar5",
                                                "ley_secundaria_modificar6",
                                                "ley_secundaria_modificar7",
                                                "status",
                                                "observaciones",
                                                "presentada_por",
                                                "nombre_presento",
                                                "legislatura_estatal",
                                                "partido_1",
                                                "partido_2",
                                                "partido_3",
                                                "partido_4",
                                                "partido_5",
                                                "comision_asignada"};
inline constexpr const char* kNameColumn = "nombre_presento";

// The broad search on one connection, which must outlive it.
class BroadSearch {
 public:
  // `dataFile` is the file the connection reads; empty for data in memory.
  BroadSearch(sqlite3* db, std::string dataFile) : db_(db), dataFile_(std::move(dataFile)) {}
  BroadSearch(const BroadSearch&) = delete;
  BroadSearch& operator=(const BroadSearch&) = delete;

  // Sets up the names above before the connection turns read-only, the index tables only when
  // the cache holds the index for the file in its present state. Returns an SQLite result code;
  // a table that lacks the columns leaves the broad search unavailable, which its queries then
  // report.
  int install();

  // Whether the statement that has just failed to be prepared on the connection did so for want
  // of the index.
  bool indexWanted() const;

  // Gives the connection the index: the cached one, written now when it is not there yet, or else
  // a private one of its own. SQLITE_INTERRUPT when the connection's watch stopped the writing,
  // another code when it failed; either way nothing is left behind, and the next query that
  // wants the index tries again.
  int provideIndex();

  // Writes the index into the cache unless it is already there. SQLITE_OK once it is there;
  // SQLITE_INTERRUPT when the connection's watch stopped the reading; another code when it cannot
  // be cached. Leaves no partial file behind.
  int cacheIndex();

 private:
  bool attachCachedIndex();
  int writePrivateIndex();

  sqlite3* db_;
  std::string dataFile_;
  bool indexed_ = false;  // the index tables are there
  // The cached index attached, held open while it lives (it is to outlive the connection).
  std::optional<files::KeptFile> cachedIndex_;
};

}  // namespace database::fulltext
