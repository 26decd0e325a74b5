#pragma once
// Calendar dates as the system writes and reads them: day first, "d/mm/yyyy".
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace text {

struct CivilDate {
  int year = 0;
  int month = 0;
  int day = 0;
  friend auto operator<=>(const CivilDate&, const CivilDate&) = default;  // in date order
};

// True when the day exists in the proleptic Gregorian calendar and the year is 100..9999.
bool isValidDate(const CivilDate& date);

// The form the calendar writes and the search accepts: one- or two-digit day and month, a
// four-digit year, separated by slashes ("5/03/2010", "5 / 03 / 2010"), blanks around the
// slashes and the whole ignored, and a day that exists.
std::optional<CivilDate> parseCalendarDate(std::string_view text);

// The lenient day-first reading of the database's date conversion: day, month and year in
// this order, separated by "/", "-" or "." with optional blanks around the separators
// ("5/03/2010", "5 / 03 / 2010"), optionally followed by a time of day that the date ignores
// ("5/03/2010 14:30:00"), or an ISO date "2010-03-05". Nothing else converts.
// Both readers take time proportional to the text and constant stack, whatever its length.
std::optional<CivilDate> parseDayFirstDate(std::string_view text);

// The international form the command line also accepts: a four-digit year, then the month
// and the day of one or two digits, separated by hyphens ("2010-03-05", "2010-3-5"), white
// space around the whole ignored, and a day that exists.
std::optional<CivilDate> parseIsoDate(std::string_view text);

// Day without a leading zero, two-digit month, four-digit year: 5/03/2010.
std::string formatDayMonthYear(const CivilDate& date);

// "2010-03-05": sorts and compares in date order as text.
std::string formatIso(const CivilDate& date);

// Date of a serial day number counted from 30 December 1899 (the spreadsheet/database epoch).
std::optional<CivilDate> dateFromSerialDay(double serial);

}  // namespace text
