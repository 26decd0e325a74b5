#pragma once
// Words typed with a slip: a word whose stem the index does not hold is matched to the stems it
// holds within one edit (a word of 5 to 8 letters) or two (9 letters or more), a transposition
// of two neighbouring letters counting as one edit. Shorter words are never corrected.
#include <string>
#include <string_view>
#include <vector>

namespace store {

// The edits between two texts (insertions, deletions, substitutions, transpositions of
// neighbours), counted by characters; `limit + 1` as soon as it is more than `limit`.
std::size_t editDistance(std::u32string_view a, std::u32string_view b, std::size_t limit);

// The stems of `indexStems` (sorted) that a word typed with a slip may have meant: the closest
// ones, at most `kMaxCorrections`; nothing when the index holds the word's own stem, or when
// the word is too short to correct.
inline constexpr std::size_t kMaxCorrections = 4;
std::vector<std::string> correctionsOf(std::string_view word, const std::string& stem,
                                       const std::vector<std::string>& indexStems);

// The texts of `candidates` that a text typed with a slip may have meant, at most `count`, the
// closest first: those that begin with it or that it begins with (ignoring case and accents),
// the shortest first, then those within a few edits of it (a third of its characters, at least
// two), the fewest edits first; ties keep the candidates' order. Nothing for an empty text.
std::vector<std::string> closestTexts(std::string_view typed,
                                      const std::vector<std::string>& candidates,
                                      std::size_t count);

}  // namespace store
