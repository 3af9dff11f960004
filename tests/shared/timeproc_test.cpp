/*
 * Pins down how dates, times and numbers are read from text and written back. Dates are doubles
 * that count days, with the time of day as the fraction. The fixture fixes the clock and records
 * message boxes, because a parser that meets an invalid value shows a box and falls back to today.
 * The writing functions need neither, so their tests run without the fixture.
 */
#include "shared/timeproc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "shared/clock.h"
#include "shared/datevalue.h"
#include "shared/textutil.h"
#include "tests/support/doubles.h"

using namespace shared;

namespace {

// "Today" in these tests: 15.06.2024, 10:30.
const double kToday = EncodeDate(2024, 6, 15);

class TimeProcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 0.4375 of a day is 10.5 / 24, that is 10:30. The time is deliberately not midnight: a
    // fallback that forgot to drop it would differ from kToday.
    SetClockForTesting([] { return kToday + 0.4375; });
  }
  // Removes the fixed clock, so that it does not reach tests that run later in the same process.
  void TearDown() override { SetClockForTesting({}); }
  RecordingBoxPresenter boxes;
};

// times must not be negative, since the cast would turn it into a huge length.
std::string Repeat(char c, int times) { return std::string(static_cast<size_t>(times), c); }

}  // namespace

TEST_F(TimeProcTest, ParseDateReadsTheAcceptedForms) {
  struct Case {
    const char* text;
    int year, month, day;
  };
  const Case cases[] = {
      {"1.3.05", 2005, 3, 1},
      {"01.03.2005", 2005, 3, 1},
      {"3.4.45", 1945, 4, 3},
      {"20050312", 2005, 3, 12},
      {"01.01.00", 2000, 1, 1},
      {"1.1.39", 2039, 1, 1},
      {"1.1.40", 1940, 1, 1},
      {"01.02.2005 12:00", 2005, 2, 1},  // only the first 10 characters count
      {"200503121230", 2005, 3, 12},     // no dot: only the first 8
      {"2005031299", 2005, 3, 12},       // ten characters, positions 9 and 10 unread
      {"29.2.2000", 2000, 2, 29},
      {"31.12.9999", 9999, 12, 31},
      {"1.1.1", 2010, 10, 1},  // compact "2010101", read by position
  };
  // Two-digit years up to 39 belong to 2000 and those from 40 on to 1900. Dotted dates are first
  // rearranged into year, month, day and then cut by position. "1.1.1" becomes "201" + "01" +
  // "01", which reads as year 2010, month 10, day 1.
  for (const Case& c : cases) {
    EXPECT_EQ(ParseDate(c.text), EncodeDate(c.year, c.month, c.day)) << c.text;
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(TimeProcTest, ParseDateOfAnInvalidDateShowsTheRestAndGivesToday) {
  struct Case {
    const char* text;
    const char* shown;  // what follows "Ungültige Datumsangabe "
  };
  const Case cases[] = {
      {"31.02.2005", "2005"}, {"12.05", "05"},  // year 2005, month 12, day 0
      {"1.2.", ""},           {"29.02.1900", "1900"},   {"", ""},
      {"heute", "heute"},     {"20051312", "20051312"}, {"1.13.2005", "2005"},
      {"0.1.2005", "2005"},
  };
  for (const Case& c : cases) {
    // The whole list is compared below, so boxes of the previous case must be gone.
    boxes.boxes.clear();
    // Gives today without the 10:30 of the clock. The message shows only what follows the last
    // dot, because day and month have been cut off by then; a text without a dot is shown whole.
    EXPECT_EQ(ParseDate(c.text), kToday) << c.text;
    const std::vector<RecordedBox> expected = {
        {RecordedBox::Information, std::string("\r\rUngültige Datumsangabe ") + c.shown, true}};
    EXPECT_EQ(boxes.boxes, expected) << c.text;
  }
}

TEST_F(TimeProcTest, ParseTimeReadsHoursAndMinutes) {
  struct Case {
    const char* text;
    int hour, minute;
  };
  const Case cases[] = {
      {"9:5", 9, 5},     {"12:30", 12, 30}, {"7:3", 7, 3}, {"0:0", 0, 0},
      {"23:59", 23, 59}, {"12345", 12, 45},  // five characters without colon: read by position
      {"ab:cd", 0, 0},                       // unreadable parts count as 0
  };
  // For "12345" the hour is read from the first two characters and the minute from the last two;
  // the third is skipped whatever it is.
  for (const Case& c : cases) {
    EXPECT_EQ(ParseTime(c.text), EncodeTime(c.hour, c.minute, 0, 0)) << c.text;
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(TimeProcTest, ParseTimeOfAnInvalidTimeShowsTheMessageAndGivesTodayAtMidnight) {
  // These have the right form but a value out of range, which is what brings up the box. The
  // result is a date at midnight and not a time of day.
  for (const char* text : {"24:00", "07:60", "-1:30", "12:-5"}) {
    boxes.boxes.clear();
    EXPECT_EQ(ParseTime(text), kToday) << text;
    const std::vector<RecordedBox> expected = {
        {RecordedBox::Information, "\r\rUngültige Zeitangabe", true}};
    EXPECT_EQ(boxes.boxes, expected) << text;
  }
}

TEST_F(TimeProcTest, ParseTimeOfAnotherFormGivesTodayAtMidnightSilently) {
  // Same result as for a value out of range, but without a box: a text of the wrong form is not
  // reported.
  for (const char* text : {"1230", "12:30:45", "", "123:45", "1:2345"}) {
    EXPECT_EQ(ParseTime(text), kToday) << text;
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST(DateText, WritesDayMonthAndTheLastYearDigits) {
  struct Case {
    uint8_t digits;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {4, EncodeDate(2005, 3, 1), "01.03.2005"},
      {2, EncodeDate(2005, 3, 1), "01.03.05"},
      {4, 0, "30.12.1899"},
      {4, EncodeDate(2024, 2, 29) + 0.999, "29.02.2024"},
      {4, -1.5, "29.12.1899"},
      {4, EncodeDate(812, 11, 9), "09.11.812"},
      {6, EncodeDate(2005, 3, 1), "01.03.2005"},
      {0, EncodeDate(2005, 3, 1), "01.03."},
  };
  // The digits are taken from the end of the year: 2 gives "05", 0 leaves the closing dot, and
  // asking for more than there are adds no zeros. Day 0 is 30.12.1899. The fraction is cut towards
  // zero, so -1.5 is day -1, the 29th; rounding down would give the 28th.
  for (const Case& c : cases) EXPECT_EQ(DateText(c.digits, c.value), c.text) << c.text;
}

TEST(TimeText, WritesHoursAndMinutesWithoutRounding) {
  // Rounding would turn this into 24:00.
  EXPECT_EQ(TimeText(EncodeTime(23, 59, 59, 999)), "2359");
  EXPECT_EQ(TimeText(EncodeTime(9, 5, 59, 0)), "0905");
  EXPECT_EQ(TimeText(EncodeDate(2005, 3, 1) + EncodeTime(13, 7, 0, 0)), "1307");
  EXPECT_EQ(TimeText(0), "0000");
}

// A minute is 1/1440 of a day, which a double cannot hold exactly, and adding a day number above
// 45000 costs further bits. Simply cutting off the fraction could therefore land one minute too
// early, so all 1440 values are tried.
TEST(TimeText, EveryMinuteOfTheDayComesBackAsItWasEncoded) {
  for (int hour = 0; hour < 24; ++hour) {
    for (int minute = 0; minute < 60; ++minute) {
      char expected[8];
      std::snprintf(expected, sizeof expected, "%02d%02d", hour, minute);
      ASSERT_EQ(TimeText(kToday + EncodeTime(hour, minute, 0, 0)), expected);
    }
  }
}

TEST(TimeText, InsertTimeColonMakesTheColonTheThirdCharacter) {
  EXPECT_EQ(InsertTimeColon("0905"), "09:05");
  EXPECT_EQ(InsertTimeColon("123"), "12:3");
  EXPECT_EQ(InsertTimeColon("12"), "12:");
  // The colon goes after the first two characters, or at the end when there are fewer.
  EXPECT_EQ(InsertTimeColon("5"), "5:");
  EXPECT_EQ(InsertTimeColon(""), ":");
}

TEST(Stamp, CutsTheCompactDateByPosition) {
  EXPECT_EQ(StampYear("20050312"), "2005");
  EXPECT_EQ(StampMonth("20050312"), "03");
  EXPECT_EQ(StampDay("20050312"), "12");
  // Each part is cut from its fixed position, so a short text gives whatever is there, down to
  // nothing.
  EXPECT_EQ(StampYear("20"), "20");
  EXPECT_EQ(StampMonth("200512"), "12");
  EXPECT_EQ(StampDay("200512"), "");
  EXPECT_EQ(StampDay("2005031"), "1");
}

TEST(TextFunctions, TrimTrailingBlanksRemovesOnlyTrailingBlanks) {
  EXPECT_EQ(TrimTrailingBlanks("ab  "), "ab");
  EXPECT_EQ(TrimTrailingBlanks("  a b"), "  a b");
  // Only the blank itself is removed; tabs and line ends stop the trimming, unlike in TrimText.
  EXPECT_EQ(TrimTrailingBlanks("ab\t"), "ab\t");
  EXPECT_EQ(TrimTrailingBlanks("ab\r\n "), "ab\r\n");
  EXPECT_EQ(TrimTrailingBlanks("   "), "");
}

TEST(TextFunctions, TextToIntReadsWholeNumbersOrGivesZero) {
  struct Case {
    const char* text;
    int32_t value;
  };
  const Case cases[] = {
      {" 12  ", 12},
      {"12a", 0},
      {"", 0},
      {"   ", 0},
      {"007", 7},
      {"-5", -5},
      {"+7", 7},
      {"$1F", 31},
      {"x1f", 31},
      {"X10", 16},
      {"0x10", 16},
      {"0X1a", 26},
      {"-$10", -16},
      {"2147483647", std::numeric_limits<int32_t>::max()},
      {"2147483648", 0},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"-2147483649", 0},
      {"$7FFFFFFF", std::numeric_limits<int32_t>::max()},
      {"$80000000", 0},
      {"99999999999999999999", 0},
      {"1 2", 0},
      {"- 5", 0},
      {"\t5", 0},
      {"5\t", 0},
      {"$", 0},
      {"0x", 0},
      {"-", 0},
      {"1.5", 0},
      {"$G", 0},
  };
  // Blanks around the number are allowed, tabs are not. "$", "x" and "0x" introduce hexadecimal
  // digits, and a sign stands before them. Hexadecimal values obey the same range as decimal ones:
  // "$80000000" gives 0 and does not wrap to a negative number. A caller cannot tell a failure
  // from a real 0.
  for (const Case& c : cases) EXPECT_EQ(TextToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextFunctions, IntTextAndZeroPad) {
  EXPECT_EQ(IntText(0), "0");
  EXPECT_EQ(IntText(-42), "-42");
  // The smallest value has no positive counterpart in 32 bits, so a conversion that negated it
  // first would overflow.
  EXPECT_EQ(IntText(std::numeric_limits<int32_t>::min()), "-2147483648");
  struct Case {
    uint16_t value;
    uint8_t width;
    const char* text;
  };
  const Case cases[] = {
      {5, 2, "05"}, {12, 2, "12"}, {2005, 2, "2005"},
      {0, 2, "00"}, {0, 0, "0"},   {65535, 8, "00065535"},
  };
  // The width is a minimum: 2005 with width 2 keeps all its digits.
  for (const Case& c : cases) EXPECT_EQ(ZeroPad(c.value, c.width), c.text) << c.text;
}

TEST(TextFunctions, ShortenTextKeepsHeadAndTailAroundDots) {
  struct Case {
    const char* text;
    int32_t maxLength;
    const char* shortened;
  };
  const Case cases[] = {
      {"/opt/Programme/Dat/Datei.txt", 20, "/opt/Prog...atei.txt"},
      {"abcdefghij", 10, "abcdefghij"},
      {"abcdefghij", 11, "abcdefghij"},
      {"abcdefghij", 9, "abc...hij"},
      {"abcdefghij", 5, "a...j"},
      {"abcdefghij", 4, "a..."},
      {"abcdefghij", 3, "..."},
      {"abcdefghij", 2, "..."},
      {"abcdefghij", 0, "..."},
      {"abcdefghij", -7, "..."},
      {"Grüße aus Köln", 9, "Grü...öln"},
      {"", 0, ""},
  };
  // Three of the allowed characters go to the dots and the rest is halved, with the odd one going
  // to the head: for 20 that is 9 + 3 + 8. Below 3 the dots stay whole and exceed the limit. A
  // text that already fits is returned unchanged, which is why the empty text gets no dots.
  for (const Case& c : cases) {
    EXPECT_EQ(ShortenText(c.text, c.maxLength), c.shortened) << c.text << " " << c.maxLength;
  }
}

TEST(TextFunctions, ShortenTextGivesExactlyTheMaximumLengthFromThreeOn) {
  const std::string text = "/home/anna/Dokumente/Übersicht/" + Repeat('x', 40) + "ä.txt";
  // Stops one short of the full length, at which the text fits and has no dots to find.
  for (int32_t max = 3; max < static_cast<int32_t>(CharCount(text)); ++max) {
    const std::string shortened = ShortenText(text, max);
    ASSERT_EQ(CharCount(shortened), static_cast<size_t>(max)) << max;
    const size_t dots = shortened.find("...");
    ASSERT_NE(dots, std::string::npos) << max;
    // Head and tail must be untouched pieces of the original. The umlauts in the path make a cut
    // by bytes fail the length check.
    EXPECT_TRUE(text.starts_with(shortened.substr(0, dots))) << shortened;
    EXPECT_TRUE(text.ends_with(shortened.substr(dots + 3))) << shortened;
  }
}
