#include "store/spelling.h"

#include <algorithm>
#include <numeric>

#include <unicode/unistr.h>

#include "text/folding.h"
#include "text/text.h"

namespace store {

namespace {

std::u32string characters(std::string_view utf8) {
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  std::u32string out;
  for (int32_t at = 0; at < text.length();) {
    const UChar32 c = text.char32At(at);
    out.push_back(static_cast<char32_t>(c));
    at += U16_LENGTH(c);
  }
  return out;
}

}  // namespace

std::size_t editDistance(std::u32string_view a, std::u32string_view b, std::size_t limit) {
  const std::size_t longer = std::max(a.size(), b.size()), shorter = std::min(a.size(), b.size());
  if (longer - shorter > limit) return limit + 1;
  // Three rows of the optimal string alignment table.
  std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
  std::iota(previous.begin(), previous.end(), 0);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    std::size_t rowLeast = current[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        current[j] = std::min(current[j], before[j - 2] + 1);
      rowLeast = std::min(rowLeast, current[j]);
    }
    if (rowLeast > limit) return limit + 1;
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return std::min(previous[b.size()], limit + 1);
}

std::vector<std::string> correctionsOf(std::string_view word, const std::string& stem,
                                       const std::vector<std::string>& indexStems) {
  const std::string foldedText = text::folded(word);
  const std::u32string folded = characters(foldedText);
  const std::size_t letters = folded.size();
  if (letters < 5 || std::binary_search(indexStems.begin(), indexStems.end(), stem)) return {};
  // A word of the same family first: the longest stem of the index that begins the word and
  // covers most of it («presidencial» → «president…»), as a derived form is meant.
  for (std::size_t length = letters; length >= 5 && 10 * length >= 7 * letters; --length) {
    std::string start = text::firstCharacters(foldedText, length);
    if (std::binary_search(indexStems.begin(), indexStems.end(), start)) return {std::move(start)};
  }
  const std::size_t limit = letters >= 9 ? 2 : 1;
  const std::u32string typed = characters(stem);
  // The stems near the word's own stem; else, since a slip in a word's ending can hide its stem
  // («distritacoin»), the stems near a start of the word that covers most of it.
  std::vector<std::pair<std::size_t, std::string>> near, nearStart;
  for (const std::string& candidate : indexStems) {
    const std::u32string letters32 = characters(candidate);
    const std::size_t distance = editDistance(typed, letters32, limit);
    if (distance <= limit) near.emplace_back(distance, candidate);
    if (!near.empty() || letters32.size() < 5 || 2 * letters32.size() < letters) continue;
    std::size_t least = limit + 1;
    for (std::size_t end = letters32.size() > limit ? letters32.size() - limit : 0;
         end <= std::min(letters, letters32.size() + limit); ++end)
      least = std::min(least,
                       editDistance(std::u32string_view(folded).substr(0, end), letters32, limit));
    if (least <= limit) nearStart.emplace_back(least, candidate);
  }
  if (near.empty()) near = std::move(nearStart);
  // Only the closest: a stem one edit away hides those two edits away.
  std::stable_sort(near.begin(), near.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> corrections;
  for (std::size_t k = 0;
       k < near.size() && k < kMaxCorrections && near[k].first == near.front().first; ++k)
    corrections.push_back(near[k].second);
  return corrections;
}

std::vector<std::string> closestTexts(std::string_view typed,
                                      const std::vector<std::string>& candidates,
                                      std::size_t count) {
  const std::u32string wanted = characters(text::folded(typed));
  if (wanted.empty()) return {};
  const std::size_t limit = std::max<std::size_t>(2, wanted.size() / 3);
  // Ranked by (0 for a prefix, 1 for a near text; then its length or its edits).
  std::vector<std::pair<std::pair<int, std::size_t>, const std::string*>> ranked;
  for (const std::string& candidate : candidates) {
    const std::u32string letters = characters(text::folded(candidate));
    if (letters.empty()) continue;
    if (letters.starts_with(wanted) || wanted.starts_with(letters)) {
      ranked.push_back({{0, letters.size()}, &candidate});
      continue;
    }
    const std::size_t distance = editDistance(wanted, letters, limit);
    if (distance <= limit) ranked.push_back({{1, distance}, &candidate});
  }
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> closest;
  for (std::size_t k = 0; k < ranked.size() && k < count; ++k) closest.push_back(*ranked[k].second);
  return closest;
}

}  // namespace store
