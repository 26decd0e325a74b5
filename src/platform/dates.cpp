/*
 * Parses and formats calendar dates held as CivilDate. Each parser passes its numbers through
 * validOrNothing, so text that fits a pattern but names no real day (31/04/2010) or a year outside
 * 100 to 9999 gives an empty result instead of a date. Text is read day first, and only
 * parseDayFirstDate also takes the year-month-day form. Serial day numbers count from 30 December
 * 1899, and the two formatters write what the parsers read back.
 */
#include "platform/dates.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <regex>

namespace platform {

bool isValidDate(const CivilDate& date) {
  // The year range is tested before the chrono types are built, so ok() only has to judge the
  // month and the day.
  if (date.year < 100 || date.year > 9999) return false;
  const std::chrono::year_month_day ymd{std::chrono::year{date.year},
                                        std::chrono::month{static_cast<unsigned>(date.month)},
                                        std::chrono::day{static_cast<unsigned>(date.day)}};
  // Month and day are cast to unsigned above, and a negative value cast that way cannot be trusted
  // to fail ok(). Their signs are therefore tested directly.
  return date.month >= 1 && date.day >= 1 && ymd.ok();
}

namespace {

std::optional<CivilDate> validOrNothing(int year, int month, int day) {
  const CivilDate date{year, month, day};
  if (!isValidDate(date)) return std::nullopt;
  return date;
}

}  // namespace

// Only day/month/year with slashes, a four-digit year and optional spaces is accepted: " 5/3/2010
// " gives {2010, 3, 5}, while "5-3-2010" gives nothing.
std::optional<CivilDate> parseCalendarDate(std::string_view text) {
  static const std::regex pattern(R"(^ *(\d{1,2})/(\d{1,2})/(\d{4}) *$)");
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_match(text.begin(), text.end(), match, pattern)) return std::nullopt;
  return validOrNothing(std::stoi(match[3].str()), std::stoi(match[2].str()),
                        std::stoi(match[1].str()));
}

std::optional<CivilDate> parseDayFirstDate(std::string_view text) {
  // A date read from a date-and-time column may carry its time of day ("5/03/2010 14:30:00"),
  // which the date ignores once it is a valid time.
  static const std::regex dayFirst(
      R"(^\s*(\d{1,2})\s*([/.-])\s*(\d{1,2})\s*\2\s*(\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)");
  static const std::regex iso(R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})\s*$)");
  std::match_results<std::string_view::const_iterator> match;
  // The separator is captured and matched again by \2, so both separators must be the same:
  // "5.03.2010" is read, and "5/03-2010" is not.
  if (std::regex_match(text.begin(), text.end(), match, dayFirst)) {
    // A time of day is only checked, never kept. "5/03/2010 23:59:59" gives the date, while
    // "5/03/2010 24:00" gives nothing.
    if (match[5].matched &&
        (std::stoi(match[5].str()) > 23 || std::stoi(match[6].str()) > 59 ||
         (match[7].matched && std::stoi(match[7].str()) > 59)))
      return std::nullopt;
    return validOrNothing(std::stoi(match[4].str()), std::stoi(match[3].str()),
                          std::stoi(match[1].str()));
  }
  // Tried only after the day-first form fails: "2010-03-05" gives {2010, 3, 5}.
  if (std::regex_match(text.begin(), text.end(), match, iso))
    return validOrNothing(std::stoi(match[1].str()), std::stoi(match[2].str()),
                          std::stoi(match[3].str()));
  return std::nullopt;
}

std::string formatDayMonthYear(const CivilDate& date) {
  char buffer[32];
  // The day is not padded, the month takes two digits and the year four: {2010, 3, 5} becomes
  // "5/03/2010", which parseCalendarDate reads back.
  std::snprintf(buffer, sizeof buffer, "%d/%02d/%04d", date.day, date.month, date.year);
  return buffer;
}

std::string formatIso(const CivilDate& date) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
  return buffer;
}

std::optional<CivilDate> dateFromSerialDay(double serial) {
  // Non-finite and out-of-range serials are turned away before the cast to long below, so the cast
  // is always done on a value in range.
  if (!std::isfinite(serial) || serial < -657434 || serial > 2958465) return std::nullopt;
  using namespace std::chrono;
  const sys_days epoch = year{1899} / December / 30;
  // floor drops the time-of-day fraction and rounds negatives toward earlier days: 1.5 gives
  // 31/12/1899, and -0.5 gives 29/12/1899.
  const year_month_day ymd{epoch + days{static_cast<long>(std::floor(serial))}};
  return validOrNothing(static_cast<int>(ymd.year()), static_cast<int>(unsigned(ymd.month())),
                        static_cast<int>(unsigned(ymd.day())));
}

}  // namespace platform
