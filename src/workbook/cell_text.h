#pragma once
// Cell texts as a workbook file must hold them. An .xlsx file is XML, which takes valid UTF-8
// only and neither NUL nor U+FFFE / U+FFFF; and spreadsheet programs read "_xHHHH_" in a cell
// text as the character with that code, so a text that holds such a sequence literally must
// have its underscore escaped to come back as written. Control characters other than NUL are
// left to the workbook library, which stores them as "_xHHHH_" escapes.
#include <cstddef>
#include <string>
#include <string_view>

namespace workbook {

// True when `text` can be stored exactly as it is: the common case, checked in one pass
// without copying.
bool storableAsIs(std::string_view text);

struct StoredCellText {
  std::string text;       // what to hand the workbook library
  bool cut = false;       // characters past `maxCharacters` were dropped
  bool replaced = false;  // invalid UTF-8, U+FFFE or U+FFFF became U+FFFD, or NUL was dropped
};

// The stored form of `text` for a cell that shows at most `maxCharacters` characters, counted
// as stored (the library counts an escape's characters too). Each invalid UTF-8 sequence
// becomes one U+FFFD; an escape is never split.
StoredCellText storedCellText(std::string_view text, std::size_t maxCharacters);

// `text` with the same repairs as a cell text (invalid UTF-8, U+FFFE and U+FFFF become U+FFFD,
// NUL is dropped) but no escapes and no length limit: the text of a data file (CSV, JSON) that
// reads back as the workbook's cell shows it.
StoredCellText wellFormedText(std::string_view text);

// A stored text with its control characters other than tab and line feed written as "_xHHHH_"
// escapes, a carriage return too (a reader would turn a bare one into a line feed): the
// library does this for a plain cell text, not for the result of a formula. `storedText` itself
// when it has none (the common case, not copied); otherwise the escaped text, kept in `storage`.
const char* escapedControlCharacters(const char* storedText, std::string& storage);

}  // namespace workbook
