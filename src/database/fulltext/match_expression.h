#pragma once
// Full-text queries evaluated over a record's texts, for a database whose index is not (yet)
// there: the same query text and the same tokenizer as with the index, so the same records.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/fulltext/spanish_tokenizer.h"

namespace database::fulltext {

class MatchExpression {
 public:
  // Reads the query syntax that the broad search writes: quoted phrases, each with an optional
  // "*" for a prefix, joined by AND, OR, NOT (and by nothing, meaning AND) and grouped in
  // parentheses; NOT binds tighter than AND, AND tighter than OR. Nothing when the text is not
  // such a query.
  static std::optional<MatchExpression> read(std::string_view query, const SpanishTokenizer& tokenizer);

  // Whether a record whose columns hold these stems (one list per column) matches. A phrase
  // matches within one column.
  bool matches(const std::vector<std::vector<Token>>& columns) const;

  // Whether a word (its stem) is one the query looks for outside a NOT.
  bool wanted(std::string_view stem) const;

  struct Node {
    enum class Kind { Phrase, And, Or, Not } kind = Kind::Phrase;
    std::vector<std::string> stems;  // a phrase's words
    bool prefix = false;             // the last word is a prefix
    std::vector<int> children;       // operands (a NOT: what is kept, then what is left out)
  };

 private:
  bool evaluate(int node, const std::vector<std::vector<Token>>& columns) const;
  std::vector<Node> nodes_;
  int root_ = -1;
};

}  // namespace database::fulltext
