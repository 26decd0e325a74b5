#pragma once
// Turns the search criteria into the one SELECT that a search runs.
#include <optional>
#include <string>

#include "store/sentinels.h"

namespace store {

// The criteria as the search window's controls hold them, as text. A list on its sentinel
// and an empty text mean no restriction.
struct SearchCriteria {
  std::string legislatura = kAllLegislatures;        // legislaturaCbo
  std::string temaGeneral = kAllGeneralTopics;       // temaGralCbo
  std::string temaEspecifico = kAllSpecificTopics;   // temaEspecificoCbo
  std::string instancia = kAllBodies;                // instanciaCbo
  std::string partido = kAllParties;                 // partidoCbo
  std::string legislacion = kAllLaws;                // legislacionCbo
  std::string palabra;                               // palabraTxt
  std::string legislador;                            // legisladorTxt
  std::string desde;                                 // Text1
  std::string hasta;                                 // Text2
};

inline constexpr const char* kInvalidDateMessage = "Fecha inválida, verifique por favor";

// Which date field holds an invalid date, so that the window can put the focus on it.
enum class InvalidDate { None, Desde, Hasta };

struct BuiltQuery {
  std::string sql;                            // empty when a date is invalid
  InvalidDate invalidDate = InvalidDate::None;
  bool accepted() const { return invalidDate == InvalidDate::None; }
};

// Builds the SQL text of a search. A single quote in any text is doubled so that the text is
// searched literally; an empty end date means no upper bound.
BuiltQuery buildSearchQuery(const SearchCriteria& criteria);

}  // namespace store
