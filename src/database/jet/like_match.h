#pragma once
// The wildcard match behind the dialect's `like`: "%" any run of characters, "_" one
// character, both texts compared after Unicode case folding (Á matches á, accents stay apart).
// A pattern is prepared once and then tried against many texts without allocating: plain ASCII
// texts are compared byte by byte, others are folded into a buffer each thread reuses.
#include <string>
#include <string_view>

namespace database::jet {

class LikePattern {
 public:
  // `escape` (or 0) makes the character after it literal. Malformed UTF-8 reads as U+FFFD.
  LikePattern(std::string_view patternUtf8, char32_t escape);

  bool matches(std::string_view textUtf8) const;

 private:
  bool ascii_;            // the pattern and the escape are plain ASCII
  std::string lowered_;   // the pattern with ASCII letters in lower case, when ascii_
  std::string inner_;     // for such a pattern "%text%", with no other wildcard: that text
  std::u32string folded_; // the pattern case-folded, as code points
  char32_t escape_;       // the escape, simply case-folded as a single character
};

// One match of a pattern against a text, both read up to their first NUL.
bool likeMatches(const char* patternUtf8, const char* textUtf8, char32_t escape);

}  // namespace database::jet
