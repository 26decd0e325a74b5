#include "database/jet/like_match.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "text/ascii_run.h"

namespace database::jet {

namespace {

constexpr char32_t lowerAscii(char32_t c) { return c - U'A' < 26 ? c + 32 : c; }

// Full case folding of one code point (context-free, so folding a text character by character
// gives the same as folding it whole): one to three code points.
struct Folding {
  std::uint8_t count = 0;
  std::array<char32_t, 3> codePoints{};
};

Folding foldWithIcu(UChar32 c) {
  UChar source[2];
  int32_t length = 0;
  U16_APPEND_UNSAFE(source, length, c);
  UChar folded[8];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t foldedLength = u_strFoldCase(folded, 8, source, length, U_FOLD_CASE_DEFAULT, &status);
  Folding result;
  if (U_FAILURE(status)) {
    result.count = 1;
    result.codePoints[0] = static_cast<char32_t>(c);
    return result;
  }
  for (int32_t i = 0; i < foldedLength && result.count < 3;) {
    UChar32 out;
    U16_NEXT(folded, i, foldedLength, out);
    result.codePoints[result.count++] = static_cast<char32_t>(out);
  }
  return result;
}

// The two-byte UTF-8 range (Latin, Greek, Cyrillic and more) folded once, up front.
constexpr char32_t kTableEnd = 0x800;
const std::array<Folding, kTableEnd>& foldingTable() {
  static const auto table = [] {
    std::array<Folding, kTableEnd> built{};
    for (char32_t c = 0; c < kTableEnd; ++c) built[c] = foldWithIcu(static_cast<UChar32>(c));
    return built;
  }();
  return table;
}

// Appends the case-folded code points of a UTF-8 text to `out`; a malformed sequence reads as
// U+FFFD, as ICU's conversions read it.
void appendFolded(std::u32string& out, std::string_view utf8) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto length = static_cast<int32_t>(utf8.size());
  const auto& table = foldingTable();
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) c = 0xFFFD;
    if (c < 0x80) {
      out.push_back(lowerAscii(static_cast<char32_t>(c)));
      continue;
    }
    const Folding folding = static_cast<char32_t>(c) < kTableEnd ? table[static_cast<std::size_t>(c)] : foldWithIcu(c);
    out.append(folding.codePoints.data(), folding.count);
  }
}

// Iterative matching with one backtrack point per "%": linear in practice, never exponential.
// `fold` brings a text character to the pattern's (already folded) form.
template <typename Pattern, typename Text, typename Fold>
bool wildcardMatch(const Pattern& pattern, const Text& text, char32_t escape, Fold fold) {
  std::size_t p = 0, t = 0;
  std::size_t starPattern = std::string::npos, starText = 0;
  while (t < text.size()) {
    if (p < pattern.size()) {
      const char32_t pc = static_cast<char32_t>(pattern[p]);
      if (pc == U'%') {
        starPattern = ++p;
        starText = t;
        continue;
      }
      if (pc == escape && p + 1 < pattern.size()) {
        if (static_cast<char32_t>(pattern[p + 1]) == fold(text[t])) {
          p += 2;
          ++t;
          continue;
        }
      } else if (pc == U'_' || pc == fold(text[t])) {
        ++p;
        ++t;
        continue;
      }
    }
    if (starPattern == std::string::npos) return false;
    p = starPattern;
    t = ++starText;
  }
  while (p < pattern.size() && pattern[p] == '%') ++p;
  return p == pattern.size();
}

}  // namespace

LikePattern::LikePattern(std::string_view patternUtf8, char32_t escape)
    : escape_(escape ? static_cast<char32_t>(u_foldCase(static_cast<UChar32>(escape), U_FOLD_CASE_DEFAULT)) : 0) {
  appendFolded(folded_, patternUtf8);
  ascii_ = escape_ < 0x80 && text::isAscii(patternUtf8);
  if (ascii_) lowered_.assign(folded_.begin(), folded_.end());
}

bool LikePattern::matches(std::string_view textUtf8) const {
  if (ascii_ && text::isAscii(textUtf8))
    return wildcardMatch(lowered_, textUtf8, escape_,
                         [](char c) { return lowerAscii(static_cast<unsigned char>(c)); });
  thread_local std::u32string folded;
  folded.clear();
  appendFolded(folded, textUtf8);
  return wildcardMatch(folded_, folded, escape_, [](char32_t c) { return c; });
}

bool likeMatches(const char* patternUtf8, const char* textUtf8, char32_t escape) {
  return LikePattern(patternUtf8, escape).matches(textUtf8);
}

}  // namespace database::jet
