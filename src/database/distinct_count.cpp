#include "database/distinct_count.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace database {

namespace {

// The distinct keys seen: their bytes one after another in one buffer, and an open-addressing
// table of their hashes (a power of two of slots, at most half full) pointing into it. No
// allocation per key, and a lookup mostly touches one slot.
class KeySet {
 public:
  std::size_t size() const { return entries_.size(); }

  void insert(std::string_view key) {
    if (2 * (entries_.size() + 1) > slots_.size()) grow();
    const std::uint64_t hash = hashOf(key);
    for (std::size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      Slot& slot = slots_[i];
      if (slot.hash == 0) {
        slot = {hash, static_cast<std::uint32_t>(entries_.size())};
        entries_.push_back({bytes_.size(), key.size()});
        bytes_.append(key);
        return;
      }
      if (slot.hash == hash) {
        const Entry& entry = entries_[slot.entry];
        if (std::string_view(bytes_).substr(entry.begin, entry.length) == key) return;
      }
    }
  }

 private:
  struct Slot {
    std::uint64_t hash;  // 0: empty
    std::uint32_t entry;
  };
  struct Entry {
    std::size_t begin, length;
  };

  static std::uint64_t hashOf(std::string_view key) {
    const std::uint64_t hash = std::hash<std::string_view>{}(key);
    return hash == 0 ? 1 : hash;
  }

  void grow() {
    std::vector<Slot> slots(std::max<std::size_t>(1024, 2 * slots_.size()), Slot{0, 0});
    for (const Slot& slot : slots_) {
      if (slot.hash == 0) continue;
      std::size_t i = slot.hash & (slots.size() - 1);
      while (slots[i].hash != 0) i = (i + 1) & (slots.size() - 1);
      slots[i] = slot;
    }
    slots_.swap(slots);
  }

  std::vector<Slot> slots_;
  std::vector<Entry> entries_;
  std::string bytes_;
};

struct DistinctValues {
  KeySet seen;
  std::string key;   // the value being looked up, reused from row to row
  std::string last;  // the one before it: records of one value often come one after another
};

// The key of a value: its kind, then its bytes. A number is an integer key whenever it equals
// one (2.0 is the same value as 2), else the bits of its double.
void makeKey(sqlite3_value* value, std::string& key) {
  key.clear();
  auto appendBytes = [&](const void* bytes, std::size_t size) {
    key.append(static_cast<const char*>(bytes), size);
  };
  const int type = sqlite3_value_type(value);
  switch (type) {
    case SQLITE_INTEGER: {
      const sqlite3_int64 number = sqlite3_value_int64(value);
      key += 'i';
      appendBytes(&number, sizeof number);
      return;
    }
    case SQLITE_FLOAT: {
      const double number = sqlite3_value_double(value);
      // The range of a 64-bit integer: -2^63 up to, not including, 2^63.
      if (number == std::floor(number) && number >= -9223372036854775808.0 &&
          number < 9223372036854775808.0) {
        const auto integer = static_cast<sqlite3_int64>(number);
        key += 'i';
        appendBytes(&integer, sizeof integer);
      } else {
        key += 'r';
        appendBytes(&number, sizeof number);
      }
      return;
    }
    default: {
      // Texts too are read as their bytes, in the file's encoding, as SQLite compares them
      // (reading them as text would first append a terminator, reallocating each one).
      const void* bytes = sqlite3_value_blob(value);
      key += type == SQLITE_TEXT ? 't' : 'b';
      if (bytes) appendBytes(bytes, static_cast<std::size_t>(sqlite3_value_bytes(value)));
      return;
    }
  }
}

void step(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  auto** state =
      static_cast<DistinctValues**>(sqlite3_aggregate_context(ctx, sizeof(DistinctValues*)));
  if (!state) return sqlite3_result_error_nomem(ctx);
  try {
    if (!*state) *state = new DistinctValues;
    DistinctValues& values = **state;
    makeKey(argv[0], values.key);
    if (values.key == values.last) return;
    values.seen.insert(values.key);
    values.last.swap(values.key);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  }
}

void final(sqlite3_context* ctx) {
  auto** state = static_cast<DistinctValues**>(sqlite3_aggregate_context(ctx, 0));
  DistinctValues* values = state ? *state : nullptr;
  sqlite3_result_int64(ctx, values ? static_cast<sqlite3_int64>(values->seen.size()) : 0);
  delete values;
}

}  // namespace

int installDistinctCount(sqlite3* db) {
  return sqlite3_create_function_v2(db, "count_distinct", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                    nullptr, nullptr, step, final, nullptr);
}

}  // namespace database
