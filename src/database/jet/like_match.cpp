#include "database/jet/like_match.h"

#include <unicode/uchar.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <bit>
#include <bitset>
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
  const int32_t foldedLength =
      u_strFoldCase(folded, 8, source, length, U_FOLD_CASE_DEFAULT, &status);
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
    const Folding folding =
        static_cast<char32_t>(c) < kTableEnd ? table[static_cast<std::size_t>(c)] : foldWithIcu(c);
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
    const Folding folding =
        static_cast<char32_t>(c) < kTableEnd ? table[static_cast<std::size_t>(c)] : foldWithIcu(c);
    for (std::uint8_t k = 0; k < folding.count; ++k)
      *out++ = folding.codePoints[k] < 0x80 ? static_cast<char>(folding.codePoints[k]) : kOther;
  }
  return static_cast<std::size_t>(out - start);
}

// The characters whose case folding holds an ASCII character (ß → ss, K (Kelvin) → k,
// ﬁ → fi, ẖ → h + macron below ...), each with those ASCII characters. Only cased characters
// have a case folding other than themselves, so those are the ones asked about.
struct FoldingToAscii {
  char32_t codePoint;
  std::bitset<0x80> ascii;
};
const std::vector<FoldingToAscii>& charactersFoldingToAscii() {
  static const auto list = [] {
    std::vector<FoldingToAscii> found;
    UErrorCode status = U_ZERO_ERROR;
    USet* cased = uset_openEmpty();
    uset_applyIntPropertyValue(cased, UCHAR_CASED, 1, &status);
    for (int32_t item = 0; U_SUCCESS(status) && item < uset_getItemCount(cased); ++item) {
      UChar32 first = 0, last = 0;
      if (uset_getItem(cased, item, &first, &last, nullptr, 0, &status) != 0) continue;
      for (UChar32 c = std::max<UChar32>(first, 0x80); c <= last; ++c) {
        const Folding folding = foldWithIcu(c);
        FoldingToAscii entry{static_cast<char32_t>(c), {}};
        for (std::uint8_t k = 0; k < folding.count; ++k)
          if (folding.codePoints[k] < 0x80) entry.ascii.set(folding.codePoints[k]);
        if (entry.ascii.any()) found.push_back(entry);
      }
    }
    uset_close(cased);
    return found;
  }();
  return list;
}

// Sixteen bytes at a time, and the positions where a test held.
using Bytes = unsigned char __attribute__((vector_size(16)));
using Tests = signed char __attribute__((vector_size(16)));
std::uint32_t heldAt(Tests held) {
#if defined(__SSE2__)
  return static_cast<std::uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(held)));
#else
  std::uint32_t mask = 0;
  for (int k = 0; k < 16; ++k) mask |= static_cast<std::uint32_t>(held[k] & 1) << k;
  return mask;
#endif
}

