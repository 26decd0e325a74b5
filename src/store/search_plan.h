#pragma once
// A search read once from its criteria: the one description of a search that the count, the
// results list, the entries' numbers, the workbook, the data files and the command line all
// take. It holds each criterion's condition apart, the typed keyword and name already read
// into their full-text queries, and the records' order; every query text is rendered from it,
// and nothing reads a query text back to learn what a search was.
#include <optional>
#include <string>
#include <vector>

#include "store/broad_search.h"
#include "store/question.h"
#include "store/search_criteria.h"

namespace store {

// The keys of the search's own order of records; an initiative takes the place of its first
// record in it.
inline constexpr const char* kRecordOrderKeys = "folio, tema_general, tema_especifico";
inline std::string recordOrderBy() { return std::string(" ORDER BY ") + kRecordOrderKeys; }

// The criteria in the order their conditions join the WHERE part.
// Entendido: a criterion that a broad keyword named in words (see question.h).
enum class Criterion {
  Legislatura,
  TemaGeneral,
  TemaEspecifico,
  Instancia,
  Partido,
  Legislacion,
  Palabra,
  Nombre,
  Fechas,
  Entendido
};

// One active criterion's condition as the search writes it: `opening` when it opens the WHERE
// part, `following` when another condition came before it.
struct FilterPart {
  Criterion criterion;
  std::string opening;
  std::string following;
};

// The relevance order of a broad keyword: a WITH clause and the join that bring each record its
// rank (both empty when the keyword requires no word), and the ORDER BY that reads it.
struct Ranking {
  std::string with, join, orderBy;
};

class SearchPlan {
 public:
  // Reads the criteria: validates the dates, writes each active criterion's condition (a single
  // quote in any text doubled, so that the text is searched literally) and reads a broad keyword
  // and name once. Either date alone bounds the range on its side only. A broad search reads its
  // records from the view its conditions need; with no keyword and no name it is the exact one.
  // With a vocabulary, a broad keyword's words that name criteria become those criteria.
  explicit SearchPlan(const SearchCriteria& criteria, SearchOrder order = SearchOrder::Usual,
                      const QuestionVocabulary* vocabulary = nullptr);

  const SearchCriteria& criteria() const { return criteria_; }
  SearchOrder order() const { return order_; }

  // Whether the dates let the search run; when not, which field to correct and why.
  bool accepted() const { return invalidDate == InvalidDate::None; }
  InvalidDate invalidDate = InvalidDate::None;
  std::string dateMessage;

  const std::vector<FilterPart>& parts() const { return parts_; }
  // The table, or the broad search's view of it.
  const std::string& source() const { return source_; }
  // The WHERE part with the blank before it, or "" without criteria: every condition joined.
  std::string filter() const;
  // The same without the conditions of `left` (the entries' numbers weigh the lists apart).
  std::string filterWithout(const std::vector<Criterion>& left) const;

  // The criteria that the broad keyword named, and the words left of it.
  const UnderstoodQuestion& understood() const { return understood_; }
  // What was understood of the broad keyword, one line for the user: «Entendido: Partido PRD ·
  // Año 2007 · palabras: reelección»; empty without a broad keyword.
  std::string explanation() const;
  // What was also searched for the words typed with a slip: «También se buscó «coalicion…» por
  // «coalision»», and the words left out because the base holds nothing like them («No está en
  // la base, no se buscó: «chicos»»); empty when there are none.
  std::string correctionsText() const;
  // The broad keyword and name as read, when the search has them.
  const std::optional<BroadQuestion>& broadKeyword() const { return broadKeyword_; }
  const std::optional<BroadQuestion>& broadName() const { return broadName_; }
  // The relevance order, for a search with a broad keyword; the complete SELECT follows it when
  // the plan's order is Relevance.
  const std::optional<Ranking>& ranking() const { return ranking_; }

  // For a broad keyword of two words or more: an SQL expression, true when no initiative that
  // the other criteria keep holds all the words (the search then finds those that hold all but
  // one). Empty otherwise.
  const std::string& almostAllTest() const { return almostAllTest_; }

  // For a search by a broad keyword alone: a SELECT of the initiatives and records it finds,
  // read from the index without reading the table; empty otherwise.
  std::string keywordOnlyCount() const;

  // The complete SELECT of the search, in its order; empty when the dates stop it.
  std::string sql() const;

 private:
  SearchCriteria criteria_;
  SearchOrder order_;
  std::vector<FilterPart> parts_;
  std::string source_;
  UnderstoodQuestion understood_;
  std::optional<BroadQuestion> broadKeyword_, broadName_;
  std::optional<Ranking> ranking_;
  std::string almostAllTest_;
};

}  // namespace store
