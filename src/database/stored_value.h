#pragma once
// A value as the database holds it, in the program's own terms: readers above the database
// layer learn a value's kind and number from here, never from the engine's constants or by
// reading its text back.
#include <cstdint>
#include <string_view>

namespace database {

// The kinds of value a column of a row can hold.
enum class StorageClass { Null, Integer, Real, Text, Blob };

// One value of a row: its storage class, its text (Null as "", numbers as a user writes them:
// 5, not 5.0), and the number of an Integer or a Real exactly as stored.
struct StoredValue {
  StorageClass storageClass = StorageClass::Null;
  std::string_view text;
  std::int64_t integer = 0;  // of an Integer
  double real = 0;           // of a Real
};

}  // namespace database
