#include "platform/link_formula.h"


namespace platform {

namespace {

constexpr std::size_t kMaxLiteralCharacters = 255;

// Characters as a spreadsheet counts them (UTF-16 units): four-byte sequences count twice.
std::size_t spreadsheetLength(std::string_view utf8) {
  std::size_t units = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) != 0x80) ++units;
    if (c >= 0xF0) ++units;
  }
  return units;
}

// A text that one string literal holds as it is: no control character, no quote, no "_x" that
// a reader could take for an escape, and short enough.
bool fitsOneLiteral(std::string_view text) {
  if (text.empty() || text.size() > 4 * kMaxLiteralCharacters) return false;
  char previous = '\0';
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '"' || (c == 'x' && previous == '_')) return false;
    previous = c;
  }
  return spreadsheetLength(text) <= kMaxLiteralCharacters;
}

}  // namespace

std::string formulaStringExpression(std::string_view text) {
  if (fitsOneLiteral(text)) {
    std::string literal;
    literal.reserve(text.size() + 2);
    literal += '"';
    literal += text;
    literal += '"';
    return literal;
  }
  std::string expression;
  expression.reserve(text.size() + 8);
  std::string literal;           // the literal being built, without its quotes
  literal.reserve(text.size() < 2 * kMaxLiteralCharacters ? text.size() + 8 : 2 * kMaxLiteralCharacters);
  std::size_t literalUnits = 0;  // its length as the spreadsheet counts it
  auto closeLiteral = [&] {
    if (literal.empty()) return;
    if (!expression.empty()) expression += '&';
    expression += '"';
    expression += literal;
    expression += '"';
    literal.clear();
    literalUnits = 0;
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x20) {
      closeLiteral();
      if (!expression.empty()) expression += '&';
      expression += "CHAR(" + std::to_string(lead) + ")";
      ++i;
      continue;
    }
    std::size_t length = 1;
    while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80)
      ++length;
    const std::string_view character = text.substr(i, length);
    const std::size_t units = (character == "\"" || lead >= 0xF0) ? 2 : 1;
    if (literalUnits + units > kMaxLiteralCharacters || (character == "x" && literal.ends_with('_')))
      closeLiteral();
    if (character == "\"") literal += "\"\"";
    else literal += character;
    literalUnits += units;
    i += length;
  }
  closeLiteral();
  return expression.empty() ? "\"\"" : expression;
}

std::optional<std::string> hyperlinkFormula(std::string_view address, std::string_view text) {
  if (spreadsheetLength(address) > kMaxFormulaLinkAddress) return std::nullopt;
  std::string formula = "HYPERLINK(" + formulaStringExpression(address) + "," +
                        formulaStringExpression(text) + ")";
  if (spreadsheetLength(formula) + 1 > kMaxFormulaCharacters) return std::nullopt;  // with its "="
  return formula;
}

}  // namespace platform
