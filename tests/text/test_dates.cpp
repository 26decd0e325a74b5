/*
 * Checks the date readers and writers in text/dates.h. It compares what parseCalendarDate accepts,
 * used by the search's date fields, with the wider parseDayFirstDate used for database values, and
 * checks parseIsoDate on its own. It also checks the day/month/year and ISO writers, and the
 * conversion from a serial day count. Other tests compare the plain and blank-padded readings
 * across a grid of days, months and years, and compare the ISO writer with snprintf.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "text/dates.h"

using text::CivilDate;

TEST(DateReading, EachReaderAcceptsItsFormsOnly) {
  const std::optional<CivilDate> none;
  const CivilDate march5{2010, 3, 5};
  // The 30,000 blanks pad texts so that long input cannot change the outcome: leading blanks are
  // skipped, while trailing junk or a lone digit still fails.
  const std::string blanks(30000, ' ');
  struct Row {
    std::string text;
    std::optional<CivilDate> calendar;  // parseCalendarDate: the search's date fields
    std::optional<CivilDate> dayFirst;  // parseDayFirstDate: the database's conversion
  };
  // The calendar reader takes only slashes, with optional blanks. The day-first reader also
  // accepts hyphens, dots, tabs, an ISO form and a valid trailing time. Both refuse impossible
  // days, two-digit or five-digit years and years below 0100.
  const Row rows[] = {
      {"5/03/2010", march5, march5},
      {"5/3/2010", march5, march5},
      {"31/12/2009", CivilDate{2009, 12, 31}, CivilDate{2009, 12, 31}},
      {"29/02/2008", CivilDate{2008, 2, 29}, CivilDate{2008, 2, 29}},
      {" 1/1/2011 ", CivilDate{2011, 1, 1}, CivilDate{2011, 1, 1}},
      {"5 / 03 / 2010", march5, march5},
      {"31 / 12 / 9999", CivilDate{9999, 12, 31}, CivilDate{9999, 12, 31}},
      {"5-03-2010", none, march5},
      {"5.03.2010", none, march5},
      {"\t5/03/2010\n", none, march5},
      {"2010-03-05", none, march5},
      {"5/03/2010 14:30:00", none, march5},  // an Access date-and-time value keeps its time
      {"5/03/2010 9:05", none, march5},
      {"5/03/2010 24:00:00", none, none},
      {"5/03/2010 10:60", none, none},
      {"5/03/2010 9:05:", none, none},
      {"5/03/2010 de la tarde", none, none},
      {"5/03-2010", none, none},  // mixed separators
      {"", none, none},
      {"abc", none, none},
      {"//", none, none},
      {"5/marzo/2010", none, none},
      {"29/02/2009", none, none},
      {"31/04/2010", none, none},
      {"0/01/2010", none, none},
      {"5/13/2010", none, none},
      {"5/03/10", none, none},
      {"05/03/2010/1", none, none},
      {"123/03/2010", none, none},
      {"5/03/20100", none, none},
      {"5/03/0099", none, none},
      {"5 /03/2010x", none, none},
      {blanks + "1/01/2009", CivilDate{2009, 1, 1}, CivilDate{2009, 1, 1}},
      {blanks + "1", none, none},
      {"1/01/2009" + blanks + "x", none, none},
      {"1" + blanks + "/01/2009", CivilDate{2009, 1, 1}, CivilDate{2009, 1, 1}},
      {std::string(30000, '1'), none, none},
      {"5/03/2010 " + std::string(30000, '9'), none, none},
  };
  // Only the first 40 characters are shown on failure, so the padded rows stay readable.
  for (const Row& row : rows) {
    const std::string shown = row.text.substr(0, 40);
    EXPECT_EQ(text::parseCalendarDate(row.text), row.calendar) << shown;
    EXPECT_EQ(text::parseDayFirstDate(row.text), row.dayFirst) << shown;
  }
}

// Only a four-digit year with hyphens is accepted, as in "2010-3-5". Slashes, a three-digit month,
// or trailing text are refused.
TEST(DateReading, IsoFormIsYearMonthDayWithHyphens) {
  const std::optional<CivilDate> none;
  const std::pair<std::string, std::optional<CivilDate>> rows[] = {
      {"2010-03-05", CivilDate{2010, 3, 5}},
      {"2010-3-5", CivilDate{2010, 3, 5}},
      {" 2009-01-01 ", CivilDate{2009, 1, 1}},
      {"2008-02-29", CivilDate{2008, 2, 29}},
      {"2009-02-29", none},
      {"2009-13-01", none},
      {"09-01-01", none},
      {"2009-001-01", none},
      {"2009/01/01", none},
      {"2009-01-01x", none},
      {"1/01/2009", none},
      {"", none},
  };
  for (const auto& [typed, date] : rows) EXPECT_EQ(text::parseIsoDate(typed), date) << typed;
}

TEST(DateText, FormatsDayWithoutZeroAndTwoDigitMonth) {
  EXPECT_EQ(text::formatDayMonthYear({2010, 3, 5}), "5/03/2010");
  EXPECT_EQ(text::formatDayMonthYear({2009, 12, 31}), "31/12/2009");
  EXPECT_EQ(text::formatIso({2010, 3, 5}), "2010-03-05");
}

// Day 1 is 31 December 1899, and 40242 is 5 March 2010. A count as large as 1e12 gives no date.
TEST(DateText, SerialDaysCountFromTheEndOf1899) {
  EXPECT_EQ(text::dateFromSerialDay(1), (CivilDate{1899, 12, 31}));
  EXPECT_EQ(text::dateFromSerialDay(40242), (CivilDate{2010, 3, 5}));
  EXPECT_FALSE(text::dateFromSerialDay(1e12));
}

TEST(DateReading, PlainDayMonthYearReadsAsTheGeneralReaderDoes) {
  // "d/mm/yyyy" is read straight off the text; with a blank before and after it, the same text
  // goes through the general reader, which skips the blanks. Both must give the same day for
  // every day and month of one or two digits, real or not, and years around the limits.
  auto digits = [](int value, int width) {
    std::string text = std::to_string(value);
    return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(text.size()))),
                       '0') +
           text;
  };
  // Every combination is counted, even where a width of 1 and of 2 give the same text, as for day
  // 15. So each real date counts four times.
  int read = 0;
  for (int day = 0; day <= 32; ++day)
    for (int month = 0; month <= 13; ++month)
      for (const char* year :
           {"0000", "0099", "0100", "1600", "1900", "2000", "2008", "2009", "2100", "9999"})
        for (int dayWidth : {1, 2})
          for (int monthWidth : {1, 2}) {
            const std::string plain =
                digits(day, dayWidth) + "/" + digits(month, monthWidth) + "/" + year;
            const auto date = text::parseDayFirstDate(plain);
            EXPECT_EQ(date, text::parseDayFirstDate(" " + plain + " ")) << plain;
            read += date.has_value();
          }
  // The real days among them: 29 February only in 1600, 2000 and 2008; none in 0000 and 0099.
  EXPECT_EQ(read, 4 * (8 * 365 + 3));
}

// The fields include negative, zero and out-of-range values. formatIso must match "%04d-%02d-%02d"
// for every one of them, with no validation or clipping.
TEST(DateText, IsoTextWritesEveryFieldAsThePrintFormatDoes) {
  for (const int year : {-1, 0, 5, 99, 100, 999, 1000, 2010, 9999, 10000, 123456})
    for (const int month : {-1, 0, 1, 9, 10, 12, 99, 100})
      for (const int day : {-1, 0, 1, 9, 10, 31, 99, 100}) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%04d-%02d-%02d", year, month, day);
        EXPECT_EQ(text::formatIso({year, month, day}), expected);
      }
}
