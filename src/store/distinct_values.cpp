/*
 * Gathers the exact stored values of one or more columns and then groups them the way the engine's
 * comparison would. ExactValues::add keeps each distinct value once, told apart by storage class
 * and exact bytes, and records the positions where it is met. compareAsTheEngine orders Null
 * first, then numbers, then text by the Spanish collation, then blobs by bytes. groupEqualValues
 * sorts a list of kept values with that order and splits it into runs the engine treats as equal,
 * so callers can pick the first-met or last-met spelling of each run.
 */
#include "store/distinct_values.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace store {

using database::StorageClass;

namespace {

// The key of a value other than a text: its class, then its number's bytes (two numbers
// that read alike as text may differ) or a blob's bytes.
std::string otherKey(const database::StoredValue& value) {
  // The leading class byte keeps an Integer and a Real whose bytes happen to match from sharing a
  // key.
  std::string key(1, static_cast<char>(value.storageClass));
  const auto append = [&](const auto& number) {
    char bytes[sizeof number];
    std::memcpy(bytes, &number, sizeof number);
    key.append(bytes, sizeof bytes);
  };
  switch (value.storageClass) {
    case StorageClass::Integer:
      append(value.integer);
      break;
    case StorageClass::Real:
      append(value.real);
      break;
    default:
      key += value.text;
  }
  return key;
}

}  // namespace

void ExactValues::add(int column, const database::StoredValue& value, std::uint64_t position) {
  std::size_t& previous = previous_[column];
  // A repeat of the value this column added last is counted without a lookup; every field is
  // compared, so 1 and 1.0 are not taken for each other.
  if (previous < values_.size()) {
    const SeenValue& before = values_[previous];
    if (before.storageClass == value.storageClass && before.text == value.text &&
        before.integer == value.integer && before.real == value.real) {
      values_[previous].see(position);
      return;
    }
  }
  const bool isText = value.storageClass == StorageClass::Text;
  // The key is built before the view into it is taken, so the view stays valid through the lookup
  // and insert.
  const std::string nonTextKey = isText ? std::string() : otherKey(value);
  auto& index = isText ? texts_ : others_;
  const std::string_view key = isText ? value.text : std::string_view(nonTextKey);
  if (const auto found = index.find(key); found != index.end()) {
    previous = found->second;
    values_[previous].see(position);
    return;
  }
  // The index maps to the slot in values_, so values_ keeps distinct values in the order first
  // met.
  previous = values_.size();
  index.emplace(std::string(key), previous);
  values_.push_back(
      {value.storageClass, std::string(value.text), value.integer, value.real, position, position});
}

namespace {

int classRank(StorageClass storageClass) {
  switch (storageClass) {
    case StorageClass::Null:
      return 0;
    case StorageClass::Integer:
    case StorageClass::Real:
      return 1;
    case StorageClass::Text:
      return 2;
    case StorageClass::Blob:
      break;
  }
  return 3;
}

template <typename Number>
int compareValues(Number x, Number y) {
  return x < y ? -1 : (y < x ? 1 : 0);
}

// An Integer against a Real as the engine compares them: exactly, without rounding the
// integer to a double.
int compareIntegerWithReal(std::int64_t integer, double real) {
  // Reals beyond the int64 range lie above or below every integer, and truncating them would
  // overflow.
  if (real < -0x1p63) return 1;
  if (real >= 0x1p63) return -1;
  const double whole = std::trunc(real);
  const auto wholeInteger = static_cast<std::int64_t>(whole);
  if (integer != wholeInteger) return compareValues(integer, wholeInteger);
  // Same whole part, so the fraction decides: 3 against 3.5 gives 3.0 < 3.5, so -1; -3 against
  // -3.5 gives 1.
  return compareValues(whole, real);
}

int compareNumbers(const SeenValue& a, const SeenValue& b) {
  const bool integerA = a.storageClass == StorageClass::Integer,
             integerB = b.storageClass == StorageClass::Integer;
  if (integerA && integerB) return compareValues(a.integer, b.integer);
  if (integerA) return compareIntegerWithReal(a.integer, b.real);
  // The roles are swapped, so the sign is too.
  if (integerB) return -compareIntegerWithReal(b.integer, a.real);
  return compareValues(a.real, b.real);
}

}  // namespace

int compareAsTheEngine(const database::jet::SpanishCollation& collation, const SeenValue& a,
                       const SeenValue& b) {
  const int rankA = classRank(a.storageClass), rankB = classRank(b.storageClass);
  if (rankA != rankB) return rankA < rankB ? -1 : 1;
  switch (rankA) {
    case 0:
      return 0;
    case 1:
      return compareNumbers(a, b);
    case 2:
      return collation.compare(a.text, b.text);
    default:
      return a.text.compare(b.text);
  }
}

std::vector<ValueGroup> groupEqualValues(const database::jet::SpanishCollation& collation,
                                         std::vector<const SeenValue*> values) {
  // Stable sort keeps equal values in their input order, so each group lists them as they were
  // given.
  std::stable_sort(values.begin(), values.end(), [&](const SeenValue* a, const SeenValue* b) {
    return compareAsTheEngine(collation, *a, *b) < 0;
  });
  std::vector<ValueGroup> groups;
  for (const SeenValue* value : values) {
    if (groups.empty() || compareAsTheEngine(collation, *groups.back().front(), *value) != 0)
      groups.emplace_back();
    groups.back().push_back(value);
  }
  return groups;
}

}  // namespace store
