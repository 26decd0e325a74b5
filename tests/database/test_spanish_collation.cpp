// Texts of printable ASCII are compared by a table of the collator's own order instead of by
// ICU: every text of one or two such characters, and longer ones, must keep exactly the order
// and the equalities that ICU gives them.
#include <gtest/gtest.h>

#include <unicode/ucol.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/jet/spanish_collation.h"

namespace {

int sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

TEST(SpanishCollation, PrintableAsciiComparesAsIcuDoes) {
  std::vector<std::string> texts;
  for (char a = ' '; a <= '~'; ++a) {
    texts.emplace_back(1, a);
    for (char b = ' '; b <= '~'; ++b) texts.push_back({a, b});
  }
  for (const char* text : {"PRD", "prd", "Prd ", "Grupo Parlamentario del PRD",
                           "Grupo parlamentario del PRD", "1-LVII", "10-LVII", "1-lvii", "a-b",
                           "a b", "ab", "a_b", "a.b", "", "LX", "LXI", "lx~", "Z9", "z10"})
    texts.emplace_back(text);
  UCollator* icu = database::jet::openSpanishCollator();
  ASSERT_NE(icu, nullptr);
  auto icuCompare = [&](const std::string& a, const std::string& b) {
    UErrorCode status = U_ZERO_ERROR;
    return static_cast<int>(ucol_strcollUTF8(icu, a.data(), static_cast<int32_t>(a.size()),
                                             b.data(), static_cast<int32_t>(b.size()), &status));
  };
  std::stable_sort(texts.begin(), texts.end(),
                   [&](const auto& a, const auto& b) { return icuCompare(a, b) < 0; });
  // Neighbours in ICU's order, equal ones included: the same answer both ways round.
  int equalNeighbours = 0;
  for (std::size_t i = 1; i < texts.size(); ++i) {
    const int expected = icuCompare(texts[i - 1], texts[i]);
    ASSERT_EQ(sign(database::jet::compareSpanish(icu, texts[i - 1], texts[i])), expected)
        << texts[i - 1] << " / " << texts[i];
    ASSERT_EQ(sign(database::jet::compareSpanish(icu, texts[i], texts[i - 1])), -expected)
        << texts[i] << " / " << texts[i - 1];
    equalNeighbours += expected == 0;
  }
  // And pairs far apart.
  for (std::size_t i = 0; i < texts.size(); i += 7) {
    const std::size_t j = (i * 7919) % texts.size();
    ASSERT_EQ(sign(database::jet::compareSpanish(icu, texts[i], texts[j])),
              icuCompare(texts[i], texts[j]))
        << texts[i] << " / " << texts[j];
  }
  ucol_close(icu);
  EXPECT_GT(equalNeighbours, 26 * 69);  // letter case makes equal texts
}
