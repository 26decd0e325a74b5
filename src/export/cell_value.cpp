#include "export/cell_value.h"

#include <charconv>
#include <cmath>
#include <string>

namespace exporting {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the run of digits that starts at `from`.
std::size_t digitRun(std::string_view text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && isDigit(text[end])) ++end;
  return end - from;
}

}  // namespace

std::optional<double> typedNumber(std::string_view text) {
  std::string plain;  // the number without its sign "+" and group separators
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') plain += '-';
    ++i;
  }
  // Whole part: plain digits ("1000", "05"), or groups of three after a lead of one to three
  // digits that does not start with a zero ("1,000", "12,345,678").
  const std::size_t lead = digitRun(text, i);
  if (lead == 0) return std::nullopt;
  plain.append(text.substr(i, lead));
  i += lead;
  if (i < text.size() && text[i] == ',') {
    if (lead > 3 || text[i - lead] == '0') return std::nullopt;
    while (i < text.size() && text[i] == ',') {
      if (digitRun(text, i + 1) != 3) return std::nullopt;
      plain.append(text.substr(i + 1, 3));
      i += 4;
    }
  }
  // Decimal part: a point and at least one digit.
  if (i < text.size() && text[i] == '.') {
    const std::size_t decimals = digitRun(text, i + 1);
    if (decimals == 0) return std::nullopt;
    plain.append(text.substr(i, decimals + 1));
    i += decimals + 1;
  }
  if (i != text.size()) return std::nullopt;

  // Leading zeros are not significant digits; more than 15 significant digits stay a text so
  // that no digit is lost.
  const auto firstSignificant = plain.find_first_of("123456789");
  std::size_t significant = 0;
  if (firstSignificant != std::string::npos)
    for (std::size_t j = firstSignificant; j < plain.size(); ++j) significant += isDigit(plain[j]);
  if (significant > 15) return std::nullopt;

  double value = 0;
  std::from_chars(plain.data(), plain.data() + plain.size(), value);
  return value == 0 ? 0.0 : value;  // "-0" is the number 0
}

std::optional<double> cellNumber(const HeldValue& held, std::string_view text) {
  constexpr std::int64_t kSixteenDigits = 1'000'000'000'000'000;
  switch (held.storageClass) {
    case database::StorageClass::Integer:
      if (held.integer <= -kSixteenDigits || held.integer >= kSixteenDigits) return std::nullopt;
      return static_cast<double>(held.integer);
    case database::StorageClass::Real:
      if (!std::isfinite(held.real)) return std::nullopt;
      return held.real == 0 ? 0.0 : held.real;  // -0 is the number 0
    default:
      return typedNumber(text);
  }
}

}  // namespace exporting
