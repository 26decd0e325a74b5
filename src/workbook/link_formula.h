#pragma once
// A link cell written as a HYPERLINK formula that the program builds itself. LibreOffice wraps
// such a cell over its lines, which it does not do for a cell that carries a link of its own;
// Excel and LibreOffice both follow it on a click. Data only ever goes inside the formula's
// string literals, quotes doubled: a data text is never read as a formula.
#include <optional>
#include <string>
#include <string_view>

namespace workbook {

// Longest address Excel follows in a HYPERLINK formula.
inline constexpr std::size_t kMaxFormulaLinkAddress = 255;
// Longest formula a cell holds.
inline constexpr std::size_t kMaxFormulaCharacters = 8192;

// A string expression that yields `text` (well-formed UTF-8): literals of at most 255
// characters (the longest a formula takes) joined with "&", each control character as
// CHAR(code), and "_x" split across two literals so that no reader takes it for an escape.
std::string formulaStringExpression(std::string_view text);

// HYPERLINK(address, text) without the leading "=", or nothing when the spreadsheet programs
// would not take it as such: an address over 255 characters, or a formula over 8,192.
std::optional<std::string> hyperlinkFormula(std::string_view address, std::string_view text);

}  // namespace workbook
