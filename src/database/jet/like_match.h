#pragma once
// The wildcard match behind the dialect's `like`: "%" any run of characters, "_" one
// character, both texts compared after Unicode case folding (Á matches á, accents stay apart).
// A pattern is prepared once and then tried against many texts without allocating: plain ASCII
// texts are compared byte by byte, others are folded into a buffer each thread reuses. An ASCII
// "%text%" is searched for in the text itself, which is folded only when it holds a character
// that folds to some of the pattern's characters (ß → ss, ﬁ → fi ...). Any other "%text%"
// first looks for the longest ASCII run of its folded text that way: a text without it cannot
// match, and most texts are told so without being folded.
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace database::jet {

class LikePattern {
 public:
  // `escape` (or 0) makes the character after it literal. Malformed UTF-8 reads as U+FFFD.
  LikePattern(std::string_view patternUtf8, char32_t escape);

  bool matches(std::string_view textUtf8) const;

 private:
  // Whether the text holds one of reachingInner_.
  bool holdsCharacterReachingInner(std::string_view textUtf8) const;

  bool ascii_;           // the pattern and the escape are plain ASCII
  std::string lowered_;  // the pattern with ASCII letters in lower case, when ascii_
  std::string inner_;    // for such a pattern "%text%", with no other wildcard: that text
  std::vector<char32_t> reachingInner_;  // the non-ASCII characters that fold to some of inner_'s
  std::bitset<0x100> reachingLeads_;     // the first bytes of their UTF-8 forms
  unsigned char lowestReachingLead_ = 0xFF;  // the lowest of them (0xFF when there are none)
  std::array<std::uint64_t, 0x20>
      reachingPairs_{};    // those of two bytes: by first, the second's low bits
  std::u32string folded_;  // the pattern case-folded, as code points
  std::shared_ptr<const LikePattern> asciiRun_;  // "%run%" for such a pattern that is not ASCII
  char32_t escape_;  // the escape, simply case-folded as a single character
};

// One match of a pattern against a text, both read up to their first NUL.
bool likeMatches(const char* patternUtf8, const char* textUtf8, char32_t escape);

}  // namespace database::jet
