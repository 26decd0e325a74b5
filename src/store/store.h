#pragma once
// One operation on the initiatives database: open a read-only connection, run queries on
// one record set, close. Nothing stays open between operations.
#include <string>
#include <string_view>

#include "database/database.h"
#include "database/query_watch.h"

namespace store {

inline constexpr const char* kDatabaseFileName = "Propuestario.mdb";
inline constexpr const char* kTableName = "iniciativas";

// The 31 columns the system reads from the table.
inline constexpr const char* kInitiativeColumns[] = {"folio",
                                                     "codigo",
                                                     "legislatura",
                                                     "tema_general",
                                                     "tema_especifico",
                                                     "titulo_iniciativa",
                                                     "presentada_por",
                                                     "nombre_presento",
                                                     "legislatura_estatal",
                                                     "partido_1",
                                                     "partido_2",
                                                     "partido_3",
                                                     "partido_4",
                                                     "partido_5",
                                                     "dia_presento",
                                                     "mes_presento",
                                                     "anio_presento",
                                                     "status",
                                                     "comision_asignada",
                                                     "contenido_tematico",
                                                     "normatividad_modificar",
                                                     "ley_secundaria_modificar1",
                                                     "ley_secundaria_modificar2",
                                                     "ley_secundaria_modificar3",
                                                     "ley_secundaria_modificar4",
                                                     "ley_secundaria_modificar5",
                                                     "ley_secundaria_modificar6",
                                                     "ley_secundaria_modificar7",
                                                     "observaciones",
                                                     "fecha1",
                                                     "fecha2"};

// The database path for a program folder: the folder, a separator and "Propuestario.mdb".
std::string databasePathIn(const std::string& programFolder);

class StoreOperation {
 public:
  // Opens `dbPath` and checks that it holds the table and every column the system reads.
  // Throws database::DatabaseError with a Spanish message naming the file and the problem.
  // `watch`, when given, follows the operation's queries and may cancel them. `uncopied` says
  // what an Access file's table is read from until its copy is written.
  explicit StoreOperation(
      const std::string& dbPath, database::QueryWatch* watch = nullptr,
      database::access::UncopiedTable uncopied = database::access::UncopiedTable::WriteCopy);
  ~StoreOperation();

  // Opens the operation's record set on a query (closing the previous one).
  database::Recordset& query(std::string_view sql);

  // Writes the table `iniciativas` into a new SQLite file, for SQLite tools; never overwrites
  // an existing file. Returns the number of records written.
  long long copyInitiativesTo(const std::string& outputPath);

  const std::string& dbPath() const { return dbPath_; }
  // For a query of its own beside the operation's record set.
  database::Connection& connection() { return dbConnection_; }

 private:
  std::string dbPath_;
  database::Connection dbConnection_;
  database::Recordset dbRecordset_;
};

// Doubles every single quote, so that a text goes into a quoted SQL literal unchanged.
std::string sqlLiteralText(std::string_view text);

}  // namespace store
