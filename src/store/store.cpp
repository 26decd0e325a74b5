/*
 * Opens the initiatives database for one operation and refuses it unless the table and every
 * column the system reads are there. The constructor, query and copyInitiativesTo share one
 * connection and one record set. Both query and copyInitiativesTo close that record set before
 * using the connection again.
 */
#include "store/store.h"

#include "text/text.h"

namespace store {

std::string databasePathIn(const std::string& programFolder) {
  return programFolder + "/" + kDatabaseFileName;
}

StoreOperation::StoreOperation(const std::string& dbPath, database::QueryWatch* watch,
                               database::access::UncopiedTable uncopied)
    : dbPath_(dbPath) {
  dbConnection_.setQueryWatch(watch);
  dbConnection_.open(dbPath_, kTableName, uncopied);
  // An empty column list is taken to mean the table is absent, so that case gets its own message
  // before any column is checked.
  const auto columns = dbConnection_.tableColumns(kTableName);
  if (columns.empty())
    throw database::DatabaseError("La base de datos «" + dbPath_ + "» no contiene la tabla «" +
                                  kTableName + "».");
  std::string missing;
  // Every absent column is collected, separated by commas, so one error names them all, e.g.
  // "partido_5, fecha2".
  for (const char* wanted : kInitiativeColumns) {
    bool found = false;
    for (const auto& column : columns)
      found = found || text::equalsIgnoringAsciiCase(column, wanted);
    if (!found) missing += (missing.empty() ? "" : ", ") + std::string(wanted);
  }
  if (!missing.empty())
    throw database::DatabaseError("A la tabla «" + std::string(kTableName) +
                                  "» de la base de datos «" + dbPath_ +
                                  "» le faltan columnas: " + missing + ".");
}

StoreOperation::~StoreOperation() {
  // The record set is closed before the connection it was opened on.
  dbRecordset_.close();
  dbConnection_.close();
}

database::Recordset& StoreOperation::query(std::string_view sql) {
  dbRecordset_.close();
  dbRecordset_.open(sql, dbConnection_);
  return dbRecordset_;
}

long long StoreOperation::copyInitiativesTo(const std::string& outputPath) {
  dbRecordset_.close();
  return dbConnection_.copyTableTo(kTableName, outputPath);
}

std::string sqlLiteralText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    // "O'Brien" becomes "O''Brien"; the caller supplies the surrounding quotes.
    if (c == '\'') out += '\'';
  }
  return out;
}

}  // namespace store
