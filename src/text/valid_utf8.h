#pragma once
// The program's one check of UTF-8, by ICU, to the Unicode standard's table of well-formed
// sequences: no overlong forms, no surrogates, nothing beyond U+10FFFF.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace text {

struct Utf8Character {
  std::int32_t codePoint = 0;
  std::size_t length = 1;  // bytes taken; for an ill-formed sequence, its longest well-formed start
  bool valid = false;
};

// The character that starts at text[at] (at < text.size()). An ill-formed sequence takes at
// least one byte and at most its longest start that could begin a well-formed one, the part
// that the standard replaces with one U+FFFD.
Utf8Character utf8CharacterAt(std::string_view text, std::size_t at);

// The length in bytes of the longest well-formed start of `text`: text.size() when all of it is.
std::size_t validUtf8Prefix(std::string_view text);

// `text` with every byte that does not belong to a well-formed sequence replaced by
// `replacement`, one for each byte.
std::string withInvalidUtf8Replaced(std::string_view text, std::string_view replacement);

}  // namespace text
