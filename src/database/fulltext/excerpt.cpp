#include "database/fulltext/excerpt.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "database/fulltext/spanish_tokenizer.h"

namespace database::fulltext {

namespace {

constexpr int kWordsBefore = 8;
constexpr int kWordsAfter = 24;

// The words a query looks for, as stems; the last word of a phrase followed by "*" is a prefix.
// The words of a NEAR(...) group share its number (from 1); they are marked only in a text
// that holds them all, since one of them alone is not what the group looks for.
struct WantedWord {
  std::string stem;
  bool prefix = false;
  int group = 0;
};
using WantedWords = std::vector<WantedWord>;

// The words of the query's quoted phrases ("" inside one is a quote); an unclosed phrase counts
// for nothing.
WantedWords wantedWordsOf(std::string_view query, const SpanishTokenizer& tokenizer) {
  WantedWords wanted;
  std::vector<Token> tokens;
  int group = 0, groups = 0;
  // What lies between phrases opens or closes a group.
  const auto between = [&](std::string_view operators) {
    for (std::size_t at = 0; at < operators.size(); ++at) {
      if (operators.substr(at, 5) == "NEAR(") group = ++groups;
      if (operators[at] == ')') group = 0;
    }
  };
  std::size_t outside = 0;
  for (std::size_t at = query.find('"'); at != std::string_view::npos; at = query.find('"', at)) {
    between(query.substr(outside, at - outside));
    std::string phrase;
    bool closed = false;
    for (++at; at < query.size() && !closed; ++at) {
      if (query[at] != '"')
        phrase += query[at];
      else if (at + 1 < query.size() && query[at + 1] == '"')
        phrase += query[++at];
      else
        closed = true;
    }
    if (!closed) break;
    outside = at;
    tokenizer.tokenize(phrase, tokens);
    for (Token& token : tokens) wanted.push_back({std::move(token.stem), false, group});
    const std::size_t next = query.find_first_not_of(" \t\r\n", at);
    if (!tokens.empty() && next != std::string_view::npos && query[next] == '*')
      wanted.back().prefix = true;
  }
  return wanted;
}

bool matches(const WantedWord& word, std::string_view stem) {
  return word.prefix ? stem.substr(0, word.stem.size()) == word.stem : stem == word.stem;
}

// The wanted words that a text's words can show: the words of a group only when the text holds
// every word of that group.
WantedWords shownIn(const WantedWords& wanted, const std::vector<Token>& words) {
  const auto held = [&](const WantedWord& word) {
    return std::any_of(words.begin(), words.end(),
                       [&](const Token& token) { return matches(word, token.stem); });
  };
  WantedWords shown;
  for (const WantedWord& word : wanted) {
    const bool wholeGroup =
        word.group == 0 || std::all_of(wanted.begin(), wanted.end(), [&](const WantedWord& other) {
          return other.group != word.group || held(other);
        });
    if (wholeGroup) shown.push_back(word);
  }
  return shown;
}

bool isWanted(const WantedWords& wanted, std::string_view stem) {
  return std::any_of(wanted.begin(), wanted.end(),
                     [&](const WantedWord& word) { return matches(word, stem); });
}

// The words of the query, read once per statement: SQLite keeps them with the query argument.
const WantedWords& wantedWords(sqlite3_context* context, sqlite3_value* query,
                               const SpanishTokenizer& tokenizer, WantedWords& unkept) {
  if (auto* kept = static_cast<const WantedWords*>(sqlite3_get_auxdata(context, 1))) return *kept;
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(query));
  auto* read = new WantedWords(wantedWordsOf(text ? text : "", tokenizer));
  // SQLite may drop them at once (a query text that is not constant): they are then read again.
  sqlite3_set_auxdata(context, 1, read, [](void* data) { delete static_cast<WantedWords*>(data); });
  if (auto* kept = static_cast<const WantedWords*>(sqlite3_get_auxdata(context, 1))) return *kept;
  unkept = wantedWordsOf(text ? text : "", tokenizer);
  return unkept;
}

void excerptFunction(sqlite3_context* context, int count, sqlite3_value** arguments) {
  const auto& tokenizer = *static_cast<const SpanishTokenizer*>(sqlite3_user_data(context));
  const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
  const std::string_view text(data ? data : "",
                              static_cast<std::size_t>(sqlite3_value_bytes(arguments[0])));
  WantedWords unkept;
  const WantedWords& asked = wantedWords(context, arguments[1], tokenizer, unkept);
  std::vector<Token> words;
  tokenizer.tokenize(text, words);
  const WantedWords wanted = shownIn(asked, words);
  // A third argument of 0 asks for the whole text, every word looked for marked.
  const bool whole = count == 3 && sqlite3_value_int(arguments[2]) == 0;
  if (whole && words.empty()) {
    sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return;
  }
  std::size_t first = 0;
  while (!whole && first < words.size() && !isWanted(wanted, words[first].stem)) ++first;
  if (first == words.size()) first = 0;
  const std::size_t from = whole || first <= kWordsBefore ? 0 : first - kWordsBefore;
  const std::size_t to = whole ? words.size() : std::min(words.size(), first + kWordsAfter);
  if (from >= to) {
    sqlite3_result_text(context, "", 0, SQLITE_STATIC);
    return;
  }
  std::string excerpt = from > 0 ? "…"
                        : whole
                            ? std::string(text.substr(0, static_cast<std::size_t>(words[0].start)))
                            : "";
  std::size_t copied = static_cast<std::size_t>(words[from].start);
  for (std::size_t k = from; k < to; ++k) {
    const auto start = static_cast<std::size_t>(words[k].start),
               end = static_cast<std::size_t>(words[k].end);
    excerpt.append(text.substr(copied, start - copied));
    const bool marked = isWanted(wanted, words[k].stem);
    if (marked) excerpt += "«";
    excerpt.append(text.substr(start, end - start));
    if (marked) excerpt += "»";
    copied = end;
  }
  if (to < words.size())
    excerpt += "…";
  else if (whole)
    excerpt.append(text.substr(copied));
  sqlite3_result_text(context, excerpt.c_str(), static_cast<int>(excerpt.size()), SQLITE_TRANSIENT);
}

}  // namespace

int registerExcerptFunction(sqlite3* db, const char* name) {
  auto* tokenizer = new SpanishTokenizer(db);
  const int rc = sqlite3_create_function_v2(
      db, name, 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, tokenizer, excerptFunction, nullptr, nullptr,
      [](void* data) { delete static_cast<SpanishTokenizer*>(data); });
  if (rc != SQLITE_OK) return rc;
  // The same tokenizer serves the form with three arguments; the first form owns it.
  return sqlite3_create_function_v2(db, name, 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, tokenizer,
                                    excerptFunction, nullptr, nullptr, nullptr);
}

}  // namespace database::fulltext