// Whether `needle` (ASCII, lower case, not empty) occurs in `text` with its letters in either
// case; bytes of other characters match no needle byte. Sixteen start positions are screened
// at a time on the needle's first two bytes, so no copy of the text is made. When it does not
// occur, `sawHighByte` tells whether the text holds a byte of `highByte` or above.
bool containsIgnoringAsciiCase(std::string_view text, std::string_view needle,
                               unsigned char highByte, bool& sawHighByte) {
  const std::size_t n = needle.size();
  sawHighByte = true;  // until seen otherwise
  if (text.size() < n) return false;
  const std::size_t last = text.size() - n;
  auto caseBit = [](char c) { return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? 0x20 : 0); };
  auto equalAt = [&](std::size_t at) {
    for (std::size_t j = 0; j < n; ++j)
      if (static_cast<char>(text[at + j] | caseBit(needle[j])) != needle[j]) return false;
    return true;
  };
  auto splat = [](unsigned char c) { return Bytes{} + c; };
  const Bytes case0 = splat(caseBit(needle[0])),
              byte0 = splat(static_cast<unsigned char>(needle[0]));
  // A one-byte needle: the second test always holds ((x | 0xFF) == 0xFF).
  const Bytes case1 = splat(n > 1 ? caseBit(needle[1]) : 0xFF);
  const Bytes byte1 = splat(n > 1 ? static_cast<unsigned char>(needle[1]) : 0xFF);
  // The start positions from `at` to `at` + 15 whose first bytes are the needle's, read from
  // `bytes` (17 of them), then checked whole.
  const Bytes high = splat(highByte);
  Tests highSeen{};
  auto screen = [&](const char* bytes, std::size_t at) {
    Bytes first, second;
    std::memcpy(&first, bytes, 16);
    std::memcpy(&second, bytes + 1, 16);
    highSeen |= first >= high;
    for (std::uint32_t held = heldAt(((first | case0) == byte0) & ((second | case1) == byte1));
         held != 0; held &= held - 1) {
      const std::size_t start = at + static_cast<std::size_t>(std::countr_zero(held));
      if (start <= last && equalAt(start)) return true;
    }
    return false;
  };
  if (text.size() < 17) {
    char padded[32] = {};  // a NUL matches no needle byte and is no high byte
    std::memcpy(padded, text.data(), text.size());
    const bool found = screen(padded, 0);
    sawHighByte = heldAt(highSeen) != 0;
    return found;
  }
  std::size_t i = 0;
  for (; i + 17 <= text.size(); i += 16)
    if (screen(text.data() + i, i)) return true;
  // The rest from a block that ends with the text (overlapping the last one), and the very
  // last byte, a start only for a one-byte needle.
  if (i < text.size() - 1 && screen(text.data() + text.size() - 17, text.size() - 17)) return true;
  sawHighByte = heldAt(highSeen) != 0 || static_cast<unsigned char>(text.back()) >= highByte;
  return n == 1 && equalAt(text.size() - 1);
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
    : escape_(escape ? static_cast<char32_t>(
                           u_foldCase(static_cast<UChar32>(escape), U_FOLD_CASE_DEFAULT))
                     : 0) {
  appendFolded(folded_, patternUtf8);
  ascii_ = escape_ < 0x80 && text::isAscii(patternUtf8);
  if (!ascii_) {
    // "%text%" with no other wildcard nor escape: a folded text that holds the text holds each
    // of its runs of ASCII characters, which an ASCII pattern finds fast.
    if (folded_.size() < 3 || folded_.front() != U'%' || folded_.back() != U'%') return;
    const std::u32string_view inner = std::u32string_view(folded_).substr(1, folded_.size() - 2);
    const auto special = [&](char32_t c) {
      return c == U'%' || c == U'_' || (escape_ != 0 && c == escape_);
    };
    if (std::any_of(inner.begin(), inner.end(), special)) return;
    std::u32string_view longest;
    for (std::size_t at = 0; at < inner.size();) {
      std::size_t end = at;
      while (end < inner.size() && inner[end] < 0x80) ++end;
      if (end - at > longest.size()) longest = inner.substr(at, end - at);
      at = end + 1;
    }
    if (longest.size() >= 2)
      asciiRun_ = std::make_shared<const LikePattern>(
          "%" + std::string(longest.begin(), longest.end()) + "%", 0);
    return;
  }
  lowered_.assign(folded_.begin(), folded_.end());
  // The keyword and name searches' shape: found anywhere, a plain search for the text.
  if (lowered_.size() > 2 && lowered_.front() == '%' && lowered_.back() == '%') {
    const std::string_view inner = std::string_view(lowered_).substr(1, lowered_.size() - 2);
    if (inner.find_first_of("%_") == std::string_view::npos &&
        (escape_ == 0 || inner.find(static_cast<char>(escape_)) == std::string_view::npos))
      inner_ = inner;
  }
  // The characters that fold to one of the text's characters: they alone can make the text
  // appear in a folded text where it is not among the text's own characters.
  std::bitset<0x80> wanted;
  for (const char c : inner_) wanted.set(static_cast<unsigned char>(c));
  for (const FoldingToAscii& character : charactersFoldingToAscii()) {
    if (inner_.empty() || (character.ascii & wanted).none()) continue;
    reachingInner_.push_back(character.codePoint);
    std::uint8_t utf8[4];
    int32_t length = 0;
    U8_APPEND_UNSAFE(utf8, length, static_cast<UChar32>(character.codePoint));
    reachingLeads_.set(utf8[0]);
    lowestReachingLead_ = std::min(lowestReachingLead_, utf8[0]);
    if (length == 2) reachingPairs_[utf8[0] - 0xC0] |= std::uint64_t{1} << (utf8[1] & 0x3F);
  }
}

