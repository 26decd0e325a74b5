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

// The same for a pattern that is all ASCII, as bytes: ASCII characters in lower case and every
// other folded character as kOther, which no ASCII pattern character equals and "_" matches
// once, just as it would match the character itself.
constexpr char kOther = static_cast<char>(0x80);
// Bytes out per byte in, at most: one for a one-byte character, at most three for a character
// of two bytes or more.
constexpr std::size_t kMostFoldedPerByte = 2;
std::size_t foldForAsciiPattern(char* out, std::string_view utf8) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto length = static_cast<int32_t>(utf8.size());
  const auto& table = foldingTable();
  char* const start = out;
  for (int32_t i = 0; i < length;) {
    if (bytes[i] < 0x80) {
      *out++ = static_cast<char>(lowerAscii(bytes[i++]));
      continue;
    }
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) c = 0xFFFD;
    const Folding folding = static_cast<char32_t>(c) < kTableEnd ? table[static_cast<std::size_t>(c)] : foldWithIcu(c);
    for (std::uint8_t k = 0; k < folding.count; ++k)
      *out++ = folding.codePoints[k] < 0x80 ? static_cast<char>(folding.codePoints[k]) : kOther;
  }
  return static_cast<std::size_t>(out - start);
}

// An ASCII text in lower case, eight bytes at a time; returns its length.
std::size_t lowerAsciiInto(char* out, std::string_view ascii) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  std::size_t i = 0;
  for (; i + 8 <= ascii.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, ascii.data() + i, 8);
    // High bit of each byte set where the byte is at least 'A' and not past 'Z' (all bytes < 0x80).
    const std::uint64_t upper = ((w + (0x80 - 'A') * kOnes) ^ (w + (0x7f - 'Z') * kOnes)) & kHighs;
    w |= upper >> 2;  // 0x20, the case bit
    std::memcpy(out + i, &w, 8);
  }
  for (; i < ascii.size(); ++i) out[i] = static_cast<char>(lowerAscii(static_cast<unsigned char>(ascii[i])));
  return ascii.size();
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
  if (!ascii_) return;
  lowered_.assign(folded_.begin(), folded_.end());
  // The keyword and name searches' shape: found anywhere, a plain search for the text.
  if (lowered_.size() > 2 && lowered_.front() == '%' && lowered_.back() == '%') {
    const std::string_view inner = std::string_view(lowered_).substr(1, lowered_.size() - 2);
    if (inner.find_first_of("%_") == std::string_view::npos &&
        (escape_ == 0 || inner.find(static_cast<char>(escape_)) == std::string_view::npos))
      inner_ = inner;
  }
}

bool LikePattern::matches(std::string_view textUtf8) const {
  if (ascii_) {
    const bool asciiText = text::isAscii(textUtf8);
    if (asciiText && inner_.empty())
      return wildcardMatch(lowered_, textUtf8, escape_,
                           [](char c) { return lowerAscii(static_cast<unsigned char>(c)); });
    // Grown, never shrunk: no allocation once the longest text has been seen.
    thread_local std::string buffer;
    if (buffer.size() < kMostFoldedPerByte * textUtf8.size()) buffer.resize(kMostFoldedPerByte * textUtf8.size());
    const std::string_view folded(buffer.data(), asciiText ? lowerAsciiInto(buffer.data(), textUtf8)
                                                           : foldForAsciiPattern(buffer.data(), textUtf8));
    if (!inner_.empty()) return folded.find(inner_) != std::string_view::npos;
    return wildcardMatch(lowered_, folded, escape_,
                         [](char c) { return static_cast<char32_t>(static_cast<unsigned char>(c)); });
  }
  thread_local std::u32string folded;
  folded.clear();
  appendFolded(folded, textUtf8);
  return wildcardMatch(folded_, folded, escape_, [](char32_t c) { return c; });
}

bool likeMatches(const char* patternUtf8, const char* textUtf8, char32_t escape) {
  return LikePattern(patternUtf8, escape).matches(textUtf8);
}

}  // namespace database::jet
