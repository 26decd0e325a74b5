#pragma once
// The distinct values of a list, found in one pass over the table and told apart as the
// database engine's DISTINCT and UNION tell them apart: the lists then hold exactly what
// their queries would return, at the cost of one scan instead of one scan per column.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "database/jet/spanish_collation.h"
#include "database/stored_value.h"

namespace store {

// One value as the engine holds it: its storage class, `text` as the list shows it, and the
// number of an Integer or a Real, which the engine compares exactly.
struct SeenValue {
  database::StorageClass storageClass = database::StorageClass::Null;
  std::string text;
  std::int64_t integer = 0;
  double real = 0;
  // Where it was first and last seen, in the engine's reading order (the scan may meet the
  // positions out of that order).
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  void see(std::uint64_t position) {
    first = std::min(first, position);
    last = std::max(last, position);
  }
};

// The values of one list, each spelling once, byte for byte, in the order first seen.
class ExactValues {
 public:
  // A value read from column `column` of the scan (0 to kMaxColumns - 1). Neighbouring rows
  // often repeat a column's value, which is then recognised without a look-up.
  void add(int column, const database::StoredValue& value, std::uint64_t position);
  static constexpr int kMaxColumns = 8;
  const std::vector<SeenValue>& values() const { return values_; }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  std::vector<SeenValue> values_;
  std::size_t previous_[kMaxColumns] = {};  // per column, the value its last row held
  std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> texts_;  // texts
  std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>>
      others_;  // class, then number or bytes
};

// How the engine orders two values of a column that compares text with `collation`: Null,
// then numbers, then texts, then blobs.
int compareAsTheEngine(const database::jet::SpanishCollation& collation, const SeenValue& a,
                       const SeenValue& b);

// Values that the engine holds equal (under `collation`), one group each, the groups in
// ascending order; which member a list shows is the caller's rule.
using ValueGroup = std::vector<const SeenValue*>;
std::vector<ValueGroup> groupEqualValues(const database::jet::SpanishCollation& collation,
                                         std::vector<const SeenValue*> values);

}  // namespace store
