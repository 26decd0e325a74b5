#pragma once
// Small UTF-8 text helpers shared by the store and the export.
#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// Removes leading and trailing blanks (spaces only, as the data's read rules ask).
std::string trimBlanks(std::string_view text);
// The same, as a part of `text` itself.
std::string_view trimmedBlanks(std::string_view text);

// Number of Unicode characters (code points) in a UTF-8 text.
std::size_t characterCount(std::string_view utf8);

// The first `count` characters of a UTF-8 text; the whole text when it is shorter.
std::string firstCharacters(std::string_view utf8, std::size_t count);
// The same, as a part of `utf8` itself.
std::string_view leadingCharacters(std::string_view utf8, std::size_t count);

// A name as the user's messages show it: «name».
std::string inGuillemets(std::string_view name);

// A number with the words that agree with it: "1 celda tenía", "2 celdas tenían".
std::string countOf(long long count, std::string_view one, std::string_view many);

// An SQL identifier in double quotes, inner quotes doubled.
std::string sqlIdentifier(std::string_view name);

// Case-insensitive ASCII comparison, for column and table names.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);
std::string asciiLower(std::string_view text);

}  // namespace text
