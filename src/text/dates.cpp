#include "text/dates.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace text {

bool isValidDate(const CivilDate& date) {
  if (date.year < 100 || date.year > 9999) return false;
  const std::chrono::year_month_day ymd{std::chrono::year{date.year},
                                        std::chrono::month{static_cast<unsigned>(date.month)},
                                        std::chrono::day{static_cast<unsigned>(date.day)}};
  return date.month >= 1 && date.day >= 1 && ymd.ok();
}

namespace {

std::optional<CivilDate> validOrNothing(int year, int month, int day) {
  const CivilDate date{year, month, day};
  if (!isValidDate(date)) return std::nullopt;
  return date;
}

bool isBlank(char c) { return c == ' '; }

// The white space of the database's conversion: blank, tab, line and page breaks.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a text from left to right, each character once: the date forms are checked in time
// proportional to the text and in constant stack, whatever the text holds.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool atEnd() const { return pos_ == text_.size(); }

  // Skips the characters that `skipped` accepts; returns how many there were.
  std::size_t skip(bool (*skipped)(char)) {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && skipped(text_[pos_])) ++pos_;
    return pos_ - start;
  }

  // Takes the next character when it is one of `accepted`.
  std::optional<char> take(std::string_view accepted) {
    if (atEnd() || accepted.find(text_[pos_]) == std::string_view::npos) return std::nullopt;
    return text_[pos_++];
  }

  // A whole run of digits (the next character is no digit) of `fewest` to `most` digits.
  std::optional<int> number(std::size_t fewest, std::size_t most) {
    const std::size_t start = pos_;
    skip(isDigit);
    const std::size_t length = pos_ - start;
    if (length < fewest || length > most) return std::nullopt;
    int value = 0;
    std::from_chars(text_.data() + start, text_.data() + pos_, value);
    return value;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// Day, month and four-digit year, the two separators alike and each one of `separators`,
// with any characters that `space` accepts around them. Leaves the scanner after the year.
std::optional<CivilDate> readDayMonthYear(Scanner& scan, std::string_view separators,
                                          bool (*space)(char)) {
  scan.skip(space);
  const auto day = scan.number(1, 2);
  scan.skip(space);
  const auto separator = scan.take(separators);
  if (!day || !separator) return std::nullopt;
  scan.skip(space);
  const auto month = scan.number(1, 2);
  scan.skip(space);
  if (!month || !scan.take(std::string_view(&*separator, 1))) return std::nullopt;
  scan.skip(space);
  const auto year = scan.number(4, 4);
  if (!year) return std::nullopt;
  return CivilDate{*year, *month, *day};
}

// An optional time of day after a date, "h:mm" or "h:mm:ss", then only white space.
bool timeOfDayThenEnd(Scanner& scan) {
  if (scan.skip(isSpace) == 0 || scan.atEnd()) return scan.atEnd();
  const auto hours = scan.number(1, 2);
  if (!hours || *hours > 23 || !scan.take(":")) return false;
  const auto minutes = scan.number(2, 2);
  if (!minutes || *minutes > 59) return false;
  if (scan.take(":")) {
    const auto seconds = scan.number(2, 2);
    if (!seconds || *seconds > 59) return false;
  }
  scan.skip(isSpace);
  return scan.atEnd();
}

}  // namespace

std::optional<CivilDate> parseIsoDate(std::string_view text) {
  Scanner scan(text);
  scan.skip(isSpace);
  const auto year = scan.number(4, 4);
  if (!year || !scan.take("-")) return std::nullopt;
  const auto month = scan.number(1, 2);
  if (!month || !scan.take("-")) return std::nullopt;
  const auto day = scan.number(1, 2);
  scan.skip(isSpace);
  if (!day || !scan.atEnd()) return std::nullopt;
  return validOrNothing(*year, *month, *day);
}

std::optional<CivilDate> parseCalendarDate(std::string_view text) {
  Scanner scan(text);
  const auto date = readDayMonthYear(scan, "/", isBlank);
  scan.skip(isBlank);
  if (!date || !scan.atEnd()) return std::nullopt;
  return validOrNothing(date->year, date->month, date->day);
}

// The form nearly every stored date has, "d/mm/yyyy" with one or two digits for the day and
// the month and nothing else, read straight off the text; nothing for any other text.
std::optional<CivilDate> plainDayMonthYear(std::string_view text) {
  const std::size_t size = text.size();
  if (size < 8 || size > 10 || !isDigit(text[0]) || !isDigit(text[size - 1])) return std::nullopt;
  auto digits = [&](std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      if (!isDigit(text[i])) return -1;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  const std::size_t daySlash = text[1] == '/' ? 1 : 2;
  const std::size_t monthSlash = size - 5;
  const std::size_t monthDigits = monthSlash - daySlash - 1;
  if (text[daySlash] != '/' || text[monthSlash] != '/' || monthDigits < 1 || monthDigits > 2)
    return std::nullopt;
  const int day = digits(0, daySlash), month = digits(daySlash + 1, monthDigits),
            year = digits(monthSlash + 1, 4);
  if (day < 0 || month < 0 || year < 0) return std::nullopt;
  return CivilDate{year, month, day};
}

std::optional<CivilDate> parseDayFirstDate(std::string_view text) {
  if (const auto plain = plainDayMonthYear(text))
    return validOrNothing(plain->year, plain->month, plain->day);
  // A date read from a date-and-time column may carry its time of day ("5/03/2010 14:30:00"),
  // which the date ignores once it is a valid time.
  Scanner scan(text);
  if (const auto date = readDayMonthYear(scan, "/.-", isSpace)) {
    if (!timeOfDayThenEnd(scan)) return std::nullopt;
    return validOrNothing(date->year, date->month, date->day);
  }
  return parseIsoDate(text);
}

std::string formatDayMonthYear(const CivilDate& date) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d/%02d/%04d", date.day, date.month, date.year);
  return buffer;
}

std::string formatIso(const CivilDate& date) {
  if (date.year >= 0 && date.year <= 9999 && date.month >= 0 && date.month <= 99 && date.day >= 0 &&
      date.day <= 99) {
    // What the format below writes for such a date, without the formatting machinery.
    const char iso[10] = {static_cast<char>('0' + date.year / 1000),
                          static_cast<char>('0' + date.year / 100 % 10),
                          static_cast<char>('0' + date.year / 10 % 10),
                          static_cast<char>('0' + date.year % 10),
                          '-',
                          static_cast<char>('0' + date.month / 10),
                          static_cast<char>('0' + date.month % 10),
                          '-',
                          static_cast<char>('0' + date.day / 10),
                          static_cast<char>('0' + date.day % 10)};
    return std::string(iso, sizeof iso);
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
  return buffer;
}

std::optional<CivilDate> dateFromSerialDay(double serial) {
  if (!std::isfinite(serial) || serial < -657434 || serial > 2958465) return std::nullopt;
  using namespace std::chrono;
  const sys_days epoch = year{1899} / December / 30;
  const year_month_day ymd{epoch + days{static_cast<long>(std::floor(serial))}};
  return validOrNothing(static_cast<int>(ymd.year()), static_cast<int>(unsigned(ymd.month())),
                        static_cast<int>(unsigned(ymd.day())));
}

}  // namespace text
