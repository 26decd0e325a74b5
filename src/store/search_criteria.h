#pragma once
// What the user asks a search for, as the search window's controls hold it.
#include <string>

#include "store/sentinels.h"

namespace store {

// The criteria as the search window's controls hold them, as text. A list on its sentinel
// and an empty text mean no restriction.
struct SearchCriteria {
  std::string legislatura = kAllLegislatures;       // legislaturaCbo
  std::string temaGeneral = kAllGeneralTopics;      // temaGralCbo
  std::string temaEspecifico = kAllSpecificTopics;  // temaEspecificoCbo
  std::string instancia = kAllBodies;               // instanciaCbo
  std::string partido = kAllParties;                // partidoCbo
  std::string legislacion = kAllLaws;               // legislacionCbo
  std::string palabra;                              // palabraTxt
  std::string legislador;                           // legisladorTxt
  std::string desde;                                // startDateEdit
  std::string hasta;                                // endDateEdit
  // The keyword and the name forgive accents, case, plurals and word order (see
  // broad_search.h); off, the search is exactly the exact one.
  bool amplia = false;
};

// The order of a search's records: the usual one, or, for a broad search with a keyword, by
// relevance (see SearchPlan::ranking).
enum class SearchOrder { Usual, Relevance };

inline constexpr const char* kInvalidDateMessage = "Fecha inválida, verifique por favor";
inline constexpr const char* kReversedRangeMessage =
    "La fecha inicial es posterior a la fecha final.";

// Which date field the user must correct when the dates stop a search (a date that is no
// date, or a range that ends before it starts), so that the window can put the focus on it.
enum class InvalidDate { None, Desde, Hasta };

}  // namespace store
