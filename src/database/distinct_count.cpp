#include "database/distinct_count.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <queue>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace database {

namespace {

// The memory the distinct keys of one count may take before they go to disk: a search over a
// million records with as many different codes stays within it or a few runs of it.
constexpr sqlite3_int64 kMemoryBudget = 8 << 20;

// Keys written to a temporary file in sorted runs, each once, when the distinct keys outgrow the
// memory they may take; their count across the runs is found by merging the runs.
class SpilledRuns {
 public:
  SpilledRuns() : file_(std::tmpfile()) {
    if (!file_) throw std::runtime_error("no se pudo crear un archivo temporal");
  }
  ~SpilledRuns() { std::fclose(file_); }
  SpilledRuns(const SpilledRuns&) = delete;
  SpilledRuns& operator=(const SpilledRuns&) = delete;

  // Writes `keys`, sorted and each once, as one run: each key its length, then its bytes.
  void write(const std::vector<std::string_view>& keys) {
    const long start = std::ftell(file_);
    for (std::string_view key : keys) {
      const auto length = static_cast<std::uint32_t>(key.size());
      if (std::fwrite(&length, sizeof length, 1, file_) != 1 ||
          std::fwrite(key.data(), 1, key.size(), file_) != key.size())
        throw std::runtime_error("no se pudo escribir en un archivo temporal");
    }
    runs_.push_back({start, std::ftell(file_)});
  }

  // How many different keys the runs hold together.
  std::size_t distinct() {
    if (std::fflush(file_) != 0)
      throw std::runtime_error("no se pudo escribir en un archivo temporal");
    std::vector<RunReader> readers;
    readers.reserve(runs_.size());
    for (const auto& [start, end] : runs_) readers.emplace_back(fileno(file_), start, end);
    const auto later = [&](std::size_t a, std::size_t b) {
      return readers[a].key() > readers[b].key();
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> next(later);
    for (std::size_t r = 0; r < readers.size(); ++r)
      if (readers[r].advance()) next.push(r);
    std::size_t count = 0;
    std::string last;
    while (!next.empty()) {
      const std::size_t r = next.top();
      next.pop();
      if (count == 0 || readers[r].key() != last) {
        ++count;
        last = readers[r].key();
      }
      if (readers[r].advance()) next.push(r);
    }
    return count;
  }

 private:
  // One run read back in large pieces.
  class RunReader {
   public:
    RunReader(int fd, long start, long end) : fd_(fd), at_(start), end_(end) {}
    std::string_view key() const { return key_; }
    bool advance() {
      std::uint32_t length = 0;
      if (!read(&length, sizeof length)) return false;
      key_.resize(length);
      if (!read(key_.data(), length))
        throw std::runtime_error("no se pudo leer un archivo temporal");
      return true;
    }

   private:
    bool read(void* out, std::size_t size) {
      auto* bytes = static_cast<char*>(out);
      while (size > 0) {
        if (from_ == buffer_.size()) {
          if (at_ >= end_) return false;
          buffer_.resize(static_cast<std::size_t>(std::min<long>(end_ - at_, kPiece)));
          const ssize_t got = ::pread(fd_, buffer_.data(), buffer_.size(), at_);
          if (got <= 0) throw std::runtime_error("no se pudo leer un archivo temporal");
          buffer_.resize(static_cast<std::size_t>(got));
          at_ += got;
          from_ = 0;
        }
        const std::size_t taken = std::min(size, buffer_.size() - from_);
        std::memcpy(bytes, buffer_.data() + from_, taken);
        from_ += taken, bytes += taken, size -= taken;
      }
      return true;
    }

    static constexpr long kPiece = 64 * 1024;
    int fd_;
    long at_, end_;
    std::vector<char> buffer_;
    std::size_t from_ = 0;
    std::string key_;
  };

  std::FILE* file_;
  std::vector<std::pair<long, long>> runs_;  // where each run starts and ends in the file
};

// The distinct keys seen: their bytes one after another in one buffer, and an open-addressing
// table of their hashes (a power of two of slots, at most half full) pointing into it. No
// allocation per key, and a lookup mostly touches one slot. Past `memoryBudget` bytes the keys
// go to disk in sorted runs (SpilledRuns) and the table starts again empty, so that the memory
// stays bounded however many values differ.
class KeySet {
 public:
  explicit KeySet(std::size_t memoryBudget) : budget_(memoryBudget) {}

