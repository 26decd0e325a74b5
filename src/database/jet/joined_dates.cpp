#include "database/jet/joined_dates.h"

#include <optional>
#include <vector>

#include "text/text.h"

namespace database::jet {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

bool isWordStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool isWordChar(char c) { return isWordStart(c) || (c >= '0' && c <= '9') || c == '$'; }

std::size_t skipSpace(std::string_view sql, std::size_t i) {
  while (i < sql.size() && isSpace(sql[i])) ++i;
  return i;
}

std::size_t skipWord(std::string_view sql, std::size_t i) {
  while (i < sql.size() && isWordChar(sql[i])) ++i;
  return i;
}

// Index just past the literal, quoted name or comment that opens at `start`, or `start` when
// none opens there. A doubled closing quote inside a literal or name stands for itself.
std::size_t skipQuotedOrComment(std::string_view sql, std::size_t start) {
  const char c = sql[start];
  if (c == '-' && sql.substr(start, 2) == "--") {
    const std::size_t end = sql.find('\n', start);
    return end == std::string_view::npos ? sql.size() : end + 1;
  }
  if (c == '/' && sql.substr(start, 2) == "/*") {
    const std::size_t end = sql.find("*/", start + 2);
    return end == std::string_view::npos ? sql.size() : end + 2;
  }
  if (c == '[') {
    const std::size_t end = sql.find(']', start + 1);
    return end == std::string_view::npos ? sql.size() : end + 1;
  }
  if (c != '\'' && c != '"' && c != '`') return start;
  std::size_t i = start + 1;
  while (i < sql.size()) {
    if (sql[i] == c) {
      if (i + 1 < sql.size() && sql[i + 1] == c) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return sql.size();
}

// The call "(a || 'b' || c)" that follows a cdate at `open`, with only plain names and quoted
// literals joined: cdate_joined over them, and the index just past the call.
std::optional<std::pair<std::string, std::size_t>> joinedCall(std::string_view sql,
                                                              std::size_t open) {
  std::size_t i = skipSpace(sql, open);
  if (i >= sql.size() || sql[i] != '(') return std::nullopt;
  std::vector<std::string_view> parts;
  while (true) {
    const std::size_t start = skipSpace(sql, i + (parts.empty() ? 1 : 2));
    if (start >= sql.size()) return std::nullopt;
    const bool quoted =
        sql[start] == '\'' || sql[start] == '"' || sql[start] == '`' || sql[start] == '[';
    const std::size_t end = quoted ? skipQuotedOrComment(sql, start) : skipWord(sql, start);
    if (end == start || (!quoted && !isWordStart(sql[start]))) return std::nullopt;
    parts.push_back(sql.substr(start, end - start));
    i = skipSpace(sql, end);
    if (i < sql.size() && sql[i] == ')') break;
    if (sql.substr(i, 2) != "||") return std::nullopt;
  }
  if (parts.size() < 2) return std::nullopt;
  std::string call = "cdate_joined(";
  for (std::size_t p = 0; p < parts.size(); ++p) {
    if (p > 0) call += ", ";
    call.append(parts[p]);
  }
  call += ')';
  return std::make_pair(std::move(call), i + 1);
}

}  // namespace

std::string fuseJoinedDates(std::string_view sql) {
  std::string out;
  out.reserve(sql.size());
  // Per level of parentheses: whether it lies in a filter (a WHERE of its own SELECT, or of
  // an enclosing one whose filter it is part of).
  std::vector<bool> inFilter{false};
  std::size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    if (const std::size_t end = skipQuotedOrComment(sql, i); end != i) {
      out.append(sql.substr(i, end - i));
      i = end;
    } else if (isWordStart(c)) {
      const std::size_t end = skipWord(sql, i);
      const std::string_view word = sql.substr(i, end - i);
      if (text::equalsIgnoringAsciiCase(word, "where")) inFilter.back() = true;
      if (text::equalsIgnoringAsciiCase(word, "select")) inFilter.back() = false;
      if (inFilter.back() && text::equalsIgnoringAsciiCase(word, "cdate")) {
        if (auto call = joinedCall(sql, end)) {
          out += call->first;
          i = call->second;
          continue;
        }
      }
      out.append(word);
      i = end;
    } else {
      if (c == '(') inFilter.push_back(inFilter.back());
      if (c == ')' && inFilter.size() > 1) inFilter.pop_back();
      out += c;
      ++i;
    }
  }
  return out;
}

}  // namespace database::jet
