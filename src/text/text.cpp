/*
 * Small UTF-8 helpers. Character counting and cutting work on the lead bytes of UTF-8 sequences,
 * and quoting doubles the quote character. The trimming and prefix helpers return views into the
 * caller's text, and the owning-string versions copy those views.
 */
#include "text/text.h"

#include <algorithm>
#include <cctype>

namespace text {

std::string_view trimmedBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  // An empty or all-blank text gives an empty view.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string trimBlanks(std::string_view text) { return std::string(trimmedBlanks(text)); }

std::string inGuillemets(std::string_view name) { return "«" + std::string(name) + "»"; }

std::string countOf(long long count, std::string_view one, std::string_view many) {
  // Only exactly 1 takes the singular, so 0 gives "0 celdas".
  return std::to_string(count) + ' ' + std::string(count == 1 ? one : many);
}

std::string sqlIdentifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    out += c;
    // Doubling keeps an embedded quote from ending the identifier: a"b becomes "a""b".
    if (c == '"') out += '"';
  }
  return out + "\"";
}

namespace {
bool isContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

std::size_t characterCount(std::string_view utf8) {
  // Counts lead bytes, i.e. every byte not of the form 10xxxxxx, so "año" (4 bytes) counts 3.
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return !isContinuationByte(static_cast<unsigned char>(c));
  }));
}

std::string_view leadingCharacters(std::string_view utf8, std::size_t count) {
  // Every character is at least one byte, so a text of at most count bytes already fits.
  if (utf8.size() <= count) return utf8;  // never more characters than bytes
  std::size_t seen = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (!isContinuationByte(static_cast<unsigned char>(utf8[i]))) {
      // Cuts at the lead byte of character count+1, so no sequence is split: for "año" with count
      // 2, the 'o' at byte 3 is the third lead, giving "añ" (3 bytes).
      if (seen == count) return utf8.substr(0, i);
      ++seen;
    }
  }
  return utf8;
}

std::string firstCharacters(std::string_view utf8, std::size_t count) {
  return std::string(leadingCharacters(utf8, count));
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // Sizes are compared first, so texts of different byte lengths never match.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string asciiLower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace text
