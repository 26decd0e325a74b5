/*
 * Counts a search's records as they stream in, once per initiative in each row it belongs to.
 * `add` interns each shown value as a dense number per table and turns it into a 64-bit mark. The
 * mark holds the table in its top byte and the value below. Marks gather while the code stays the
 * same, and `endInitiative` counts them when the code changes. A sharded open-addressing table
 * remembers each code's hash with the mark set it was counted in, so a code that comes back adds
 * only its new marks. `summary` flushes the last initiative, frees the shards and turns the counts
 * into sorted tables.
 */
#include "export/search_summary.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>

#include "export/columns.h"
#include "text/text.h"

namespace exporting {

namespace {

// Indexes into `record.values`; the party columns run from 9 to 13 inclusive, which makes five
// columns.
constexpr int kCodigo = 1, kLegislatura = 2, kTemaGeneral = 3, kFirstParty = 9, kLastParty = 13,
              kAnio = 16, kStatus = 17;

// What a party column holds when the initiative came from no party.
constexpr std::string_view kNoParty = "No aplica";

// Empty values become the shared missing text, so they all fall into one row.
std::string_view shown(std::string_view value) { return value.empty() ? kNoValue : value; }

// The value of a Roman numeral such as "LVIII"; nothing for any other text.
std::optional<int> romanValue(std::string_view text) {
  // Any character that isn't a numeral gives 0, which the loop below takes as "not Roman".
  auto digit = [](char c) {
    switch (c) {
      case 'I':
        return 1;
      case 'V':
        return 5;
      case 'X':
        return 10;
      case 'L':
        return 50;
      case 'C':
        return 100;
      case 'D':
        return 500;
      case 'M':
        return 1000;
      default:
        return 0;
    }
  };
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int d = digit(text[i]);
    if (d == 0) return std::nullopt;
    // A digit smaller than the next one is subtracted. "XIV" gives 10 − 1 + 5 = 14, and "LVIII"
    // gives 50 + 5 + 1 + 1 + 1 = 58.
    const int next = i + 1 < text.size() ? digit(text[i + 1]) : 0;
    value += d < next ? -d : d;
  }
  return value;
}

// Legislatures by number, then other texts alphabetically, the missing value last.
bool legislatureBefore(const std::string& a, const std::string& b) {
  const bool aMissing = a == kNoValue, bMissing = b == kNoValue;
  // When exactly one value is missing, `a` comes first only if `b` is the missing one.
  if (aMissing != bMissing) return bMissing;
  const auto ra = romanValue(a), rb = romanValue(b);
  // Numerals come before other texts; past this check, `ra` and `rb` are either both set or both
  // empty.
  if (ra.has_value() != rb.has_value()) return ra.has_value();
  if (ra && *ra != *rb) return *ra < *rb;
  return a < b;
}

// Years by number, then other texts, the missing value last.
bool yearBefore(const std::string& a, const std::string& b) {
  const bool aMissing = a == kNoValue, bMissing = b == kNoValue;
  if (aMissing != bMissing) return bMissing;
  const bool aNumber = !a.empty() && a.find_first_not_of("0123456789") == std::string::npos;
  const bool bNumber = !b.empty() && b.find_first_not_of("0123456789") == std::string::npos;
  if (aNumber != bNumber) return aNumber;
  // Digit-only texts compare by length first, so "999" precedes "2001" even though it is greater
  // as text.
  if (aNumber && a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

std::uint64_t codeHash(std::string_view code) {
  std::uint64_t h = std::hash<std::string_view>{}(code);
  // Spread the bits (the finaliser of MurmurHash3), so that linear probing finds short runs.
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return h == 0 ? 1 : h;  // 0 marks a free slot
}

}  // namespace

// Numbers follow first-seen order, 0, 1, 2…, which `summary` relies on as indices into `texts`.
// The map keeps its own copy of each text as key, so growth of `texts` doesn't disturb lookups.
std::uint32_t SummaryCounter::Values::number(std::string_view value) {
  const auto found = numbers.find(value);
  if (found != numbers.end()) return found->second;
  const auto number = static_cast<std::uint32_t>(texts.size());
  texts.emplace_back(value);
  numbers.emplace(texts.back(), number);
  return number;
}

void SummaryCounter::add(const InitiativeRecord& record) {
  ++records_;
  const auto& values = record.values;
  const std::string& code = values[kCodigo];
  // The first record, or a change of code, closes the gathered initiative first; `records_ == 1`
  // avoids closing one before anything was gathered.
  if (records_ == 1 || code != code_) {
    if (records_ > 1) endInitiative();
    code_ = code;
  }
  auto value = [&](int column) {
    return shown(text::trimmedBlanks(values[static_cast<std::size_t>(column)]));
  };
  const std::uint64_t legislature = legislatures_.number(value(kLegislatura));
  const std::uint64_t status = statuses_.number(value(kStatus));
  marks_.push_back(mark(Legislature, legislature));
  // Packs legislature above status: legislature 2 with status 5 gives `2 << 28 | 5`, which stays
  // distinct while statuses number below 2^28.
  marks_.push_back(mark(LegislatureStatus, legislature << 28 | status));
  marks_.push_back(mark(Topic, topics_.number(value(kTemaGeneral))));
  marks_.push_back(mark(Year, years_.number(value(kAnio))));
  // Blank and «No aplica» columns add nothing, and a party named twice is reduced to one mark in
  // `endInitiative`.
  for (int column = kFirstParty; column <= kLastParty; ++column) {
    const auto party = text::trimmedBlanks(values[static_cast<std::size_t>(column)]);
    if (!party.empty() && party != kNoParty) marks_.push_back(mark(Party, parties_.number(party)));
  }
}

// Interns a sorted mark set. `combinations_` points at the map's keys, whose addresses `std::map`
// keeps across later inserts.
std::uint32_t SummaryCounter::combination(std::vector<std::uint64_t>&& marks) {
  const auto [at, added] = combinationNumbers_.emplace(
      std::move(marks), static_cast<std::uint32_t>(combinations_.size()));
  if (added) combinations_.push_back(&at->first);
  return at->second;
}

std::uint32_t* SummaryCounter::Shard::find(std::uint64_t key) {
  if (keys.empty()) return nullptr;
  const std::size_t mask = keys.size() - 1;
  // Sizes are powers of two, 64 and then doubling, so `& mask` wraps the probe. A free slot always
  // exists because `insert` keeps the load at or under three quarters.
  for (std::size_t slot = key & mask;; slot = (slot + 1) & mask) {
    if (keys[slot] == key) return &combinationOf[slot];
    if (keys[slot] == 0) return nullptr;
  }
}

void SummaryCounter::Shard::insert(std::uint64_t key, std::uint32_t combination) {
  // For an empty shard (0 + 1) × 4 > 0, so it allocates 64 slots. At 64 slots with 48 used, 49 × 4
  // = 196 > 192, so it doubles to 128.
  if ((used + 1) * 4 > keys.size() * 3) grow();
  const std::size_t mask = keys.size() - 1;
  std::size_t slot = key & mask;
  while (keys[slot] != 0) slot = (slot + 1) & mask;
  keys[slot] = key;
  combinationOf[slot] = combination;
  ++used;
}

void SummaryCounter::Shard::grow() {
  Shard bigger;
  bigger.keys.assign(keys.empty() ? 64 : keys.size() * 2, 0);
  bigger.combinationOf.assign(bigger.keys.size(), 0);
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i] != 0) bigger.insert(keys[i], combinationOf[i]);
  *this = std::move(bigger);
}

