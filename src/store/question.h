#pragma once
// What a question typed into the keyword box names besides its words: a value of the search's
// lists (a party, a legislature, a kind of presenting body, a law), a status of the
// initiatives, a year or a range of years. Read against what the database holds, so that
// «coaliciones PT» searches the coalitions that the PT presented, and «LIX» the ninth
// legislature. A quoted word or phrase is never read as a criterion, and neither is a party or
// body whose name is also a word of the texts («Alternativa», «Convergencia») unless it is
// written as the list writes it.
#include <string>
#include <string_view>
#include <vector>

#include "database/query_watch.h"

namespace store {

// What the question reader knows of a database: its lists' entries (no sentinels), its
// statuses, and which of those entries are also words of its texts.
struct QuestionVocabulary {
  std::vector<std::string> legislaturas, partidos, instancias, legislaciones, estados;
  // Entries that the texts also use as common words (folded): these need the list's spelling.
  std::vector<std::string> commonWords;
  // The stems of the broad search's index, sorted: a word typed with a slip is matched to them.
  std::vector<std::string> indexStems;
};

// Reads the vocabulary of a database: its lists (from the cache when it holds them), its
// statuses and, through the broad search's index, which one-word entries its texts use. Throws
// database::DatabaseError (QueryCancelled when `watch` stops it).
QuestionVocabulary readQuestionVocabulary(const std::string& dbPath,
                                          database::QueryWatch* watch = nullptr);

// One criterion that the question named.
struct UnderstoodCriterion {
  enum class Kind { Legislatura, Partido, Instancia, Legislacion, Estado, Anios };
  Kind kind;
  std::vector<std::string> values;  // the list's entries; for years, the first and the last
  std::string typed;                // the words that named it, as typed
  // How the window and the command line tell it: «Partido PRD», «Años 2005 a 2007».
  std::string label() const;
  friend bool operator==(const UnderstoodCriterion&, const UnderstoodCriterion&) = default;
};

struct UnderstoodQuestion {
  std::vector<UnderstoodCriterion> criteria;
  std::string words;  // the rest of the question, as typed
};

// Reads the criteria a question names; what is left stays the question's words.
UnderstoodQuestion understandQuestion(std::string_view typed, const QuestionVocabulary& vocabulary);

}  // namespace store