bool LikePattern::holdsCharacterReachingInner(std::string_view utf8) const {
  if (reachingInner_.empty()) return false;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto length = static_cast<int32_t>(utf8.size());
  // A byte that leads a character is never part of another one, so such a character is found
  // by its first byte alone: sixteen bytes at a time are screened for one at least as high as
  // the lowest first byte, then each is looked at.
  auto reachesAt = [&](std::size_t at) {
    const std::uint8_t lead = bytes[at];
    if (lead >= 0xC0 && lead < 0xE0) {
      // Two bytes: the second one says which character (if it is one that can follow).
      const std::uint8_t next = at + 1 < utf8.size() ? bytes[at + 1] : 0;
      return (next & 0xC0) == 0x80 && ((reachingPairs_[lead - 0xC0] >> (next & 0x3F)) & 1) != 0;
    }
    if (!reachingLeads_.test(lead)) return false;
    int32_t i = static_cast<int32_t>(at);
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    return c >= 0 && std::find(reachingInner_.begin(), reachingInner_.end(),
                               static_cast<char32_t>(c)) != reachingInner_.end();
  };
  const Bytes lowest = Bytes{} + lowestReachingLead_;
  auto screen = [&](const char* block, std::size_t at) {
    Bytes read;
    std::memcpy(&read, block, 16);
    for (std::uint32_t held = heldAt(read >= lowest); held != 0; held &= held - 1)
      if (reachesAt(at + static_cast<std::size_t>(std::countr_zero(held)))) return true;
    return false;
  };
  std::size_t i = 0;
  for (; i + 16 <= utf8.size(); i += 16)
    if (screen(utf8.data() + i, i)) return true;
  char padded[16] = {};  // a NUL leads nothing
  std::memcpy(padded, utf8.data() + i, utf8.size() - i);
  return screen(padded, i);
}

bool LikePattern::matches(std::string_view textUtf8) const {
  if (ascii_) {
    if (!inner_.empty()) {
      // Found among the text's own characters, or, unless a character of the text folds to
      // characters of the pattern, not at all.
      bool sawReachingLead = false;
      if (containsIgnoringAsciiCase(textUtf8, inner_, lowestReachingLead_, sawReachingLead))
        return true;
      if (!sawReachingLead || !holdsCharacterReachingInner(textUtf8)) return false;
    } else if (text::isAscii(textUtf8)) {
      return wildcardMatch(lowered_, textUtf8, escape_,
                           [](char c) { return lowerAscii(static_cast<unsigned char>(c)); });
    }
    // Grown, never shrunk: no allocation once the longest text has been seen.
    thread_local std::string buffer;
    if (buffer.size() < kMostFoldedPerByte * textUtf8.size())
      buffer.resize(kMostFoldedPerByte * textUtf8.size());
    const std::string_view folded(buffer.data(), foldForAsciiPattern(buffer.data(), textUtf8));
    if (!inner_.empty()) return folded.find(inner_) != std::string_view::npos;
    return wildcardMatch(lowered_, folded, escape_, [](char c) {
      return static_cast<char32_t>(static_cast<unsigned char>(c));
    });
  }
  if (asciiRun_ && !asciiRun_->matches(textUtf8)) return false;
  thread_local std::u32string folded;
  folded.clear();
  appendFolded(folded, textUtf8);
  return wildcardMatch(folded_, folded, escape_, [](char32_t c) { return c; });
}

bool likeMatches(const char* patternUtf8, const char* textUtf8, char32_t escape) {
  return LikePattern(patternUtf8, escape).matches(textUtf8);
}

}  // namespace database::jet