void SummaryCounter::endInitiative() {
  // Sorting and removing duplicates make the marks a set, as `set_difference` and `set_union`
  // require.
  std::sort(marks_.begin(), marks_.end());
  marks_.erase(std::unique(marks_.begin(), marks_.end()), marks_.end());
  const std::uint64_t key = codeHash(code_);
  // The top 6 bits of the hash choose the shard, and `find` and `insert` take the slot from the
  // low bits.
  Shard& shard = shards_[key >> (64 - kShardBits)];
  if (std::uint32_t* earlier = shard.find(key)) {
    // Records of an initiative counted before: only its new rows count.
    const std::vector<std::uint64_t>& counted = *combinations_[*earlier];
    std::vector<std::uint64_t> fresh, all;
    std::set_difference(marks_.begin(), marks_.end(), counted.begin(), counted.end(),
                        std::back_inserter(fresh));
    // Example: a code first counted with {legislature LVIII, year 2001} returns with year 2002.
    // Only the 2002 mark is incremented, and the code's set becomes the union of the three marks.
    for (const std::uint64_t m : fresh) ++counts_[m];
    std::set_union(marks_.begin(), marks_.end(), counted.begin(), counted.end(),
                   std::back_inserter(all));
    *earlier = combination(std::move(all));
  } else {
    ++initiatives_;
    for (const std::uint64_t m : marks_) ++counts_[m];
    // `marks_` is copied because it is cleared just below.
    shard.insert(key, combination(std::vector<std::uint64_t>(marks_)));
  }
  marks_.clear();
}

