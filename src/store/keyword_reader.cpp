#include "store/keyword_reader.h"

#include "text/valid_utf8.h"

namespace store {

namespace {

// The text with every byte that is not valid UTF-8 made a blank, and control characters too.
std::string cleaned(std::string_view typed) {
  std::string clean = text::withInvalidUtf8Replaced(typed, " ");
  for (char& c : clean)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return clean;
}

bool isBlank(char c) { return c == ' '; }

// Cuts a term at a character boundary.
std::string bounded(std::string text) {
  if (text.size() <= kMaxTermBytes) return text;
  std::size_t end = kMaxTermBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) --end;
  text.resize(end);
  return text;
}

}  // namespace

std::vector<KeywordTerm> readKeywords(std::string_view typed) {
  const std::string text = cleaned(typed);
  std::vector<KeywordTerm> terms;
  std::size_t at = 0;
  while (at < text.size() && terms.size() < kMaxKeywordTerms) {
    while (at < text.size() && isBlank(text[at])) ++at;
    if (at >= text.size()) break;
    KeywordTerm term;
    if (text[at] == '-' && at + 1 < text.size() && !isBlank(text[at + 1])) {
      term.excluded = true;
      ++at;
    }
    const std::size_t closing = text[at] == '"' ? text.find('"', at + 1) : std::string::npos;
    if (closing != std::string::npos) {
      term.phrase = true;
      term.text = text.substr(at + 1, closing - at - 1);
      at = closing + 1;
    } else {
      // A word runs to the next blank or quote; an unclosed quote is a plain character.
      std::size_t end = at + 1;
      while (end < text.size() && !isBlank(text[end]) && text[end] != '"') ++end;
      term.text = text.substr(at, end - at);
      at = end;
    }
    if (at < text.size() && text[at] == '*') {
      term.prefix = true;
      ++at;
    }
    while (!term.phrase && !term.text.empty() && term.text.back() == '*') {
      term.prefix = true;
      term.text.pop_back();
    }
    term.text = bounded(std::move(term.text));
    if (!term.text.empty()) terms.push_back(std::move(term));
  }
  return terms;
}

}  // namespace store
