#pragma once
// Whether a criterion's value is one of its list's entries. A value typed on the command line
// that no entry holds finds nothing, or not what was meant: the command line warns about it
// with the entries closest to it, and searches as asked all the same.
#include <string>
#include <vector>

#include "database/query_watch.h"
#include "store/search_criteria.h"

namespace store {

// The six criteria lists, in the order the search window shows them.
enum class CriteriaList {
  Legislatura,
  TemaGeneral,
  TemaEspecifico,
  Instancia,
  Partido,
  Legislacion
};
inline constexpr CriteriaList kCriteriaLists[] = {
    CriteriaList::Legislatura, CriteriaList::TemaGeneral, CriteriaList::TemaEspecifico,
    CriteriaList::Instancia,   CriteriaList::Partido,     CriteriaList::Legislacion};

// A list's caption as the search window shows it, without its colon: «Legislatura».
const char* captionOf(CriteriaList list);

struct UnlistedValue {
  CriteriaList list;
  std::string value;
  std::vector<std::string> closest;  // the entries it may have meant, at most three
};

// The chosen values of `criteria` that no entry of their list equals as the search compares
// them: the legislature without its blanks around and ignoring case, the others in the
// database's Spanish order (case aside, accents counting). A list on its sentinel or with an
// empty text restricts nothing and is left alone. A specific topic is looked for among the
// topics of the chosen general topic, or of every general topic when none is chosen. Throws
// database::DatabaseError.
std::vector<UnlistedValue> unlistedValues(const std::string& dbPath, const SearchCriteria& criteria,
                                          database::QueryWatch* watch = nullptr);

}  // namespace store
