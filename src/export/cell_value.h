#pragma once
// How a data cell takes its text: as if typed, so that a text that reads as a number becomes
// a number. Nothing a record holds ever becomes a formula.
#include <optional>
#include <string_view>

namespace exporting {

// The number a text reads as, written as this data writes numbers (Mexican usage): "," groups
// the thousands in threes and "." is the decimal point ("12", "-3", "2.5", "1,000",
// "1,234,567.25"). Anything else, even close ("2,5", "1,00", "1.2.3", " 5"), stays a text, and
// so do texts of more than 15 significant digits, so that no digit is lost.
std::optional<double> typedNumber(std::string_view text);

}  // namespace exporting
