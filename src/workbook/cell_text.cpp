/*
 * Repairs and checks cell text for a workbook file. storableAsIs answers cheaply whether the
 * repair would change anything at all. storedCellText and wellFormedText both go through one
 * repair pass, which differs only in whether it escapes reader sequences and how many characters
 * it allows. escapedControlCharacters is a separate step that works on text that has already been
 * stored.
 */
#include "workbook/cell_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "text/ascii_run.h"
#include "text/valid_utf8.h"

namespace workbook {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kEscapedUnderscore = "_x005F_";

bool isNonCharacterXmlRefuses(std::int32_t c) { return c == 0xFFFE || c == 0xFFFF; }

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "_x" and four hex digits at text[i]. A closing "_" is not asked for: the library's own
// escape of a control character that follows would supply it.
bool startsReaderEscape(std::string_view text, std::size_t i) {
  // The bounds test comes first, so text[i + 1] and the four digits are never read past the end.
  // For example, "_x00" at the end of the text is not an escape. Only a lowercase 'x' counts.
  if (i + 6 > text.size() || text[i + 1] != 'x') return false;
  for (std::size_t k = i + 2; k < i + 6; ++k)
    if (!isHexDigit(text[k])) return false;
  return true;
}

}  // namespace

bool storableAsIs(std::string_view text) {
  // The loop jumps over each run that plainAsciiRun reports and inspects only the byte after it.
  for (std::size_t i = text::plainAsciiRun(text, 0); i < text.size();
       i += text::plainAsciiRun(text, i)) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      // These are exactly the ASCII cases that repaired would change: NUL is dropped and a reader
      // escape gets its underscore escaped.
      if (c == '\0' || (c == '_' && startsReaderEscape(text, i))) return false;
      ++i;
      continue;
    }
    const text::Utf8Character decoded = text::utf8CharacterAt(text, i);
    if (!decoded.valid || isNonCharacterXmlRefuses(decoded.codePoint)) return false;
    i += decoded.length;
  }
  return true;
}

namespace {

// The repaired form of `text`: what the file cannot hold replaced or dropped, at most
// `maxCharacters` characters, "_xHHHH" sequences escaped when `escapeReaderSequences`.
StoredCellText repaired(std::string_view text, std::size_t maxCharacters,
                        bool escapeReaderSequences) {
  StoredCellText stored;
  stored.text.reserve(text.size());
  std::size_t characters = 0;
  // Appends one stored piece of `count` characters, unless the cell is full.
  auto append = [&](std::string_view piece, std::size_t count) {
    // The count is in characters as stored, not bytes. An escaped underscore costs 7, so with
    // maxCharacters 10 the text "_x0041" needs 7 + 5 = 12 and is cut. The escape itself is
    // appended whole or not at all.
    if (characters + count > maxCharacters) return false;
    stored.text += piece;
    characters += count;
    return true;
  };
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    bool fits;
    std::size_t taken = 1;
    if (static_cast<unsigned char>(c) < 0x80) {
      // A dropped NUL uses up none of the limit.
      if (c == '\0') {
        stored.replaced = true;
        ++i;
        continue;
      }
      fits = escapeReaderSequences && c == '_' && startsReaderEscape(text, i)
                 ? append(kEscapedUnderscore, kEscapedUnderscore.size())
                 : append(text.substr(i, 1), 1);
    } else {
      const text::Utf8Character decoded = text::utf8CharacterAt(text, i);
      taken = decoded.length;
      if (decoded.valid && !isNonCharacterXmlRefuses(decoded.codePoint)) {
        // A multi-byte character counts as one character.
        fits = append(text.substr(i, taken), 1);
      } else {
        stored.replaced = true;
        // The invalid sequence is skipped by its decoded length and stands as a single character.
        fits = append(kReplacement, 1);
      }
    }
    // Stopping at the first piece that does not fit keeps the cut text a prefix of the repaired
    // text.
    if (!fits) {
      stored.cut = true;
      break;
    }
    i += taken;
  }
  return stored;
}

}  // namespace

StoredCellText storedCellText(std::string_view text, std::size_t maxCharacters) {
  return repaired(text, maxCharacters, /*escapeReaderSequences=*/true);
}

StoredCellText wellFormedText(std::string_view text) {
  // Every stored character comes from at least one byte here, so the limit of text.size() never
  // sets cut.
  return repaired(text, text.size(), /*escapeReaderSequences=*/false);
}

const char* escapedControlCharacters(const char* storedText, std::string& storage) {
  auto isEscaped = [](char c) {
    return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n';
  };
  const std::string_view text(storedText);
  // Finds the first byte that needs an escape, skipping plain runs.
  std::size_t first = text::plainAsciiRun(text, 0);
  while (first < text.size() && !isEscaped(text[first]))
    first += 1 + text::plainAsciiRun(text, first + 1);
  // When there is none, the original pointer is returned and nothing is copied.
  if (first >= text.size()) return storedText;
  auto c = text.begin() + static_cast<std::ptrdiff_t>(first);
  storage.assign(text.begin(), c);
  storage.reserve(text.size() + 8);
  for (; c != text.end(); ++c) {
    if (isEscaped(*c)) {
      char escape[8];
      // This gives seven characters plus NUL, which fills the 8-byte buffer. A carriage return
      // (0x0D) becomes "_x000D_".
      std::snprintf(escape, sizeof escape, "_x%04X_", static_cast<unsigned>(*c));
      storage += escape;
    } else {
      storage += *c;
    }
  }
  // The pointer stays valid only while storage is neither changed nor destroyed.
  return storage.c_str();
}

}  // namespace workbook
