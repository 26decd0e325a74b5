/*
 * Provides the Spanish text order through ICU, with a faster path for printable ASCII. A collator
 * opened by openSpanishCollator is owned by SpanishCollation and closed when it is destroyed.
 * compareSpanish compares two texts by a weight table when both are printable ASCII, and asks ICU
 * otherwise. The table is built once, from a separate collator of the same order, so both paths
 * rank characters alike.
 */
#include "database/jet/spanish_collation.h"

#include <unicode/ucol.h>
#include <unicode/uversion.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "database/database_error.h"

namespace database::jet {

UCollator* openSpanishCollator() {
  UErrorCode status = U_ZERO_ERROR;
  UCollator* collator = ucol_open("es", &status);
  if (U_FAILURE(status)) return nullptr;
  // Secondary strength tells base letters and accents apart but ignores case, which ICU ranks at
  // the tertiary level.
  ucol_setStrength(collator, UCOL_SECONDARY);
  return collator;
}

SpanishCollation::SpanishCollation() : collator_(openSpanishCollator()) {
  if (!collator_) throw DatabaseError("No se pudo preparar el orden alfabético del español.");
}

SpanishCollation::~SpanishCollation() { ucol_close(collator_); }

namespace {

// Printable ASCII (blank to tilde) takes one weight per character in this order, none of its
// characters joins with another or is ignored, and letter case lies below its strength: a
// text of it compares as the sequence of its characters' weights. Their order, found once with
// the collator itself (0: not such a character).
using AsciiWeights = std::array<std::uint8_t, 0x80>;
const AsciiWeights& printableAsciiWeights() {
  // A function-local static is built once, even when several threads call at the same time. If ICU
  // gives no collator, every entry stays 0, so every text takes the ICU path.
  static const AsciiWeights weights = [] {
    AsciiWeights found{};
    UCollator* collator = openSpanishCollator();
    if (!collator) return found;
    auto compare = [&](char x, char y) {
      UErrorCode status = U_ZERO_ERROR;
      return ucol_strcollUTF8(collator, &x, 1, &y, 1, &status);
    };
    std::vector<char> characters;
    for (char c = ' '; c <= '~'; ++c) characters.push_back(c);
    // The sort compares each pair with the collator. The stable sort keeps characters that compare
    // equal in code order.
    std::stable_sort(characters.begin(), characters.end(),
                     [&](char x, char y) { return compare(x, y) == UCOL_LESS; });
    std::uint8_t weight = 0;
    for (std::size_t i = 0; i < characters.size(); ++i) {
      // A character gets a new weight only when the collator ranks it above the one before it, so
      // "A" and "a" share a weight. The 95 characters need at most 95 weights, which fit in a byte
      // and never reach 0.
      if (i == 0 || compare(characters[i - 1], characters[i]) != UCOL_EQUAL) ++weight;
      found[static_cast<std::size_t>(characters[i])] = weight;
    }
    ucol_close(collator);
    return found;
  }();
  return weights;
}

bool isPrintableAscii(std::string_view text, const AsciiWeights& weights) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80 || weights[static_cast<unsigned char>(c)] == 0)
      return false;
  return true;
}

}  // namespace

int compareSpanish(const UCollator* collator, std::string_view a, std::string_view b) {
  const AsciiWeights& weights = printableAsciiWeights();
  if (isPrintableAscii(a, weights) && isPrintableAscii(b, weights)) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
      const auto x = weights[static_cast<unsigned char>(a[i])],
                 y = weights[static_cast<unsigned char>(b[i])];
      if (x != y) return x < y ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter sorts first: "ab" against "abc" gives
    // -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  }
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult result =
      ucol_strcollUTF8(collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                       static_cast<int32_t>(b.size()), &status);
  // An ICU failure reads as equal, not as an error.
  if (U_FAILURE(status)) return 0;
  return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

int SpanishCollation::compare(std::string_view a, std::string_view b) const {
  return compareSpanish(collator_, a, b);
}

std::string SpanishCollation::version() const {
  UVersionInfo version;
  ucol_getVersion(collator_, version);
  // The buffer is ICU's maximum length for a version string, so u_versionToString fits its text
  // into it.
  char text[U_MAX_VERSION_STRING_LENGTH];
  u_versionToString(version, text);
  return text;
}

}  // namespace database::jet
