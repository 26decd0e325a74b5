#include "database/jet/jet_functions.h"

#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/unistr.h>

#include <charconv>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "database/jet/like_match.h"
#include "database/jet/spanish_collation.h"
#include "text/dates.h"

namespace database::jet {

namespace {

// ---- Unicode helpers ---------------------------------------------------------------------

std::u32string toCodePoints(const char* utf8, int bytes = -1) {
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      bytes < 0 ? icu::StringPiece(utf8) : icu::StringPiece(utf8, bytes));
  std::u32string out;
  out.reserve(static_cast<std::size_t>(text.length()));
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) out += text.char32At(i);
  return out;
}

std::string toUtf8(const std::u32string& codePoints) {
  icu::UnicodeString text = icu::UnicodeString::fromUTF32(
      reinterpret_cast<const UChar32*>(codePoints.data()), static_cast<int32_t>(codePoints.size()));
  std::string out;
  text.toUTF8String(out);
  return out;
}

bool anyNull(int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
  return false;
}

const char* textOf(sqlite3_value* value) {
  const unsigned char* text = sqlite3_value_text(value);
  return text ? reinterpret_cast<const char*>(text) : "";
}

void resultText(sqlite3_context* ctx, const std::u32string& codePoints) {
  const std::string utf8 = toUtf8(codePoints);
  sqlite3_result_text(ctx, utf8.c_str(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

// ---- Functions ---------------------------------------------------------------------------
// Where Jet would raise an error for an argument out of range (Mid from position 0, a
// negative length), the result is Null: one odd row must not fail a whole list query.

// Right(text, n): the last n characters.
void jetRight(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  const std::u32string text = toCodePoints(textOf(argv[0]));
  const sqlite3_int64 n = sqlite3_value_int64(argv[1]);
  if (n < 0) return sqlite3_result_null(ctx);
  const std::size_t keep = std::min<std::size_t>(static_cast<std::size_t>(n), text.size());
  resultText(ctx, text.substr(text.size() - keep));
}

// Mid(text, start [, length]): characters from the 1-based position `start`.
void jetMid(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  const std::u32string text = toCodePoints(textOf(argv[0]));
  const sqlite3_int64 start = sqlite3_value_int64(argv[1]);
  const sqlite3_int64 length = argc > 2 ? sqlite3_value_int64(argv[2]) : -1;
  if (start < 1 || (argc > 2 && length < 0)) return sqlite3_result_null(ctx);
  if (static_cast<std::size_t>(start) > text.size()) return resultText(ctx, {});
  resultText(ctx, text.substr(static_cast<std::size_t>(start - 1),
                              argc > 2 ? static_cast<std::size_t>(length) : std::u32string::npos));
}

// InStr([start,] text, sought): 1-based position of `sought`, 0 when absent; compared
// without regard to letter case, as Jet compares text.
void jetInStr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  const int first = argc == 3 ? 1 : 0;
  const sqlite3_int64 start = argc == 3 ? sqlite3_value_int64(argv[0]) : 1;
  if (start < 1) return sqlite3_result_null(ctx);
  std::u32string text = toCodePoints(textOf(argv[first]));
  std::u32string sought = toCodePoints(textOf(argv[first + 1]));
  for (auto& c : text)
    c = static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
  for (auto& c : sought)
    c = static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
  if (static_cast<std::size_t>(start) > text.size() + 1) return sqlite3_result_int64(ctx, 0);
  const auto found = text.find(sought, static_cast<std::size_t>(start - 1));
  sqlite3_result_int64(ctx,
                       found == std::u32string::npos ? 0 : static_cast<sqlite3_int64>(found + 1));
}

// Len(text): number of characters.
void jetLen(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(toCodePoints(textOf(argv[0])).size()));
}

void resultDate(sqlite3_context* ctx, const std::optional<text::CivilDate>& date) {
  if (!date) return sqlite3_result_null(ctx);
  const std::string iso = text::formatIso(*date);
  sqlite3_result_text(ctx, iso.c_str(), static_cast<int>(iso.size()), SQLITE_TRANSIENT);
}

// cdate(value): the date of a day-first text or of a serial day number, as an ISO text that
// compares in date order; Null when it does not convert, so that such a row simply falls
// outside a date range.
void jetCDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
  switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      return resultDate(ctx, text::dateFromSerialDay(sqlite3_value_double(argv[0])));
    case SQLITE_TEXT:
      return resultDate(ctx, text::parseDayFirstDate(textOf(argv[0])));
    default:
      return sqlite3_result_null(ctx);
  }
}

