#pragma once
// How a data cell takes its text: as if typed, so that a text that reads as a number becomes
// a number. Nothing a record holds ever becomes a formula.
#include <optional>
#include <string_view>

namespace exporting {

// The number a text reads as ("12", "-3", "2,5", "2.5"), or nothing. Texts of more than 15
// significant digits stay texts so that no digit is lost.
std::optional<double> typedNumber(std::string_view text);

}  // namespace exporting
