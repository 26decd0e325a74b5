/*
 * Rewrites a query text in one pass, left to right. Quoted literals and names are copied whole, so
 * their contents are never rewritten. Each run of identifier characters is taken whole, so "Right"
 * is matched only as a complete word.
 */
#include "database/jet/sql_dialect.h"

#include <cctype>

#include "text/text.h"

namespace database::jet {

namespace {

// Bytes of 0x80 and above count as identifier characters, so a UTF-8 letter stays inside its word.
bool isIdentifierChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Index just past a literal or quoted name that opens at `start` and closes with `close`;
// a doubled closing character inside it stands for itself.
std::size_t skipQuoted(std::string_view sql, std::size_t start, char close) {
  std::size_t i = start + 1;
  while (i < sql.size()) {
    if (sql[i] == close) {
      // A bracketed name has no doubled-character escape. In 'it''s', the doubled quote is read as
      // one quote and the literal goes on. An unclosed literal runs to the end of the text.
      if (close != ']' && i + 1 < sql.size() && sql[i + 1] == close) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return sql.size();
}

}  // namespace

std::string translateJetSql(std::string_view sql) {
  std::string out;
  out.reserve(sql.size() + 16);
  std::size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    if (c == '\'' || c == '"' || c == '[') {
      const std::size_t end = skipQuoted(sql, i, c == '[' ? ']' : c);
      out.append(sql.substr(i, end - i));
      i = end;
    } else if (c == '&') {
      out += "||";
      ++i;
    } else if (isIdentifierChar(c)) {
      std::size_t end = i;
      while (end < sql.size() && isIdentifierChar(sql[end])) ++end;
      const std::string_view word = sql.substr(i, end - i);
      std::size_t next = end;
      while (next < sql.size() && std::isspace(static_cast<unsigned char>(sql[next]))) ++next;
      // Blanks between the word and "(" are skipped, so "Right (x, 2)" counts as a call. Only the
      // copy of the word is quoted; the blanks are copied as they stand.
      const bool isCall = next < sql.size() && sql[next] == '(';
      if (isCall && text::equalsIgnoringAsciiCase(word, "right")) {
        out += '"';
        out.append(word);
        out += '"';
      } else {
        out.append(word);
      }
      i = end;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

}  // namespace database::jet
