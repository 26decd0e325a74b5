#include "store/distinct_values.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>

namespace store {

void ExactValues::add(int column, int storageClass, std::string_view text, std::uint64_t position) {
  std::size_t& previous = previous_[column];
  if (previous < values_.size() && values_[previous].storageClass == storageClass &&
      values_[previous].text == text) {
    values_[previous].see(position);
    return;
  }
  std::string otherKey;
  if (storageClass != SQLITE_TEXT) {
    otherKey = static_cast<char>(storageClass);
    otherKey += text;
  }
  auto& index = storageClass == SQLITE_TEXT ? texts_ : others_;
  const std::string_view key = storageClass == SQLITE_TEXT ? text : std::string_view(otherKey);
  if (const auto found = index.find(key); found != index.end()) {
    previous = found->second;
    values_[previous].see(position);
    return;
  }
  previous = values_.size();
  index.emplace(std::string(key), previous);
  values_.push_back({storageClass, std::string(text), position, position});
}

namespace {

int classRank(int storageClass) {
  switch (storageClass) {
    case SQLITE_NULL: return 0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return 1;
    case SQLITE_TEXT: return 2;
    default: return 3;
  }
}

}  // namespace

int compareAsTheEngine(const database::jet::SpanishCollation& collation, const SeenValue& a, const SeenValue& b) {
  const int rankA = classRank(a.storageClass), rankB = classRank(b.storageClass);
  if (rankA != rankB) return rankA < rankB ? -1 : 1;
  switch (rankA) {
    case 0: return 0;
    case 1: {
      const double x = std::strtod(a.text.c_str(), nullptr), y = std::strtod(b.text.c_str(), nullptr);
      return x < y ? -1 : (y < x ? 1 : 0);
    }
    case 2: return collation.compare(a.text, b.text);
    default: return a.text.compare(b.text);
  }
}

std::vector<ValueGroup> groupEqualValues(const database::jet::SpanishCollation& collation,
                                         std::vector<const SeenValue*> values) {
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
