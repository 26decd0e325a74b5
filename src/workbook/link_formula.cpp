#include "workbook/link_formula.h"

#include "text/ascii_run.h"

namespace workbook {

namespace {

constexpr std::size_t kMaxLiteralCharacters = 255;

// Characters as a spreadsheet counts them (UTF-16 units): four-byte sequences count twice.
// Never more than the byte count, so a text of at most N bytes is known to fit N characters.
std::size_t spreadsheetLength(std::string_view utf8) {
  std::size_t units = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) != 0x80) ++units;
    if (c >= 0xF0) ++units;
  }
  return units;
}

bool fitsCharacters(std::string_view utf8, std::size_t maxCharacters) {
  return utf8.size() <= maxCharacters || spreadsheetLength(utf8) <= maxCharacters;
}

// A text that one string literal holds as it is: no control character, no quote, no "_x" that
// a reader could take for an escape, and short enough.
bool fitsOneLiteral(std::string_view text) {
  if (text.empty() || text.size() > 4 * kMaxLiteralCharacters) return false;
  for (std::size_t i = text::plainAsciiRun(text, 0); i < text.size();
       i += 1 + text::plainAsciiRun(text, i + 1)) {
    const char c = text[i];
    const bool escapeStart = c == '_' && i + 1 < text.size() && text[i + 1] == 'x';
    if (static_cast<unsigned char>(c) < 0x20 || c == '"' || escapeStart) return false;
  }
  return fitsCharacters(text, kMaxLiteralCharacters);
}

// Appends to `expression` a string expression that yields `text`.
void appendStringExpression(std::string& expression, std::string_view text) {
  if (fitsOneLiteral(text)) {  // the common case, in one step
    expression += '"';
    expression += text;
    expression += '"';
    return;
  }
  const std::size_t start = expression.size();
  std::string literal;           // the literal being built, without its quotes
  std::size_t literalUnits = 0;  // its length as the spreadsheet counts it
  auto closeLiteral = [&] {
    if (literal.empty()) return;
    if (expression.size() > start) expression += '&';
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
      if (expression.size() > start) expression += '&';
      expression += "CHAR(" + std::to_string(lead) + ")";
      ++i;
      continue;
    }
    std::size_t length = 1;
    while (i + length < text.size() &&
           (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80)
      ++length;
    const std::string_view character = text.substr(i, length);
    const std::size_t units = (character == "\"" || lead >= 0xF0) ? 2 : 1;
    if (literalUnits + units > kMaxLiteralCharacters ||
        (character == "x" && literal.ends_with('_')))
      closeLiteral();
    if (character == "\"")
      literal += "\"\"";
    else
      literal += character;
    literalUnits += units;
    i += length;
  }
  closeLiteral();
  if (expression.size() == start) expression += "\"\"";
}

}  // namespace

std::string formulaStringExpression(std::string_view text) {
  std::string expression;
  appendStringExpression(expression, text);
  return expression;
}

std::optional<std::string> hyperlinkFormula(std::string_view address, std::string_view text) {
  if (!fitsCharacters(address, kMaxFormulaLinkAddress)) return std::nullopt;
  std::string formula;
  formula.reserve(address.size() + text.size() + 16);
  formula += "HYPERLINK(";
  appendStringExpression(formula, address);
  formula += ',';
  appendStringExpression(formula, text);
  formula += ')';
  if (!fitsCharacters(formula, kMaxFormulaCharacters - 1)) return std::nullopt;  // with its "="
  return formula;
}

}  // namespace workbook