SearchSummary SummaryCounter::summary() {
  // Each `add` pushes at least four marks, so `marks_` is empty only when no record came in.
  if (!marks_.empty()) endInitiative();
  // The codes are no longer needed: their memory goes before the workbook is put together.
  for (Shard& shard : shards_) shard = Shard();
  SearchSummary summary;
  summary.initiatives = initiatives_;
  summary.records = records_;
  // A mark that was never counted reads as 0.
  auto count = [&](Table table, std::uint64_t value) {
    const auto found = counts_.find(mark(table, value));
    return found == counts_.end() ? 0LL : found->second;
  };

  std::vector<std::uint32_t> legislatures(legislatures_.texts.size()),
      statuses(statuses_.texts.size());
  for (std::uint32_t i = 0; i < legislatures.size(); ++i) legislatures[i] = i;
  for (std::uint32_t i = 0; i < statuses.size(); ++i) statuses[i] = i;
  // Indices are sorted rather than texts, because the interned numbers are still needed to look up
  // the counts.
  std::sort(legislatures.begin(), legislatures.end(), [&](auto a, auto b) {
    return legislatureBefore(legislatures_.texts[a], legislatures_.texts[b]);
  });
  std::sort(statuses.begin(), statuses.end(),
            [&](auto a, auto b) { return statuses_.texts[a] < statuses_.texts[b]; });
  for (const auto s : statuses) summary.statuses.push_back(statuses_.texts[s]);
  for (const auto l : legislatures) {
    summary.legislatures.push_back(legislatures_.texts[l]);
    summary.byLegislature.push_back(count(Legislature, l));
    auto& row = summary.byLegislatureAndStatus.emplace_back();
    for (const auto s : statuses)
      row.push_back(count(LegislatureStatus, std::uint64_t{l} << 28 | s));
  }

  auto rows = [&](Table table, const Values& values) {
    std::vector<CountRow> rows;
    for (std::uint32_t i = 0; i < values.texts.size(); ++i)
      rows.push_back({values.texts[i], count(table, i)});
    return rows;
  };
  // Ties in count fall back to alphabetical order of the value.
  auto mostFirst = [](const CountRow& a, const CountRow& b) {
    return a.initiatives != b.initiatives ? a.initiatives > b.initiatives : a.value < b.value;
  };
  summary.byParty = rows(Party, parties_);
  std::sort(summary.byParty.begin(), summary.byParty.end(), mostFirst);
  summary.byGeneralTopic = rows(Topic, topics_);
  std::sort(summary.byGeneralTopic.begin(), summary.byGeneralTopic.end(), mostFirst);
  summary.byYear = rows(Year, years_);
  std::sort(summary.byYear.begin(), summary.byYear.end(),
            [](const CountRow& a, const CountRow& b) { return yearBefore(a.value, b.value); });
  return summary;
}

}  // namespace exporting
