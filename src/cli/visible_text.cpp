/*
 * Turns a text into one printable line for a terminal. Line breaks become a visible mark, and
 * control bytes become escapes, including the two-byte UTF-8 forms of U+0080 to U+009F. Every
 * other byte, tab and multibyte UTF-8 included, passes unchanged.
 */
#include "cli/visible_text.h"

#include <cstdio>

namespace cli {

std::string onOneLine(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    char escape[8];
    if (c == '\r' || c == '\n') {
      line += "↵";
      // CR LF counts as one break: the LF is skipped, so "a\r\nb" gives "a↵b", not "a↵↵b".
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      line += escape;
    } else if (c == 0xC2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      // U+0080 to U+009F, which some terminals take as commands too.
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(text[++i]));
      line += escape;
    } else {
      line += text[i];
    }
  }
  return line;
}

}  // namespace cli
