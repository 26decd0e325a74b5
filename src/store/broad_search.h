#pragma once
// The broad search: the keyword and name criteria that forgive accents, ñ, case, plurals and
// word order, as SQL parts that every query over a store connection can use (see
// database/fulltext/broad_search_schema.h for the names they rely on). A broad criterion finds
// at least what the exact one finds for the same text, so that turning it on loses nothing.
#include <string>
#include <string_view>

#include "database/query_watch.h"
#include "store/synonyms.h"

namespace store {

// The full-text query of what the user typed (see readKeywords), each member of a synonym
// group standing for the whole group.
struct FullTextQuery {
  std::string wanted;    // the terms a record must hold, all of them; empty: none
  std::string excluded;  // the terms a record must not hold, any of them; empty: none
  bool empty() const { return wanted.empty() && excluded.empty(); }
  // What a record must satisfy, as one query: empty when no term is required.
  std::string expression() const;
};
FullTextQuery fullTextQuery(std::string_view typed, const Synonyms& synonyms = Synonyms::ofProgram());

// The records' source of a broad query, which these conditions need: "iniciativas_amplia".
const char* broadSearchSource();

// The keyword criterion, in parentheses: the words in the four keyword columns, or the text
// exactly as the exact search finds it.
std::string broadKeywordCondition(std::string_view keyword, const Synonyms& synonyms = Synonyms::ofProgram());
// The name criterion, in parentheses, over the name of who presented the initiative.
std::string broadNameCondition(std::string_view name, const Synonyms& synonyms = Synonyms::ofProgram());

// Ordering by relevance for a keyword. The query then reads
//   relevanceWith(k) + "SELECT iniciativas_amplia.* FROM iniciativas_amplia" + relevanceJoin(k)
//   + " WHERE ..." + relevanceOrderBy(k)
// Records holding the text exactly as typed (accents and phrase) come first, then by bm25 (the
// title weighs most, the synopsis least), then in the usual order. With no required word
// there is no rank: relevanceWith and relevanceJoin are empty.
std::string relevanceWith(std::string_view keyword, const Synonyms& synonyms = Synonyms::ofProgram());
std::string relevanceJoin(std::string_view keyword, const Synonyms& synonyms = Synonyms::ofProgram());
std::string relevanceOrderBy(std::string_view keyword, const Synonyms& synonyms = Synonyms::ofProgram());

// An SQL expression giving the part of `column` (a keyword column) around the first word the
// keyword looks for, those words between «».
std::string excerptExpression(std::string_view column, std::string_view keyword,
                              const Synonyms& synonyms = Synonyms::ofProgram());

// Prepares the broad search of a database: writes its full-text index into the user's cache
// unless it is there, so that broad searches find it ready. Otherwise the first broad search
// writes it, or, where the cache cannot keep it, a private one for its own connection. Returns
// whether the index is kept. Throws database::DatabaseError (QueryCancelled when `watch` stops
// it).
bool prepareBroadSearch(const std::string& dbPath, database::QueryWatch* watch = nullptr);

}  // namespace store
