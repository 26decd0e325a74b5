/*
 * Folds text with ICU for comparison. Case folding comes first, then canonical decomposition
 * splits accented letters into a base letter and combining marks, and the marks are dropped.
 * foldedWords splits that folded text into runs of letters and digits.
 */
#include "text/folding.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace text {

std::string folded(std::string_view utf8) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* decomposition = icu::Normalizer2::getNFDInstance(status);
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  text.foldCase();
  // When the decomposition instance is unavailable, the text stays case folded but undecomposed,
  // so precomposed accents survive.
  if (U_SUCCESS(status)) text = decomposition->normalize(text, status);
  icu::UnicodeString withoutMarks;
  for (int32_t at = 0; at < text.length();) {
    const UChar32 c = text.char32At(at);
    // After decomposition "é" is 'e' followed by U+0301, a non-spacing mark, so only 'e' is kept.
    if (u_charType(c) != U_NON_SPACING_MARK) withoutMarks.append(c);
    at += U16_LENGTH(c);
  }
  std::string out;
  withoutMarks.toUTF8String(out);
  return out;
}

std::vector<std::string> foldedWords(std::string_view utf8) {
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(folded(utf8));
  std::vector<std::string> words;
  icu::UnicodeString word;
  const auto flush = [&] {
    if (word.isEmpty()) return;
    words.emplace_back();
    word.toUTF8String(words.back());
    word.remove();
  };
  for (int32_t at = 0; at < text.length();) {
    const UChar32 c = text.char32At(at);
    // Any other character ends a word: "ley-federal 2010" gives "ley", "federal", "2010".
    if (u_isalnum(c))
      word.append(c);
    else
      flush();
    at += U16_LENGTH(c);
  }
  // Emits a word that runs to the end of the text.
  flush();
  return words;
}

}  // namespace text
