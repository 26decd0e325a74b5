/*
 * Tests the date helpers: two day-first parsers that give a false value for rejected text,
 * formatting to day/month/year and ISO text, and turning a serial day count into a civil date.
 */
#include <gtest/gtest.h>

#include "platform/dates.h"

using platform::CivilDate;

TEST(CalendarDate, AcceptsWhatTheCalendarWritesAndRealDaysOnly) {
  EXPECT_EQ(platform::parseCalendarDate("5/03/2010"), (CivilDate{2010, 3, 5}));
  EXPECT_EQ(platform::parseCalendarDate("31/12/2009"), (CivilDate{2009, 12, 31}));
  EXPECT_EQ(platform::parseCalendarDate("29/02/2008"), (CivilDate{2008, 2, 29}));
  EXPECT_EQ(platform::parseCalendarDate(" 1/1/2011 "), (CivilDate{2011, 1, 1}));
  // Rejected: days the calendar lacks (2009 is no leap year, April has 30 days), day 0, month 13,
  // years of two, five or leading-zero digits, other separators, blanks around slashes, an extra
  // field and a three-digit day.
  for (const char* bad : {"", "abc", "29/02/2009", "31/04/2010", "0/01/2010", "5/13/2010",
                          "5/03/10", "5-03-2010", "5 / 03 / 2010", "05/03/2010/1", "123/03/2010",
                          "5/03/20100", "5/03/0099"})
    EXPECT_FALSE(platform::parseCalendarDate(bad)) << bad;
}

TEST(DayFirstDate, ReadsTheDatabaseFormsAndRejectsTheRest) {
  // Unlike the calendar parser, this one reads blanks around the slashes and year-first ISO text.
  EXPECT_EQ(platform::parseDayFirstDate("5 / 03 / 2010"), (CivilDate{2010, 3, 5}));
  EXPECT_EQ(platform::parseDayFirstDate("5/3/2010"), (CivilDate{2010, 3, 5}));
  EXPECT_EQ(platform::parseDayFirstDate("31 / 12 / 9999"), (CivilDate{9999, 12, 31}));
  EXPECT_EQ(platform::parseDayFirstDate("2010-03-05"), (CivilDate{2010, 3, 5}));
  EXPECT_FALSE(platform::parseDayFirstDate("31/02/2010"));
  EXPECT_FALSE(platform::parseDayFirstDate("5/03-2010"));  // mixed separators
  EXPECT_FALSE(platform::parseDayFirstDate("//"));
  EXPECT_FALSE(platform::parseDayFirstDate("5/marzo/2010"));
  // Date-and-time values read from an Access file keep their time of day.
  EXPECT_EQ(platform::parseDayFirstDate("5/03/2010 14:30:00"), (CivilDate{2010, 3, 5}));
  EXPECT_EQ(platform::parseDayFirstDate("5/03/2010 9:05"), (CivilDate{2010, 3, 5}));
  // Hour 24 and minute 60 are out of range, so the whole value is rejected, not just its time.
  EXPECT_FALSE(platform::parseDayFirstDate("5/03/2010 24:00:00"));
  EXPECT_FALSE(platform::parseDayFirstDate("5/03/2010 10:60"));
  EXPECT_FALSE(platform::parseDayFirstDate("5/03/2010 de la tarde"));
}

TEST(DateText, FormatsDayWithoutZeroAndTwoDigitMonth) {
  EXPECT_EQ(platform::formatDayMonthYear({2010, 3, 5}), "5/03/2010");
  EXPECT_EQ(platform::formatDayMonthYear({2009, 12, 31}), "31/12/2009");
  EXPECT_EQ(platform::formatIso({2010, 3, 5}), "2010-03-05");
}

TEST(DateText, SerialDaysCountFromTheEndOf1899) {
  EXPECT_EQ(platform::dateFromSerialDay(1), (CivilDate{1899, 12, 31}));
  // Serial day 1 is 31 December 1899, so day 40242 falls 40241 days later, on 5 March 2010.
  EXPECT_EQ(platform::dateFromSerialDay(40242), (CivilDate{2010, 3, 5}));
  EXPECT_FALSE(platform::dateFromSerialDay(1e12));
}
