/*
 * Checks the date value, a double that counts days from 30.12.1899 and holds the time of day as
 * its fraction. Known values and a walk through the years 1 to 9999 tie encoding and decoding
 * together; further cases cover values before day zero, values out of range and those that are no
 * number. The last test turns local moments into instants and therefore fixes the time zone first.
 */
#include "shared/datevalue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "tests/support/environment.h"

using namespace shared;

TEST(DateValue, EncodesKnownDays) {
  struct Case {
    int year, month, day;
    double value;
  };
  // Both sides of day zero are covered. 1.3.1900 is 61, which is 2 for 1.1.1900 plus 31 and 28
  // days, so February 1900 has no 29th.
  const Case cases[] = {
      {1899, 12, 30, 0},       {1899, 12, 29, -1},     {1900, 1, 1, 2},        {1900, 3, 1, 61},
      {1970, 1, 1, 25569},     {2000, 1, 1, 36526},    {2005, 3, 1, 38412},    {1, 1, 1, -693593},
      {9999, 12, 31, 2958465}, {1600, 2, 29, -109512}, {1800, 12, 31, -36158},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeDate(c.year, c.month, c.day), c.value) << c.year << "-" << c.month;
    int year, month, day;
    DecodeDate(c.value, year, month, day);
    // The three parts are packed into one number, 1.3.2005 into 20050301, so one comparison covers
    // them all.
    EXPECT_EQ(year * 10000 + month * 100 + day, c.year * 10000 + c.month * 100 + c.day);
  }
}

TEST(DateValue, EveryValidDateIsOneDayAfterThePreviousAndDecodesBack) {
  // Only the first day's value comes from EncodeDate; from there the count goes up by one per day,
  // so a skipped or doubled day shows at once.
  double expected = EncodeDate(1, 1, 1);
  for (int year = 1; year <= 9999; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= DaysInMonth(year, month); ++day) {
        const double value = EncodeDate(year, month, day);
        ASSERT_EQ(value, expected) << year << "-" << month << "-" << day;
        int y, m, d;
        // Noon of that day: before 30.12.1899 the time's fraction counts away from zero.
        DecodeDate(value >= 0 ? value + 0.5 : value - 0.5, y, m, d);
        ASSERT_TRUE(y == year && m == month && d == day) << year << "-" << month << "-" << day;
        expected += 1;
      }
    }
  }
}

// A year divisible by 100 is a leap year only if 400 divides it too: 2000 is one, 1900 is not.
// Valid years run from 1 to 9999, and the last two checks lie just outside.
TEST(DateValue, KnowsTheGregorianCalendar) {
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(2023));
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2023, 4), 30);
  EXPECT_TRUE(IsValidDate(2000, 2, 29));
  EXPECT_FALSE(IsValidDate(1900, 2, 29));
  EXPECT_FALSE(IsValidDate(2005, 2, 31));
  EXPECT_FALSE(IsValidDate(2005, 13, 1));
  EXPECT_FALSE(IsValidDate(2005, 0, 1));
  EXPECT_FALSE(IsValidDate(2005, 1, 0));
  EXPECT_FALSE(IsValidDate(0, 1, 1));
  EXPECT_FALSE(IsValidDate(10000, 1, 1));
}

TEST(DateValue, DecodesAnyValueWithinTheYearsOneTo9999) {
  struct Case {
    double value;
    int year, month, day;
  };
  // Values that are not finite decode as day zero, while finite ones beyond the range stop at its
  // first or last day.
  const Case cases[] = {
      {-1.5, 1899, 12, 29},  // the day of a negative value is its whole part
      {std::numeric_limits<double>::quiet_NaN(), 1899, 12, 30},
      {std::numeric_limits<double>::infinity(), 1899, 12, 30},
      {1e300, 9999, 12, 31},
      {-1e300, 1, 1, 1},
  };
  for (const Case& c : cases) {
    int year, month, day;
    DecodeDate(c.value, year, month, day);
    EXPECT_EQ(year * 10000 + month * 100 + day, c.year * 10000 + c.month * 100 + c.day) << c.value;
  }
}

TEST(DateValue, EveryMillisecondOfTheDayDecodesBack) {
  // 997 shares no factor with 1000 or 60, so the milliseconds and seconds keep changing from step
  // to step without trying all 86400000 values.
  for (int ms = 0; ms < 24 * 60 * 60 * 1000; ms += 997) {
    // Step 61 is 60817 ms: hour 0, minute 1, second 60 % 60 = 0, and 817 ms left over.
    const int hour = ms / 3600000, minute = ms / 60000 % 60, second = ms / 1000 % 60;
    const double value = EncodeDate(2024, 6, 15) + EncodeTime(hour, minute, second, ms % 1000);
    int h, m, s, msec;
    DecodeTime(value, h, m, s, msec);
    ASSERT_EQ(((h * 60 + m) * 60 + s) * 1000 + msec, ms);
  }
}

TEST(DateValue, DecodesTimeByCuttingNotRounding) {
  struct Case {
    double value;
    int hour, minute, second, millisecond;
  };
  // Cutting must still give back whole milliseconds: 9:05:59.999 may lie a hair below its exact
  // value as a double, yet has to decode to 999 and not 998.
  const Case cases[] = {
      {0.75, 18, 0, 0, 0},
      {-1.25, 6, 0, 0, 0},  // before 30.12.1899 the fraction counts as a positive time
      {EncodeTime(9, 5, 59, 999), 9, 5, 59, 999},
      {1.0 - 1e-12, 23, 59, 59, 999},  // just before midnight never becomes 00:00
      {std::numeric_limits<double>::quiet_NaN(), 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    int h, m, s, ms;
    DecodeTime(c.value, h, m, s, ms);
    EXPECT_EQ(std::to_string(h) + ":" + std::to_string(m) + ":" + std::to_string(s) + "." +
                  std::to_string(ms),
              std::to_string(c.hour) + ":" + std::to_string(c.minute) + ":" +
                  std::to_string(c.second) + "." + std::to_string(c.millisecond))
        << c.value;
  }
}

// Stored moments are local: in Berlin 01.03.2005 12:30:45.900 is 11:30:45.900 UTC, and
// 02:30 of the night summer time ends is its first coming, 00:30 UTC.
TEST(DateValue, AMomentAsAnInstant) {
  const ScopedTimeZone berlin(kBerlinTimeZone);
  // Instants count nanoseconds since 1970 in UTC, so the .900 of the first case adds 900'000'000.
  constexpr int64_t kSecond = 1'000'000'000;
  EXPECT_EQ(DateValueToInstant(EncodeDate(2005, 3, 1) + EncodeTime(12, 30, 45, 900)),
            1109676645 * kSecond + 900'000'000);
  // The second coming of 02:30 would be an hour later, at 1729992600 seconds.
  EXPECT_EQ(DateValueToInstant(EncodeDate(2024, 10, 27) + EncodeTime(2, 30, 0, 0)),
            1729989000 * kSecond);
  // A value no file could hold still gives an instant, in order.
  EXPECT_LT(DateValueToInstant(EncodeDate(1, 1, 1)), DateValueToInstant(0.0));
}
