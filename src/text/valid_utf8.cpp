/*
 * Finds where well-formed UTF-8 ends in a text and repairs what lies past that point.
 * utf8CharacterAt decodes one character with ICU's U8_NEXT. validUtf8Prefix alternates fast ASCII
 * runs with single decoded characters until one fails. withInvalidUtf8Replaced then appends each
 * valid prefix, followed by the replacement for the byte that stopped it.
 */
#include "text/valid_utf8.h"

#include <unicode/utf8.h>

#include <algorithm>

#include "text/ascii_run.h"

namespace text {

Utf8Character utf8CharacterAt(std::string_view text, std::size_t at) {
  constexpr std::size_t kLongestSequence = 4;
  const char* sequence = text.data() + at;
  // The bound is capped at four bytes, the longest UTF-8 sequence, so U8_NEXT never reads beyond
  // the text. The precondition at < text.size() keeps the subtraction from underflowing.
  const auto available = static_cast<std::int32_t>(std::min(text.size() - at, kLongestSequence));
  std::int32_t taken = 0;
  UChar32 codePoint;
  U8_NEXT(sequence, taken, available, codePoint);
  // U8_NEXT yields a negative code point for an ill-formed sequence, and that alone marks the
  // character invalid. It still advances at least one byte.
  return {codePoint, static_cast<std::size_t>(taken), codePoint >= 0};
}

std::size_t validUtf8Prefix(std::string_view text) {
  std::size_t at = asciiRun(text);
  while (at < text.size()) {
    const Utf8Character character = utf8CharacterAt(text, at);
    if (!character.valid) break;
    at += character.length;
    at += asciiRun(text.substr(at));
  }
  return at;
}

std::string withInvalidUtf8Replaced(std::string_view text, std::string_view replacement) {
  std::string repaired;
  repaired.reserve(text.size());
  while (!text.empty()) {
    const std::size_t valid = validUtf8Prefix(text);
    repaired.append(text.substr(0, valid));
    if (valid == text.size()) break;
    repaired.append(replacement);
    // Only one byte is skipped past the valid run, and each leftover byte of a broken sequence
    // fails again on the next pass. For example, "a\xE2\x82b" becomes "a", replacement,
    // replacement, "b".
    text.remove_prefix(valid + 1);
  }
  return repaired;
}

}  // namespace text
