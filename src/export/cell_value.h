#pragma once
// How a data cell takes its value: a number the database holds as it is held, and a text as if
// typed, so that a text that reads as a number becomes a number. Nothing a record holds ever
// becomes a formula.
#include <cstdint>
#include <optional>
#include <string_view>

#include "database/stored_value.h"

namespace exporting {

// How the database holds one of a record's values: its storage class, and the number of an
// Integer or a Real exactly as stored.
struct HeldValue {
  database::StorageClass storageClass = database::StorageClass::Null;
  std::int64_t integer = 0;
  double real = 0;
};

// The number a data cell holds for a value held as `held` whose text is `text`: an Integer or a
// finite Real as it is held, and any other value's text as typedNumber reads it. An Integer of
// more than 15 digits stays its text, as a typed one does, so that no digit is lost.
std::optional<double> cellNumber(const HeldValue& held, std::string_view text);

// The number a text reads as, written as this data writes numbers (Mexican usage): "," groups
// the thousands in threes and "." is the decimal point ("12", "-3", "2.5", "1,000",
// "1,234,567.25"). Anything else, even close ("2,5", "1,00", "1.2.3", " 5"), stays a text, and
// so do texts of more than 15 significant digits, so that no digit is lost.
std::optional<double> typedNumber(std::string_view text);

}  // namespace exporting
