#pragma once
// The broad search: the keyword and name criteria that forgive accents, ñ, case, plurals and
// word order, as SQL parts that every query over a store connection can use (see
// database/fulltext/broad_search_schema.h for the names they rely on). It looks for words, not
// parts of them: «lecci» is found by the exact search only.
#include <string>
#include <string_view>
#include <vector>

#include "database/query_watch.h"
#include "store/synonyms.h"

namespace store {

// The full-text query of what the user typed (see readKeywords), each member of a synonym
// group standing for the whole group. Words that say nothing here (Spanish stopwords, and words
// such as «iniciativa» or «reforma» that describe every record) are left out unless quoted, or
// unless the question has nothing else.
struct FullTextQuery {
  std::vector<std::string> wantedTerms;    // each term to be found, as a full-text query
  std::vector<std::string> excludedTerms;  // each term that excludes
  std::string wanted;                      // the wanted terms joined by AND; empty: none
  std::string excluded;                    // the excluded terms joined by OR; empty: none
  bool empty() const { return wanted.empty() && excluded.empty(); }
  // What one record must satisfy, as one query: empty when no term is required.
  std::string expression() const;
  // The records that hold any wanted term, which the relevance order ranks.
  std::string anyWanted() const;
  // The words typed with a slip and the stems of the index also looked for in their place.
  struct Correction {
    std::string typed;
    std::vector<std::string> stems;
    friend bool operator==(const Correction&, const Correction&) = default;
  };
  std::vector<Correction> corrections;
  // Words left out because the index holds nothing like them, when the question has others.
  std::vector<std::string> omitted;
};
// With the stems of the index (sorted), a word the index does not hold is also looked for as
// the stems it may have meant (see spelling.h); one that means none of them is left out (it
// could only make the question find nothing) unless the question has nothing else.
FullTextQuery fullTextQuery(std::string_view typed,
                            const Synonyms& synonyms = Synonyms::ofProgram(),
                            const std::vector<std::string>* indexStems = nullptr);

// A keyword or name as the broad search reads it, once per search.
struct BroadQuestion {
  std::string typed;    // as the user typed it
  FullTextQuery query;  // its terms
};
BroadQuestion readBroadQuestion(std::string_view typed,
                                const Synonyms& synonyms = Synonyms::ofProgram(),
                                const std::vector<std::string>* indexStems = nullptr);

// The records' source of a broad query, which these conditions need: "iniciativas_amplia".
const char* broadSearchSource();

// The keyword criterion, in parentheses: the records of every initiative that holds each wanted
// word somewhere in what is written about it (any of its records, any column) and none of the
// excluded ones. With `noneHoldAll` (see noInitiativeHoldsAll), a question of two words or more
// that no initiative answers whole is answered by the initiatives that hold all its words but one.
// A question without words to look up (only signs) is looked for as the exact search does.
std::string broadKeywordCondition(const BroadQuestion& keyword,
                                  const std::string& noneHoldAll = {});
// An SQL expression, true when no initiative with a record among those of `source` that `filter`
// keeps holds all the wanted words.
std::string noInitiativeHoldsAll(const BroadQuestion& keyword, const std::string& source,
                                 const std::string& filter);
// A SELECT of two numbers, the initiatives and the records that the keyword criterion alone
// finds, read from the index only; empty for a question without words to look up. With
// `recordTest`, a condition on the columns the index keeps of each record (its year and status),
// only the records that pass it count.
std::string broadKeywordCount(const BroadQuestion& keyword, const std::string& noneHoldAll = {},
                              const std::string& recordTest = {});
// The name criterion, in parentheses, over the name of who presented the initiative.
std::string broadNameCondition(const BroadQuestion& name);

// The records whose general or specific topic holds every wanted word, as one query of the
// records' index: the topics an initiative is about, where its title and synopsis repeat on
// each of its records.
std::string topicsHoldAll(const FullTextQuery& query);

// Ordering by relevance for a keyword. The query then reads
//   relevanceWith(k) + "SELECT iniciativas_amplia.* FROM iniciativas_amplia" + relevanceJoin(k)
//   + " WHERE ..." + relevanceOrderBy(k)
// Records holding the text exactly as typed (accents and phrase) come first, then by bm25 (the
// title weighs most, the synopsis least), then in the usual order. With no required word
// there is no rank: relevanceWith and relevanceJoin are empty.
std::string relevanceWith(const BroadQuestion& keyword);
std::string relevanceJoin(const BroadQuestion& keyword);
std::string relevanceOrderBy(const BroadQuestion& keyword);

// An SQL expression giving the part of `column` (a keyword column) around the first word the
// keyword looks for, those words between «».
std::string excerptExpression(std::string_view column, const BroadQuestion& keyword);
// The whole text of `column`, every word the keyword looks for between «».
std::string markedTextExpression(std::string_view column, const BroadQuestion& keyword);

// Prepares the broad search of a database: writes its full-text index into the user's cache
// unless it is there, so that broad searches find it ready. Otherwise the first broad search
// writes it, or, where the cache cannot keep it, a private one for its own connection. Returns
// whether the index is kept. Throws database::DatabaseError (QueryCancelled when `watch` stops
// it).
bool prepareBroadSearch(const std::string& dbPath, database::QueryWatch* watch = nullptr);

}  // namespace store