  std::size_t distinct() {
    if (!spilled_) return entries_.size();
    spill();
    return spilled_->distinct();
  }

  void insert(std::string_view key) {
    if (2 * (entries_.size() + 1) > slots_.size()) {
      if (!entries_.empty() && 2 * slots_.size() * sizeof(Slot) + heldBytes() > budget_)
        spill();
      else
        grow();
    }
    const std::uint64_t hash = hashOf(key);
    for (std::size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      Slot& slot = slots_[i];
      if (slot.hash == 0) {
        slot = {hash, static_cast<std::uint32_t>(entries_.size())};
        entries_.push_back({bytes_.size(), key.size()});
        bytes_.append(key);
        break;
      }
      if (slot.hash == hash && textOf(entries_[slot.entry]) == key) return;
    }
    if (slots_.size() * sizeof(Slot) + heldBytes() > budget_) spill();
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

  std::string_view textOf(const Entry& entry) const {
    return std::string_view(bytes_).substr(entry.begin, entry.length);
  }

  std::size_t heldBytes() const { return entries_.capacity() * sizeof(Entry) + bytes_.capacity(); }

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

  // Writes the keys held as one sorted run and empties the table, keeping its room.
  void spill() {
    if (!spilled_) spilled_ = std::make_unique<SpilledRuns>();
    std::vector<std::string_view> keys;
    keys.reserve(entries_.size());
    for (const Entry& entry : entries_) keys.push_back(textOf(entry));
    std::sort(keys.begin(), keys.end());
    spilled_->write(keys);
    std::fill(slots_.begin(), slots_.end(), Slot{0, 0});
    entries_.clear();
    bytes_.clear();
  }

  std::size_t budget_;
  std::vector<Slot> slots_;
  std::vector<Entry> entries_;
  std::string bytes_;
  std::unique_ptr<SpilledRuns> spilled_;
};

struct DistinctValues {
  explicit DistinctValues(std::size_t memoryBudget) : seen(memoryBudget) {}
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

// count_distinct(x) keeps the default bound on its memory; count_distinct(x, bytes) the one given.
void step(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  auto** state =
      static_cast<DistinctValues**>(sqlite3_aggregate_context(ctx, sizeof(DistinctValues*)));
  if (!state) return sqlite3_result_error_nomem(ctx);
  try {
    if (!*state) {
      const sqlite3_int64 budget = argc > 1 ? sqlite3_value_int64(argv[1]) : kMemoryBudget;
      *state = new DistinctValues(static_cast<std::size_t>(std::max<sqlite3_int64>(budget, 0)));
    }
    DistinctValues& values = **state;
    makeKey(argv[0], values.key);
    if (values.key == values.last) return;
    values.seen.insert(values.key);
    values.last.swap(values.key);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  } catch (const std::exception& failure) {
    sqlite3_result_error(ctx, failure.what(), -1);
  }
}

void final(sqlite3_context* ctx) {
  auto** state = static_cast<DistinctValues**>(sqlite3_aggregate_context(ctx, 0));
  const std::unique_ptr<DistinctValues> values(state ? *state : nullptr);
  try {
    sqlite3_result_int64(ctx, values ? static_cast<sqlite3_int64>(values->seen.distinct()) : 0);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  } catch (const std::exception& failure) {
    sqlite3_result_error(ctx, failure.what(), -1);
  }
}

}  // namespace

int installDistinctCount(sqlite3* db) {
  for (const int arguments : {1, 2})
    if (const int rc = sqlite3_create_function_v2(db, "count_distinct", arguments,
                                                  SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                                  nullptr, step, final, nullptr);
        rc != SQLITE_OK)
      return rc;
  return SQLITE_OK;
}

}  // namespace database
