#include "store/broad_search.h"

#include <algorithm>
#include <set>
#include <vector>

#include "database/fulltext/broad_search_schema.h"
#include "database/fulltext/spanish_tokenizer.h"
#include "store/keyword_reader.h"
#include "store/search_count.h"
#include "store/search_plan.h"
#include "store/spelling.h"
#include "store/store.h"

namespace store {

namespace fulltext = database::fulltext;

namespace {

// One term of the query: the texts it accepts (several for a synonym group).
struct QueryTerm {
  std::vector<std::string> texts;
  bool prefix = false;
  bool excluded = false;
  bool saysNothing = false;  // a stopword typed as a plain word
  bool unknown = false;      // a plain word of which the index holds nothing near
  bool fromGroup = false;    // the texts are a synonym group's members
  // Stems of the index that a word typed with a slip may have meant. The query's words are
  // stemmed again, so each is looked for as the start of a word: its own stem's stem is a start
  // of it.
  std::vector<std::string> corrections;
};

// Words that say nothing in a question here: Spanish function words, and the words that
// describe every initiative («iniciativa», «reforma», «propuesta», the title's «adiciona
// diversas disposiciones»). Compared by their stems; none shares its stem with a word that
// names a subject of the data.
constexpr const char* kStopwords[] = {
    "a",          "al",        "algo",     "algunas",      "algunos",
    "ante",       "antes",     "aquel",    "aquella",      "aquellas",
    "aquellos",   "como",      "con",      "contra",       "cual",
    "cuales",     "cuando",    "cuya",     "cuyo",         "de",
    "del",        "desde",     "donde",    "durante",      "e",
    "el",         "ella",      "ellas",    "ellos",        "en",
    "entre",      "esa",       "esas",     "ese",          "eso",
    "esos",       "esta",      "estas",    "este",         "esto",
    "estos",      "hacia",     "hasta",    "la",           "las",
    "le",         "les",       "lo",       "los",          "mas",
    "más",        "mediante",  "muy",      "ni",           "no",
    "nos",        "o",         "otra",     "otras",        "otro",
    "otros",      "para",      "pero",     "por",          "porque",
    "que",        "qué",       "quien",    "quienes",      "se",
    "segun",      "según",     "si",       "sí",           "sin",
    "sobre",      "su",        "sus",      "también",      "tambien",
    "toda",       "todas",     "todo",     "todos",        "tras",
    "u",          "un",        "una",      "unas",         "uno",
    "unos",       "y",         "ya",       "iniciativa",   "iniciativas",
    "reforma",    "reformas",  "reformar", "reforman",     "propuesta",
    "propuestas", "propone",   "proponen", "proponer",     "adiciona",
    "adicionan",  "adicionar", "diversas", "disposiciones"};

const std::set<std::string>& stopwordStems() {
  static const std::set<std::string> stems = [] {
    std::set<std::string> all;
    for (const char* word : kStopwords)
      for (std::string& stem : fulltext::spanishStems(word)) all.insert(std::move(stem));
    return all;
  }();
  return stems;
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// A member of a synonym group as the query looks for it: its words that say something close
// together, in any order, with room for the articles and prepositions that the texts add or
// leave out («acceso a radio y televisión» finds «acceso a la radio y la televisión»).
std::string memberExpression(std::string_view member) {
  std::vector<std::string> words;
  std::size_t functionWords = 0;
  for (const KeywordTerm& word : readKeywords(member)) {
    const std::vector<std::string> stems = fulltext::spanishStems(word.text);
    if (stems.empty()) continue;
    if (stems.size() == 1 && stopwordStems().contains(stems.front()))
      ++functionWords;
    else
      words.push_back(quoted(word.text));
  }
  if (words.size() < 2) return quoted(member);
  std::string near = "NEAR(";
  for (const std::string& word : words) near += word + " ";
  return near + ", " + std::to_string(functionWords + words.size() + 1) + ")";
}

std::string termExpression(const QueryTerm& term) {
  if (term.texts.size() == 1 && term.corrections.empty())
    return quoted(term.texts.front()) + (term.prefix ? " *" : "");
  std::string alternatives;
  const auto add = [&](const std::string& alternative) {
    alternatives += (alternatives.empty() ? "" : " OR ") + alternative;
  };
  for (const std::string& text : term.texts)
    add(term.fromGroup ? memberExpression(text) : quoted(text) + (term.prefix ? " *" : ""));
  for (const std::string& stem : term.corrections) add(quoted(stem) + " *");
  return "(" + alternatives + ")";
}

std::vector<std::string> concatenated(const std::vector<std::vector<std::string>>& stems,
                                      std::size_t from, std::size_t to) {
  std::vector<std::string> all;
  for (std::size_t k = from; k < to; ++k) all.insert(all.end(), stems[k].begin(), stems[k].end());
  return all;
}

// The terms as the query looks for them: words without letters or digits dropped, and runs of
// plain words (or a phrase, or an excluded word) that spell a member of a synonym group
// replaced by the whole group, the longest run first.
std::vector<QueryTerm> queryTerms(std::string_view typed, const Synonyms& synonyms,
                                  const std::vector<std::string>* indexStems,
                                  std::vector<FullTextQuery::Correction>& corrections,
                                  std::vector<std::string>& omitted) {
  std::vector<KeywordTerm> read = readKeywords(typed);
  std::vector<std::vector<std::string>> stems;
  for (const KeywordTerm& term : read) stems.push_back(fulltext::spanishStems(term.text));
  const auto plain = [&](std::size_t k) {
    return !read[k].phrase && !read[k].prefix && !read[k].excluded;
  };
  std::vector<QueryTerm> terms;
  for (std::size_t k = 0; k < read.size();) {
    if (stems[k].empty()) {
      ++k;
      continue;
    }
    std::size_t run = 1;
    const std::vector<std::string>* group = nullptr;
    if (!read[k].prefix) {
      std::size_t longest = 1;
      if (plain(k))
        while (k + longest < read.size() && plain(k + longest) &&
               longest < synonyms.longestMember())
          ++longest;
      for (std::size_t length = longest; length >= 1 && !group; --length)
        if ((group = synonyms.groupOf(concatenated(stems, k, k + length)))) run = length;
    }
    QueryTerm term;
    term.prefix = read[k].prefix;
    term.excluded = read[k].excluded;
    if (group) {
      term.texts = *group;
      term.fromGroup = true;
    } else {
      term.texts = {read[k].text};
      term.saysNothing =
          plain(k) && stems[k].size() == 1 && stopwordStems().contains(stems[k].front());
      if (indexStems && plain(k) && stems[k].size() == 1 && !term.saysNothing) {
        std::vector<std::string> near = correctionsOf(read[k].text, stems[k].front(), *indexStems);
        if (!near.empty()) {
          term.corrections = near;
          corrections.push_back({read[k].text, std::move(near)});
        } else {
          term.unknown =
              !std::binary_search(indexStems->begin(), indexStems->end(), stems[k].front());
        }
      }
    }
    terms.push_back(std::move(term));
    k += run;
  }
  // A question of stopwords only is searched as typed.
  const bool saysSomething = std::any_of(terms.begin(), terms.end(), [](const QueryTerm& term) {
    return !term.excluded && !term.saysNothing;
  });
  if (saysSomething) std::erase_if(terms, [](const QueryTerm& term) { return term.saysNothing; });
  const bool somethingKnown = std::any_of(terms.begin(), terms.end(), [](const QueryTerm& term) {
    return !term.excluded && !term.unknown;
  });
  if (somethingKnown)
    std::erase_if(terms, [&](const QueryTerm& term) {
      if (term.unknown) omitted.push_back(term.texts.front());
      return term.unknown;
    });
  return terms;
}

std::string sqlText(std::string_view text) { return "'" + sqlLiteralText(text) + "'"; }

std::string joined(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
  return text;
}

// The row numbers of the initiatives' documents that a full-text query finds.
std::string groupsMatching(const std::string& query) {
  return std::string("SELECT rowid FROM ") + fulltext::kGroupTextTable + " WHERE " +
         fulltext::kGroupTextTable + " MATCH " + query;
}

// The initiatives whose documents a full-text query (an SQL expression) finds, or does not find.
std::string initiativesMatching(const std::string& query, bool found = true) {
  return std::string("SELECT ") + fulltext::kInitiativeColumn + " FROM " + fulltext::kGroupsTable +
         " WHERE " + fulltext::kGroupColumn + (found ? " IN (" : " NOT IN (") +
         groupsMatching(query) + ")";
}

// The query of the initiatives holding all the wanted terms but one (any one), and no excluded
// one, as an FTS5 expression; FullTextQuery::expression() is the one of all of them.
std::string allButOneQuery(const FullTextQuery& query) {
  std::string wanted;
  for (std::size_t left = 0; left < query.wantedTerms.size(); ++left) {
    std::vector<std::string> others = query.wantedTerms;
    others.erase(others.begin() + static_cast<std::ptrdiff_t>(left));
    wanted += (wanted.empty() ? "(" : " OR (") + joined(others, " AND ") + ")";
  }
  if (query.excluded.empty()) return wanted;
  return "(" + wanted + ") NOT (" + query.excluded + ")";
}

// The records of the initiatives that a full-text query finds (an SQL expression; none wanted:
// of those it does not find), read from the index without reading the table.
std::string recordsOfInitiatives(const std::string& query, bool found = true) {
  return std::string(fulltext::kRowColumn) + " IN (SELECT " + fulltext::kRecordColumn + " FROM " +
         fulltext::kInitiativesTable + " WHERE " + fulltext::kInitiativeColumn + " IN (" +
         initiativesMatching(query, found) + "))";
}

// The test of the exact search for a keyword: each column tested with like, joined by OR.
std::string exactKeywordTests(std::string_view keyword) {
  const std::string x = sqlLiteralText(keyword);
  std::string tests;
  for (const char* column : fulltext::kKeywordColumns)
    tests += (tests.empty() ? "" : " OR ") + std::string(column) + " like '%" + x + "%'";
  return tests;
}

// The rows of a full-text table that a query finds, or that it does not find when it only
// excludes.
std::string fullTextTest(const char* table, const FullTextQuery& query) {
  const std::string rows =
      std::string("(SELECT rowid FROM ") + table + " WHERE " + table + " MATCH ";
  if (!query.wanted.empty())
    return std::string(fulltext::kRowColumn) + " IN " + rows + sqlText(query.expression()) + ")";
  return std::string(fulltext::kRowColumn) + " NOT IN " + rows + sqlText(query.excluded) + ")";
}

}  // namespace

std::string FullTextQuery::expression() const {
  if (wanted.empty() || excluded.empty()) return wanted;
  return "(" + wanted + ") NOT (" + excluded + ")";
}

std::string FullTextQuery::anyWanted() const { return joined(wantedTerms, " OR "); }

FullTextQuery fullTextQuery(std::string_view typed, const Synonyms& synonyms,
                            const std::vector<std::string>* indexStems) {
  FullTextQuery query;
  for (const QueryTerm& term :
       queryTerms(typed, synonyms, indexStems, query.corrections, query.omitted))
    (term.excluded ? query.excludedTerms : query.wantedTerms).push_back(termExpression(term));
  query.wanted = joined(query.wantedTerms, " AND ");
  query.excluded = joined(query.excludedTerms, " OR ");
  return query;
}

BroadQuestion readBroadQuestion(std::string_view typed, const Synonyms& synonyms,
                                const std::vector<std::string>* indexStems) {
  return {std::string(typed), fullTextQuery(typed, synonyms, indexStems)};
}

const char* broadSearchSource() { return fulltext::kRecordsView; }

namespace {

// What a question's initiatives are matched with: the terms it wants, or all but one of them
// while `noneHoldAll` holds; for a question that only excludes, the terms it excludes.
std::string heldMatch(const FullTextQuery& query, const std::string& noneHoldAll) {
  if (query.wanted.empty()) return sqlText(query.excluded);
  std::string held = sqlText(query.expression());
  if (!noneHoldAll.empty() && query.wantedTerms.size() >= 2)
    held = "CASE WHEN " + noneHoldAll + " THEN " + sqlText(allButOneQuery(query)) + " ELSE " +
           held + " END";
  return held;
}

}  // namespace

std::string broadKeywordCondition(const BroadQuestion& keyword, const std::string& noneHoldAll) {
  const FullTextQuery& query = keyword.query;
  if (query.empty()) return "(" + exactKeywordTests(keyword.typed) + ")";
  return "(" + recordsOfInitiatives(heldMatch(query, noneHoldAll), !query.wanted.empty()) + ")";
}

std::string noInitiativeHoldsAll(const BroadQuestion& keyword, const std::string& source,
                                 const std::string& filter) {
  // Walks the initiatives that hold all the words until one has a record the filter keeps.
  return std::string("NOT EXISTS (SELECT 1 FROM ") + fulltext::kGroupTextTable + " JOIN " +
         fulltext::kGroupsTable + " ON " + fulltext::kGroupColumn + " = " +
         fulltext::kGroupTextTable + ".rowid JOIN " + fulltext::kInitiativesTable + " USING (" +
         fulltext::kInitiativeColumn + ") JOIN " + source + " ON " + fulltext::kRowColumn + " = " +
         fulltext::kRecordColumn + (filter.empty() ? " WHERE " : filter + " AND ") +
         fulltext::kGroupTextTable + " MATCH " + sqlText(keyword.query.expression()) + ")";
}

std::string broadKeywordCount(const BroadQuestion& keyword, const std::string& noneHoldAll,
                              const std::string& recordTest) {
  const FullTextQuery& query = keyword.query;
  if (query.empty()) return {};
  if (!recordTest.empty())
    return std::string("SELECT count(DISTINCT ") + fulltext::kInitiativeColumn +
           "), count(*) FROM " + fulltext::kInitiativesTable + " WHERE " +
           fulltext::kInitiativeColumn + " IN (" +
           initiativesMatching(heldMatch(query, noneHoldAll), !query.wanted.empty()) + ") AND (" +
           recordTest + ")";
  return std::string("SELECT count(*), ifnull(sum(") + fulltext::kGroupRecordsColumn +
         "), 0) FROM " + fulltext::kGroupsTable + " WHERE " + fulltext::kGroupColumn +
         (query.wanted.empty() ? " NOT IN (" : " IN (") +
         groupsMatching(heldMatch(query, noneHoldAll)) + ")";
}

std::string broadNameCondition(const BroadQuestion& name) {
  const std::string exact =
      std::string(fulltext::kNameColumn) + " like '%" + sqlLiteralText(name.typed) + "%'";
  if (name.query.empty()) return "(" + exact + ")";
  return "(" + fullTextTest(fulltext::kNameTable, name.query) + " OR " + exact + ")";
}

std::string topicsHoldAll(const FullTextQuery& query) {
  return std::string("{") + fulltext::kKeywordColumns[1] + " " + fulltext::kKeywordColumns[2] +
         "} : (" + query.wanted + ")";
}

std::string relevanceWith(const BroadQuestion& keyword) {
  if (keyword.query.wanted.empty()) return {};
  const std::string anyWanted = sqlText(keyword.query.anyWanted());
  // One row per record of the initiatives that hold any wanted word: whether the record holds
  // one in its keyword columns, and its rank there; whether its topics hold all of them; the
  // rank of its initiative's whole document. Grouped, so that the records are joined through an
  // index: a bare full-text result is taken for a few rows and scanned once per record.
  return std::string(
             "WITH amplia_relevancia AS MATERIALIZED (SELECT amplia_id, "
             "max(amplia_tiene) AS amplia_tiene, max(amplia_tema) AS amplia_tema, "
             "min(amplia_rango) AS amplia_rango, min(amplia_rango_iniciativa) AS "
             "amplia_rango_iniciativa FROM (SELECT ") +
         fulltext::kRecordColumn +
         " AS amplia_id, 0 AS amplia_tiene, 0 AS amplia_tema, NULL AS amplia_rango, bm25(" +
         fulltext::kGroupTextTable + ", 1.0, 2.0, 2.0, 4.0, 0.5) AS amplia_rango_iniciativa FROM " +
         fulltext::kGroupTextTable + " JOIN " + fulltext::kGroupsTable + " ON " +
         fulltext::kGroupColumn + " = " + fulltext::kGroupTextTable + ".rowid JOIN " +
         fulltext::kInitiativesTable + " USING (" + fulltext::kInitiativeColumn + ") WHERE " +
         fulltext::kGroupTextTable + " MATCH " + anyWanted +
         " UNION ALL SELECT rowid, 1, 0, bm25(" + fulltext::kKeywordTable +
         ", 1.0, 2.0, 2.0, 4.0), NULL FROM " + fulltext::kKeywordTable + " WHERE " +
         fulltext::kKeywordTable + " MATCH " + anyWanted +
         " UNION ALL SELECT rowid, 0, 1, NULL, NULL FROM " + fulltext::kKeywordTable + " WHERE " +
         fulltext::kKeywordTable + " MATCH " + sqlText(topicsHoldAll(keyword.query)) +
         ") GROUP BY amplia_id) ";
}

std::string relevanceJoin(const BroadQuestion& keyword) {
  if (keyword.query.wanted.empty()) return {};
  return std::string(" LEFT JOIN amplia_relevancia ON amplia_id = ") + fulltext::kRowColumn;
}

std::string relevanceOrderBy(const BroadQuestion& keyword) {
  // The records of an initiative together, the initiatives in rank order: one with a record
  // holding the text exactly as typed first (a record with an empty keyword column tests Null,
  // counted as not holding it); then the more of its records (its topics) hold the words in
  // their titles, topics or synopses, and the more of its topics hold all of them, the better
  // (an initiative about the question, not one that touches it among many topics); then its
  // best record's rank; then the rank of all that is written about it, its other fields included.
  const std::string ranked = keyword.query.wanted.empty()
                                 ? ""
                                 : "avg(amplia_tiene + amplia_tema) OVER iniciativa DESC, "
                                   "min(amplia_rango) OVER iniciativa NULLS LAST, "
                                   "min(amplia_rango_iniciativa) OVER iniciativa NULLS LAST, ";
  return std::string(" WINDOW iniciativa AS (PARTITION BY ") + kInitiativeKey +
         ") ORDER BY max(ifnull(" + exactKeywordTests(keyword.typed) +
         ", 0)) OVER iniciativa DESC, " + ranked + "min(folio) OVER iniciativa, " + kInitiativeKey +
         ", " + kRecordOrderKeys;
}

std::string excerptExpression(std::string_view column, const BroadQuestion& keyword) {
  return std::string(fulltext::kExcerptFunction) + "(" + std::string(column) + ", " +
         sqlText(keyword.query.wanted.empty() ? "\"\"" : keyword.query.wanted) + ")";
}

std::string markedTextExpression(std::string_view column, const BroadQuestion& keyword) {
  return std::string(fulltext::kExcerptFunction) + "(" + std::string(column) + ", " +
         sqlText(keyword.query.wanted.empty() ? "\"\"" : keyword.query.wanted) + ", 0)";
}

bool prepareBroadSearch(const std::string& dbPath, database::QueryWatch* watch) {
  StoreOperation operation(dbPath, watch);
  return operation.connection().makeFullTextIndex();
}

}  // namespace store
