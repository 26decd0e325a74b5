#include "store/question.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "database/fulltext/broad_search_schema.h"
#include "database/fulltext/spanish_tokenizer.h"
#include "store/broad_search.h"
#include "store/choice_lists.h"
#include "store/keyword_reader.h"
#include "store/store.h"
#include "text/folding.h"
#include "text/text.h"

namespace store {

namespace {

using Kind = UnderstoodCriterion::Kind;

// A long entry (a law, a status, a body) may be typed without its last words: a start of it of
// this many words or more names it when no other entry of its list starts so.
constexpr std::size_t kShortestStart = 4;

// The earliest and latest years a question may name.
constexpr int kFirstYear = 1900, kLastYear = 2099;

std::optional<int> yearOf(std::string_view word) {
  if (word.size() != 4 || !std::all_of(word.begin(), word.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
      }))
    return std::nullopt;
  const int year = std::stoi(std::string(word));
  return year >= kFirstYear && year <= kLastYear ? std::optional<int>(year) : std::nullopt;
}

// «2007» or «2005-2007».
std::optional<std::pair<int, int>> yearsOf(std::string_view word) {
  if (const auto year = yearOf(word)) return std::pair{*year, *year};
  const auto dash = word.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto first = yearOf(word.substr(0, dash)), last = yearOf(word.substr(dash + 1));
  if (!first || !last || *first > *last) return std::nullopt;
  return std::pair{*first, *last};
}

bool isUpperCase(std::string_view word) {
  return std::any_of(word.begin(), word.end(),
                     [](char c) { return std::isupper(static_cast<unsigned char>(c)); }) &&
         std::none_of(word.begin(), word.end(),
                      [](char c) { return std::islower(static_cast<unsigned char>(c)); });
}

struct Entry {
  Kind kind;
  std::string value;               // as the list holds it
  std::vector<std::string> words;  // folded
};

// A run of the question's plain words that names an entry.
struct Match {
  const Entry* entry = nullptr;
  std::size_t words = 0;  // the question's terms it takes
};

class Reader {
 public:
  Reader(const QuestionVocabulary& vocabulary) : vocabulary_(vocabulary) {
    add(Kind::Legislatura, vocabulary.legislaturas);
    add(Kind::Partido, vocabulary.partidos);
    add(Kind::Instancia, vocabulary.instancias);
    add(Kind::Legislacion, vocabulary.legislaciones);
    add(Kind::Estado, vocabulary.estados);
  }

  // The longest entry that the plain terms from `first` name.
  Match longestAt(const std::vector<KeywordTerm>& terms, std::size_t first) const {
    std::vector<std::string> words;
    std::vector<std::size_t> termOfWord;
    for (std::size_t k = first; k < terms.size() && plain(terms[k]); ++k)
      for (std::string& word : text::foldedWords(terms[k].text)) {
        words.push_back(std::move(word));
        termOfWord.push_back(k);
      }
    Match best;
    for (const Entry& entry : entries_) {
      const std::size_t length = matchedWords(entry, words);
      if (length == 0) continue;
      // A match must end at a term's end, so that no term is cut in two.
      if (length < words.size() && termOfWord[length] == termOfWord[length - 1]) continue;
      const std::size_t taken = termOfWord[length - 1] - first + 1;
      if (!best.entry || taken > best.words) best = {&entry, taken};
    }
    if (best.entry && best.words == 1 && !takesOneWord(*best.entry, terms[first].text)) return {};
    return best;
  }

  // The statuses a status word names: «aprobadas» the approved, «desechada» the rejected… The
  // word is the first of the status, in any gender and number.
  std::vector<std::string> statusesOfWord(std::string_view typed) const {
    const std::vector<std::string> words = text::foldedWords(typed);
    if (words.size() != 1) return {};
    const std::string& word = words.front();
    const auto names = [&](std::string first) {
      if (word == first || word == first + "s") return true;
      if (first.empty() || first.back() != 'a') return false;
      first.back() = 'o';
      return word == first || word == first + "s";
    };
    std::vector<std::string> statuses;
    for (const std::string& status : vocabulary_.estados) {
      const std::vector<std::string> statusWords = text::foldedWords(status);
      if (statusWords.empty()) continue;
      // A law published in the official gazette was approved first.
      const bool approved = names("aprobada") && statusWords.front() == "publicada";
      if (names(statusWords.front()) || approved) statuses.push_back(status);
    }
    return statuses;
  }

  static bool plain(const KeywordTerm& term) {
    return !term.phrase && !term.prefix && !term.excluded;
  }

 private:
  void add(Kind kind, const std::vector<std::string>& values) {
    for (const std::string& value : values) {
      std::vector<std::string> words = text::foldedWords(value);
      if (!words.empty()) entries_.push_back({kind, text::trimBlanks(value), std::move(words)});
    }
  }

  // How many of `words` name the entry: all of its words, or a start long enough to name it
  // alone in its list; 0 when they do not.
  std::size_t matchedWords(const Entry& entry, const std::vector<std::string>& words) const {
    std::size_t same = 0;
    while (same < words.size() && same < entry.words.size() && words[same] == entry.words[same])
      ++same;
    if (same == entry.words.size()) return same;
    if (same < kShortestStart) return 0;
    for (const Entry& other : entries_)
      if (&other != &entry && other.kind == entry.kind && other.words.size() >= same &&
          std::equal(entry.words.begin(), entry.words.begin() + static_cast<long>(same),
                     other.words.begin()))
        return 0;
    return same;
  }

