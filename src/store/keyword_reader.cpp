#include "store/keyword_reader.h"

namespace store {

namespace {

// The length of the valid UTF-8 sequence at text[at]; 0 for a byte that begins none.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = lead >= 0xf0 && lead <= 0xf4 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 && lead < 0xe0 ? 2 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k)
    if ((byte(k) & 0xc0) != 0x80) return 0;
  if (length == 3 && ((lead == 0xe0 && byte(1) < 0xa0) || (lead == 0xed && byte(1) >= 0xa0))) return 0;
  if (length == 4 && ((lead == 0xf0 && byte(1) < 0x90) || (lead == 0xf4 && byte(1) >= 0x90))) return 0;
  return length;
}

// The text with every byte that is not valid UTF-8 made a blank, and control characters too.
std::string cleaned(std::string_view typed) {
  std::string text;
  text.reserve(typed.size());
  for (std::size_t at = 0; at < typed.size();) {
    const std::size_t length = sequenceLength(typed, at);
    if (length == 0) {
      text += ' ';
      ++at;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(typed[at]);
    if (length == 1 && (c < 0x20 || c == 0x7f)) text += ' ';
    else text.append(typed.substr(at, length));
    at += length;
  }
  return text;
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
