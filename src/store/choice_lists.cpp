#include "store/choice_lists.h"

#include "store/sentinels.h"
#include "store/store.h"

namespace store {

const char* const kLegislaturesQuery =
    "SELECT DISTINCT Right ((Mid([codigo],InStr([codigo],'-'))) , (Len((Mid([codigo], InStr([codigo], '-') ))))-1) AS legislatura FROM iniciativas";
const char* const kGeneralTopicsQuery =
    "SELECT DISTINCT tema_general FROM iniciativas ORDER BY tema_general asc";
const char* const kPartiesQuery =
    "SELECT DISTINCT partido_1 FROM iniciativas WHERE partido_1 <> '' AND  partido_1 not in('No aplica') union SELECT DISTINCT partido_2 FROM iniciativas WHERE partido_2 <> '' AND  partido_2 not in('No aplica') union SELECT DISTINCT partido_3 FROM iniciativas WHERE partido_3 <> '' AND  partido_3 not in('No aplica')  union SELECT DISTINCT partido_4 FROM iniciativas WHERE partido_4 <> '' AND  partido_4 not in('No aplica') union SELECT DISTINCT partido_5 FROM iniciativas WHERE partido_5 <> '' AND  partido_5 not in('No aplica') ";
const char* const kBodiesQuery = "SELECT DISTINCT presentada_por FROM iniciativas";
const char* const kLawsQuery =
    "SELECT DISTINCT normatividad_modificar  FROM iniciativas WHERE normatividad_modificar<>'' AND  normatividad_modificar not in('No aplica') UNION SELECT DISTINCT LEY_SECUNDARIA_MODIFICAR1 FROM iniciativas WHERE ley_secundaria_modificar1 <>'' AND  ley_secundaria_modificar1 not in('No aplica') UNION SELECT DISTINCT LEY_SECUNDARIA_MODIFICAR2 FROM iniciativas  WHERE ley_secundaria_modificar2 <> '' AND  ley_secundaria_modificar2 not in('No aplica') UNION SELECT DISTINCT LEY_SECUNDARIA_MODIFICAR3 FROM iniciativas  WHERE ley_secundaria_modificar3 <> '' AND  ley_secundaria_modificar3 not in('No aplica') UNION SELECT DISTINCT LEY_SECUNDARIA_MODIFICAR4 FROM iniciativas  WHERE ley_secundaria_modificar4 <> '' AND  ley_secundaria_modificar4 not in('No aplica') UNION SELECT DISTINCT LEY_SECUNDARIA_MODIFICAR5 FROM iniciativas  WHERE ley_secundaria_modificar5 <> '' AND  ley_secundaria_modificar5 not in('No aplica') "
    "UNION SELECT DISTINCT LEY_SECUNDARIA_MODIFICAR6 FROM iniciativas  WHERE ley_secundaria_modificar6 <> '' AND  ley_secundaria_modificar6 not in('No aplica') UNION SELECT DISTINCT LEY_SECUNDARIA_MODIFICAR7 FROM iniciativas  WHERE ley_secundaria_modificar7 <> '' AND  ley_secundaria_modificar7 not in('No aplica')";

std::string specificTopicsQuery(std::string_view generalTopic) {
  return "SELECT DISTINCT tema_especifico as subtema FROM iniciativas WHERE tema_especifico <> '' AND tema_general='" +
         sqlLiteralText(generalTopic) + "'";
}

namespace {

// The sentinel, then the column's value of every row (Null read as "").
std::vector<std::string> walkIntoList(StoreOperation& operation, std::string_view sql,
                                      const char* sentinel, const char* column) {
  platform::Recordset& records = operation.query(sql);
  std::vector<std::string> entries{sentinel};
  const int index = records.fieldIndex(column);
  if (index < 0)
    throw platform::DatabaseError("La consulta de la lista no devolvió la columna «" +
                                  std::string(column) + "».");
  records.moveFirst();
  while (!records.bof() && !records.eof()) {
    entries.push_back(records.field(index));
    records.moveNext();
  }
  records.close();
  return entries;
}

}  // namespace

CriteriaLists fillCriteriaLists(const std::string& dbPath, platform::QueryWatch* watch) {
  StoreOperation operation(dbPath, watch);
  CriteriaLists lists;
  lists.legislaturas = walkIntoList(operation, kLegislaturesQuery, kAllLegislatures, "legislatura");
  lists.temasGenerales = walkIntoList(operation, kGeneralTopicsQuery, kAllGeneralTopics, "tema_general");
  lists.partidos = walkIntoList(operation, kPartiesQuery, kAllParties, "partido_1");
  lists.instancias = walkIntoList(operation, kBodiesQuery, kAllBodies, "presentada_por");
  lists.legislaciones = walkIntoList(operation, kLawsQuery, kAllLaws, "normatividad_modificar");
  return lists;
}

std::vector<std::string> fillSpecificTopics(const std::string& dbPath, std::string_view generalTopic,
                                            platform::QueryWatch* watch) {
  if (generalTopic.empty()) return {};
  StoreOperation operation(dbPath, watch);
  return walkIntoList(operation, specificTopicsQuery(generalTopic), kAllSpecificTopics, "subtema");
}

}  // namespace store