  // A one-word entry is read as a criterion when it cannot be a common word of the texts, or
  // when it is written as the list writes it (or in capitals, for an acronym).
  bool takesOneWord(const Entry& entry, std::string_view typed) const {
    const bool common = std::find(vocabulary_.commonWords.begin(), vocabulary_.commonWords.end(),
                                  entry.words.front()) != vocabulary_.commonWords.end();
    if (!common) return true;
    return typed == entry.value || (isUpperCase(typed) && isUpperCase(entry.value));
  }

  const QuestionVocabulary& vocabulary_;
  std::vector<Entry> entries_;
};

// A term as the keyword reader would read it again.
std::string asTyped(const KeywordTerm& term) {
  std::string text = term.phrase ? "\"" + term.text + "\"" : term.text;
  return (term.excluded ? "-" : "") + text + (term.prefix ? "*" : "");
}

void addValue(std::vector<UnderstoodCriterion>& criteria, Kind kind,
              std::vector<std::string> values, std::string typed) {
  for (UnderstoodCriterion& criterion : criteria) {
    if (criterion.kind != kind || kind == Kind::Anios) continue;
    for (std::string& value : values)
      if (std::find(criterion.values.begin(), criterion.values.end(), value) ==
          criterion.values.end())
        criterion.values.push_back(std::move(value));
    criterion.typed += " " + typed;
    return;
  }
  criteria.push_back({kind, std::move(values), std::move(typed)});
}

}  // namespace

std::string UnderstoodCriterion::label() const {
  static const char* const kNames[] = {"Legislatura", "Partido", "Presentada por",
                                       "Legislación", "Estado",  "Año"};
  if (kind == Kind::Anios)
    return values.front() == values.back() ? "Año " + values.front()
                                           : "Años " + values.front() + " a " + values.back();
  std::string label = kNames[static_cast<int>(kind)] + std::string(" ");
  for (std::size_t v = 0; v < values.size(); ++v) label += (v ? " o " : "") + values[v];
  return label;
}

UnderstoodQuestion understandQuestion(std::string_view typed,
                                      const QuestionVocabulary& vocabulary) {
  const std::vector<KeywordTerm> terms = readKeywords(typed);
  const Reader reader(vocabulary);
  UnderstoodQuestion understood;
  bool yearsTaken = false;
  for (std::size_t k = 0; k < terms.size();) {
    const KeywordTerm& term = terms[k];
    if (Reader::plain(term)) {
      if (const auto years = yearsOf(term.text); years && !yearsTaken) {
        understood.criteria.push_back(
            {Kind::Anios,
             {std::to_string(years->first), std::to_string(years->second)},
             term.text});
        yearsTaken = true;
        ++k;
        continue;
      }
      if (const Match match = reader.longestAt(terms, k); match.entry) {
        std::string named;
        for (std::size_t m = k; m < k + match.words; ++m)
          named += (named.empty() ? "" : " ") + terms[m].text;
        addValue(understood.criteria, match.entry->kind, {match.entry->value}, named);
        k += match.words;
        continue;
      }
      if (std::vector<std::string> statuses = reader.statusesOfWord(term.text); !statuses.empty()) {
        addValue(understood.criteria, Kind::Estado, std::move(statuses), term.text);
        ++k;
        continue;
      }
    }
    understood.words += (understood.words.empty() ? "" : " ") + asTyped(term);
    ++k;
  }
  return understood;
}

QuestionVocabulary readQuestionVocabulary(const std::string& dbPath, database::QueryWatch* watch) {
  const CriteriaLists lists = fillCriteriaLists(dbPath, watch);
  const auto withoutSentinel = [](const std::vector<std::string>& entries) {
    return entries.empty() ? entries : std::vector<std::string>(entries.begin() + 1, entries.end());
  };
  QuestionVocabulary vocabulary{withoutSentinel(lists.legislaturas),
                                withoutSentinel(lists.partidos),
                                withoutSentinel(lists.instancias),
                                withoutSentinel(lists.legislaciones),
                                {},
                                {},
                                {}};
  prepareBroadSearch(dbPath, watch);
  StoreOperation operation(dbPath, watch);
  // The statuses and the index's stems, which the index keeps (the query on its table provides it).
  operation.query(std::string("SELECT count(*) FROM ") + database::fulltext::kKeywordTable +
                  " WHERE rowid = 0");
  for (database::Recordset& statuses =
           operation.query(std::string("SELECT estado FROM ") + database::fulltext::kStatusesTable);
       !statuses.eof(); statuses.moveNext())
    vocabulary.estados.push_back(statuses.field(0));
  for (database::Recordset& stems =
           operation.query(std::string("SELECT term FROM ") + database::fulltext::kVocabularyTable);
       !stems.eof(); stems.moveNext())
    vocabulary.indexStems.push_back(stems.field(0));
  // The one-word entries that the texts use as words.
  for (const auto* entries : {&vocabulary.legislaturas, &vocabulary.partidos,
                              &vocabulary.instancias, &vocabulary.legislaciones}) {
    for (const std::string& entry : *entries) {
      const std::vector<std::string> words = text::foldedWords(entry);
      if (words.size() != 1) continue;
      database::Recordset& found = operation.query(
          std::string("SELECT count(*) FROM (SELECT 1 FROM ") + database::fulltext::kKeywordTable +
          " WHERE " + database::fulltext::kKeywordTable + " MATCH '\"" +
          sqlLiteralText(words.front()) + "\"' LIMIT 1)");
      if (found.getInt64(0) > 0) vocabulary.commonWords.push_back(words.front());
    }
  }
  return vocabulary;
}

}  // namespace store