// cdate_joined(part, part, ...): cdate(part || part || ...), the form a filter's cdate over
// joined parts is run in. The parts are joined here as || joins them (Null when one is Null,
// numbers written as SQLite writes them) into a buffer kept from call to call, and the joined
// text is read up to its first NUL, as cdate reads a text.
void jetCDateJoined(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  try {
    thread_local std::string joined;
    joined.clear();
    for (int i = 0; i < argc; ++i) {
      if (sqlite3_value_type(argv[i]) == SQLITE_INTEGER) {
        char digits[24];
        joined.append(
            digits,
            std::to_chars(digits, digits + sizeof digits, sqlite3_value_int64(argv[i])).ptr);
        continue;
      }
      const unsigned char* part = sqlite3_value_text(argv[i]);
      if (!part) return sqlite3_result_error_nomem(ctx);
      joined.append(reinterpret_cast<const char*>(part),
                    static_cast<std::size_t>(sqlite3_value_bytes(argv[i])));
    }
    resultDate(ctx, text::parseDayFirstDate(joined.c_str()));
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  }
}

// like(pattern, text [, escape]) (SQLite passes the pattern first). The pattern is prepared
// once per statement while it stays the same from row to row, as it does in every search.
void jetLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  const char* text = textOf(argv[1]);
  try {
    if (argc == 3) {
      const std::u32string escape = toCodePoints(textOf(argv[2]));
      if (escape.size() != 1) {
        sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
        return;
      }
      return sqlite3_result_int(ctx, likeMatches(textOf(argv[0]), text, escape[0]) ? 1 : 0);
    }
    if (const auto* kept = static_cast<const LikePattern*>(sqlite3_get_auxdata(ctx, 0)))
      return sqlite3_result_int(ctx, kept->matches(text) ? 1 : 0);
    auto* pattern = new LikePattern(textOf(argv[0]), 0);
    const bool matched = pattern->matches(text);
    sqlite3_set_auxdata(ctx, 0, pattern, [](void* p) { delete static_cast<LikePattern*>(p); });
    sqlite3_result_int(ctx, matched ? 1 : 0);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  }
}

// ---- Collation -----------------------------------------------------------------------------

int compareNoCase(void* collator, int lengthA, const void* a, int lengthB, const void* b) {
  return compareSpanish(static_cast<const UCollator*>(collator),
                        {static_cast<const char*>(a), static_cast<std::size_t>(lengthA)},
                        {static_cast<const char*>(b), static_cast<std::size_t>(lengthB)});
}

void closeCollator(void* collator) { ucol_close(static_cast<UCollator*>(collator)); }

}  // namespace

int installJetDialect(sqlite3* db) {
  struct Function {
    const char* name;
    int arguments;
    void (*call)(sqlite3_context*, int, sqlite3_value**);
  };
  static const Function functions[] = {
      {"Right", 2, jetRight}, {"Mid", 2, jetMid},
      {"Mid", 3, jetMid},     {"InStr", 2, jetInStr},
      {"InStr", 3, jetInStr}, {"Len", 1, jetLen},
      {"cdate", 1, jetCDate}, {"cdate_joined", -1, jetCDateJoined},
      {"like", 2, jetLike},   {"like", 3, jetLike},
  };
  for (const Function& f : functions) {
    const int rc =
        sqlite3_create_function_v2(db, f.name, f.arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                   nullptr, f.call, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  UCollator* collator = openSpanishCollator();
  if (!collator) return SQLITE_ERROR;
  return sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, collator, compareNoCase,
                                     closeCollator);
}

}  // namespace database::jet
