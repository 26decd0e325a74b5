#pragma once
// The entries of the search window's criteria lists, read from the database.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/query_watch.h"

namespace store {

// The queries exactly as the lists send them.
extern const char* const kLegislaturesQuery;
extern const char* const kGeneralTopicsQuery;
extern const char* const kPartiesQuery;
extern const char* const kBodiesQuery;
extern const char* const kLawsQuery;
std::string specificTopicsQuery(std::string_view generalTopic);

// Each list holds its sentinel first, then one entry per row in the order of the query.
struct CriteriaLists {
  std::vector<std::string> legislaturas;    // legislaturaCbo
  std::vector<std::string> temasGenerales;  // temaGralCbo
  std::vector<std::string> partidos;        // partidoCbo
  std::vector<std::string> instancias;      // instanciaCbo
  std::vector<std::string> legislaciones;   // legislacionCbo
  friend bool operator==(const CriteriaLists&, const CriteriaLists&) = default;
};

// Fills the five lists in one operation: from the lists cached for the file in its present state
// when there are (see ListCache), else from the table, caching them for the next time. Throws
// database::DatabaseError (QueryCancelled when `watch` stops a query).
CriteriaLists fillCriteriaLists(const std::string& dbPath, database::QueryWatch* watch = nullptr);

// The lists cached for the file in its present state; nothing when there are none. Throws
// database::DatabaseError when the file cannot be opened.
std::optional<CriteriaLists> keptCriteriaLists(const std::string& dbPath);

// The specific topics of a general topic, sentinel first. The empty topic gives an empty
// list without touching the database. Throws database::DatabaseError.
std::vector<std::string> fillSpecificTopics(const std::string& dbPath,
                                            std::string_view generalTopic,
                                            database::QueryWatch* watch = nullptr);

}  // namespace store
