#pragma once
// Text as a reader compares words: without case and without accents («Reelección» and
// «reeleccion» fold alike; ñ becomes n, as the full-text index takes it).
#include <string>
#include <string_view>
#include <vector>

namespace text {

// Case folded, decomposed, with the combining marks removed. Invalid UTF-8 folds to U+FFFD.
std::string folded(std::string_view utf8);

// The folded words of a text: runs of letters and digits.
std::vector<std::string> foldedWords(std::string_view utf8);

}  // namespace text
