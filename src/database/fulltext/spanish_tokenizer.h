#pragma once
// The words of the broad search: SQLite's unicode61 tokenizer finds them and removes case and
// accents (ñ becomes n), then the Spanish Snowball stemmer reduces each to its stem, so that
// «Constitución», «constitucion» and «constitucionales» meet, and so do singular and plural.
// The accents go before the stemming: the stemmer only knows the accented endings («-ción»),
// and a word typed without them must reach the same stem as the accented one.
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace database::fulltext {

// The tokenizer's name in a full-text table's declaration.
inline constexpr const char* kTokenizerName = "espanol";

// In a document, texts joined by kTextSeparator are read apart: kSeparatorTokens tokens that
// no word makes stand between them, more than any phrase or group of close words in a query.
inline constexpr char kTextSeparator = '\x1e';
inline constexpr int kSeparatorTokens = 16;

// Registers the tokenizer on a connection; returns an SQLite result code.
int registerSpanishTokenizer(sqlite3* db);

struct Token {
  std::string stem;
  int start = 0;  // byte offsets of the word in the text
  int end = 0;
};

// One tokenizer made on a connection where it is registered.
class SpanishTokenizer {
 public:
  explicit SpanishTokenizer(sqlite3* db);
  ~SpanishTokenizer();
  SpanishTokenizer(const SpanishTokenizer&) = delete;
  SpanishTokenizer& operator=(const SpanishTokenizer&) = delete;

  bool ready() const { return instance_ != nullptr; }
  // The words of a text, in order (empty when the tokenizer could not be made).
  void tokenize(std::string_view text, std::vector<Token>& out) const;

 private:
  struct Api;
  Api* api_ = nullptr;
  void* instance_ = nullptr;
};

// The stems of a text's words, by the same tokenizer, on a private connection of the calling
// thread: for reading the user's query without a database at hand.
std::vector<std::string> spanishStems(std::string_view text);

}  // namespace database::fulltext
