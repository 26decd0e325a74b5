#pragma once
// Reads what a user types in the keyword or name field for the broad search: words in any
// order, all required; "a quoted phrase"; -word or -"a phrase" left out; word* as a prefix.
// Nothing typed is ever an error: an unclosed quote, a lone "-" or "*", and the operators of
// the full-text engine typed as words (AND, OR, NOT, NEAR, ":", "^") are read as plain text.
#include <string>
#include <string_view>
#include <vector>

namespace store {

struct KeywordTerm {
  std::string text;       // a word, or a phrase's words, as typed (valid UTF-8)
  bool phrase = false;    // typed between double quotes
  bool prefix = false;    // ended by "*"
  bool excluded = false;  // begun by "-"
  friend bool operator==(const KeywordTerm&, const KeywordTerm&) = default;
};

// No query needs more; terms past these are not read (a search with fewer terms finds more).
inline constexpr std::size_t kMaxKeywordTerms = 32;
inline constexpr std::size_t kMaxTermBytes = 512;

std::vector<KeywordTerm> readKeywords(std::string_view typed);

}  // namespace store
