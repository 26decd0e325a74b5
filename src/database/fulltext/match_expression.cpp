/*
 * Parses a full-text query into one flat vector of nodes, where operators refer to their operands
 * by index and the root index marks the top; a failed read leaves no expression. A matching record
 * is found by walking that tree against each column's stems, with a phrase needing consecutive
 * stems inside one column. wanted walks the same tree but skips the excluded side of every NOT.
 */
#include "database/fulltext/match_expression.h"

#include <cctype>

namespace database::fulltext {

namespace {

using Node = MatchExpression::Node;

// Reads the query text into nodes by recursive descent; nesting is bounded so that no text can
// exhaust the stack.
class Reader {
 public:
  Reader(std::string_view text, const SpanishTokenizer& tokenizer, std::vector<Node>& nodes)
      : text_(text), tokenizer_(tokenizer), nodes_(nodes) {}

  // Any failure, or text left after the top-level list, gives -1; for example, a query ending in a
  // stray ")" is refused.
  int query() {
    const int root = orList(0);
    skipBlanks();
    return failed_ || at_ != text_.size() ? -1 : root;
  }

 private:
  static constexpr int kMaxDepth = 32;

  void skipBlanks() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  // Takes a keyword only as a whole word and case-sensitively, so "ORx" or "or" is read as no
  // operator.
  bool keyword(std::string_view word) {
    skipBlanks();
    if (text_.substr(at_, word.size()) != word) return false;
    const std::size_t after = at_ + word.size();
    if (after < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[after])) || text_[after] == '_'))
      return false;
    at_ = after;
    return true;
  }
  bool startsOperand() {
    skipBlanks();
    return at_ < text_.size() && (text_[at_] == '"' || text_[at_] == '(');
  }
  // One operand is returned as it is, so no And or Or node ever has a single child; a new node's
  // index is the last one in the vector.
  int join(Node::Kind kind, std::vector<int> children) {
    if (children.size() == 1) return children.front();
    Node node;
    node.kind = kind;
    node.children = std::move(children);
    nodes_.push_back(std::move(node));
    return static_cast<int>(nodes_.size()) - 1;
  }
  int orList(int depth) {
    std::vector<int> operands{andList(depth)};
    while (!failed_ && keyword("OR")) operands.push_back(andList(depth));
    return join(Node::Kind::Or, std::move(operands));
  }
  int andList(int depth) {
    std::vector<int> operands{notList(depth)};
    while (!failed_) {
      // Another operand that starts right after one, with no keyword between them, is joined by
      // AND.
      if (keyword("AND")) operands.push_back(notList(depth));
      else if (startsOperand()) operands.push_back(notList(depth));
      else break;
    }
    return join(Node::Kind::And, std::move(operands));
  }
  int notList(int depth) {
    int kept = primary(depth);
    while (!failed_ && keyword("NOT")) kept = join(Node::Kind::Not, {kept, primary(depth)});
    return kept;
  }
  int primary(int depth) {
    skipBlanks();
    // Each parenthesis raises the depth by one, so 31 nested parentheses are read and a 32nd
    // fails.
    if (at_ >= text_.size() || depth >= kMaxDepth) return fail();
    if (text_[at_] == '(') {
      ++at_;
      const int inner = orList(depth + 1);
      skipBlanks();
      if (at_ >= text_.size() || text_[at_] != ')') return fail();
      ++at_;
      return inner;
    }
    if (text_[at_] != '"') return fail();
    std::string phrase;
    for (++at_;; ++at_) {
      if (at_ >= text_.size()) return fail();
      if (text_[at_] == '"') {
        // A doubled quote inside a phrase stands for one literal quote.
        if (at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
          phrase += '"';
          ++at_;
          continue;
        }
        ++at_;
        break;
      }
      phrase += text_[at_];
    }
    Node node;
    std::vector<Token> tokens;
    tokenizer_.tokenize(phrase, tokens);
    // A phrase whose text yields no words keeps an empty stem list, and it then matches nothing.
    for (Token& token : tokens) node.stems.push_back(std::move(token.stem));
    skipBlanks();
    // The prefix star may follow after blanks, and only the phrase's last word uses it.
    if (at_ < text_.size() && text_[at_] == '*') {
      node.prefix = true;
      ++at_;
    }
    nodes_.push_back(std::move(node));
    return static_cast<int>(nodes_.size()) - 1;
  }
  int fail() {
    failed_ = true;
    return -1;
  }

  std::string_view text_;
  const SpanishTokenizer& tokenizer_;
  std::vector<Node>& nodes_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

// Needs a non-empty phrase and at least as many words left from at as the phrase has; evaluate
// checks both before calling.
bool phraseAt(const Node& phrase, const std::vector<Token>& words, std::size_t at) {
  const std::size_t last = phrase.stems.size() - 1;
  for (std::size_t k = 0; k <= last; ++k) {
    const std::string& word = words[at + k].stem;
    const std::string& wanted = phrase.stems[k];
    const bool same = k == last && phrase.prefix ? word.compare(0, wanted.size(), wanted) == 0 : word == wanted;
    if (!same) return false;
  }
  return true;
}

}  // namespace

std::optional<MatchExpression> MatchExpression::read(std::string_view query, const SpanishTokenizer& tokenizer) {
  MatchExpression expression;
  expression.root_ = Reader(query, tokenizer, expression.nodes_).query();
  if (expression.root_ < 0) return std::nullopt;
  return expression;
}

bool MatchExpression::matches(const std::vector<std::vector<Token>>& columns) const {
  return root_ >= 0 && evaluate(root_, columns);
}

bool MatchExpression::evaluate(int index, const std::vector<std::vector<Token>>& columns) const {
  const Node& node = nodes_[static_cast<std::size_t>(index)];
  switch (node.kind) {
    case Node::Kind::And:
      for (int child : node.children)
        if (!evaluate(child, columns)) return false;
      return true;
    case Node::Kind::Or:
      for (int child : node.children)
        if (evaluate(child, columns)) return true;
      return false;
    case Node::Kind::Not:
      // Holds when the kept side matches and the left-out side does not.
      return evaluate(node.children[0], columns) && !evaluate(node.children[1], columns);
    case Node::Kind::Phrase:
      break;
  }
  if (node.stems.empty()) return false;  // a phrase without words finds nothing
  // The loop bound keeps the phrase inside one column, so a phrase never spans two columns: with 2
  // stems and 5 words, the starts tried are 0 to 3.
  for (const std::vector<Token>& words : columns)
    for (std::size_t at = 0; at + node.stems.size() <= words.size(); ++at)
      if (phraseAt(node, words, at)) return true;
  return false;
}

bool MatchExpression::wanted(std::string_view stem) const {
  if (root_ < 0) return false;
  // Walks the tree, leaving out what a NOT excludes.
  std::vector<int> pending{root_};
  // Uses an explicit stack instead of recursion; a NOT pushes only its kept child, so words that
  // appear only under exclusion are never wanted.
  while (!pending.empty()) {
    const Node& node = nodes_[static_cast<std::size_t>(pending.back())];
    pending.pop_back();
    if (node.kind == Node::Kind::Phrase) {
      for (std::size_t k = 0; k < node.stems.size(); ++k) {
        const bool last = k + 1 == node.stems.size();
        if (last && node.prefix ? stem.substr(0, node.stems[k].size()) == node.stems[k] : stem == node.stems[k])
          return true;
      }
    } else if (node.kind == Node::Kind::Not) {
      pending.push_back(node.children[0]);
    } else {
      pending.insert(pending.end(), node.children.begin(), node.children.end());
    }
  }
  return false;
}

}  // namespace database::fulltext
