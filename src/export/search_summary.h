#pragma once
// The totals of a search, counted as its records stream by: initiatives (distinct codes) and
// records, and initiatives by legislature and status, by party, by general topic and by year
// of presentation. An initiative counts once in each row it belongs to, however many records
// it has; a party named in several of partido_1 to partido_5 counts once, and «No aplica» there
// names no party.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "export/record_reader.h"

namespace exporting {

// The text a missing value shows in the tables.
inline constexpr const char* kNoValue = "(sin dato)";

struct CountRow {
  std::string value;
  long long initiatives = 0;
  friend bool operator==(const CountRow&, const CountRow&) = default;
};

struct SearchSummary {
  long long initiatives = 0;
  long long records = 0;
  // Legislatures in their order (LVII before LXI), statuses alphabetically; cell [l][s] counts
  // the initiatives of legislature l in status s, total[l] those of legislature l.
  std::vector<std::string> legislatures;
  std::vector<std::string> statuses;
  std::vector<std::vector<long long>> byLegislatureAndStatus;
  std::vector<long long> byLegislature;
  std::vector<CountRow> byParty;         // most initiatives first
  std::vector<CountRow> byGeneralTopic;  // most initiatives first
  std::vector<CountRow> byYear;          // earliest first
};

class SummaryCounter {
 public:
  void add(const InitiativeRecord& record);
  // Ends the count and gives its tables.
  SearchSummary summary();

 private:
  // A value of one table's rows, interned: its number among the values seen so far.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  struct Values {
    // Looked up by view, so that no text is copied for a value seen before.
    std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> numbers;
    std::vector<std::string> texts;
    std::uint32_t number(std::string_view value);
  };
  enum Table : std::uint64_t { Legislature, Status, LegislatureStatus, Party, Topic, Year };
  static std::uint64_t mark(Table table, std::uint64_t value) { return table << 56 | value; }

  void endInitiative();
  std::uint32_t combination(std::vector<std::uint64_t>&& marks);

  Values legislatures_, statuses_, parties_, topics_, years_;
  std::unordered_map<std::uint64_t, long long> counts_;  // by mark
  long long initiatives_ = 0;
  long long records_ = 0;

  // The records of one initiative normally come together: they are gathered here, and the
  // initiative is counted when the code changes.
  std::string code_;
  std::vector<std::uint64_t> marks_;
  // Every initiative already counted, by a 64-bit hash of its code, with the rows it was
  // counted in (a combination number), so that records of it arriving later count only in
  // rows it was not yet counted in. Open addressing, 12 bytes a slot, in 64 shards that grow
  // one at a time, so that growing never holds two copies of the whole table.
  struct Shard {
    std::vector<std::uint64_t> keys;  // 0: a free slot
    std::vector<std::uint32_t> combinationOf;
    std::size_t used = 0;
    std::uint32_t* find(std::uint64_t key);
    void insert(std::uint64_t key, std::uint32_t combination);
    void grow();
  };
  static constexpr int kShardBits = 6;
  std::vector<Shard> shards_ = std::vector<Shard>(std::size_t{1} << kShardBits);
  std::map<std::vector<std::uint64_t>, std::uint32_t> combinationNumbers_;
  std::vector<const std::vector<std::uint64_t>*> combinations_;
};

}  // namespace exporting
