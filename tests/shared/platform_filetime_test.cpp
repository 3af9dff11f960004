/*
 * Checks the conversions between calendar times, packed 32-bit DOS times and 64-bit nanoseconds
 * since the epoch. Values beyond what a format can hold are clamped to its ends, so that late
 * times never wrap round to early ones. Tests that expect fixed instants set the time zone first,
 * because local times are read in the machine's zone.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <limits>

#include "shared/platform/filetime.h"
#include "tests/support/environment.h"
#include "tests/support/filefixtures.h"
#include "tests/support/tempdir.h"

using namespace platform;

namespace {

TEST(PackDosTime, PlacesEveryFieldInItsBits) {
  // year - 1980 in bits 25-31, month 21-24, day 16-20, hour 11-15, minute 5-10, seconds / 2.
  EXPECT_EQ(PackDosTime(1980, 1, 1, 0, 0, 0), 0x00210000);
  // 2021 gives 41 in the year bits, which with month 6 and day 15 makes 0x52CF; 13:45 and 31 / 2 =
  // 15 make 0x6DAF.
  EXPECT_EQ(PackDosTime(2021, 6, 15, 13, 45, 31), 0x52CF6DAF);
  // 2043 is the last year that keeps the sign bit clear: 2044 would put 64 in the year bits and
  // turn the value negative.
  EXPECT_EQ(PackDosTime(2043, 12, 31, 23, 59, 59), 0x7F9FBF7D);
}

TEST(PackDosTime, YearsOutsideTheRange) {
  EXPECT_EQ(PackDosTime(1979, 12, 31, 23, 59, 59), 0);
  EXPECT_EQ(PackDosTime(1900, 1, 1, 0, 0, 0), 0);
  // 2107 is 1980 + 127, the most that seven bits hold. The result is negative as an int32_t, hence
  // the unsigned comparison.
  const int32_t largest = PackDosTime(2107, 12, 31, 23, 59, 58);
  EXPECT_EQ(static_cast<uint32_t>(largest), 0xFF9FBF7Du);
  EXPECT_EQ(PackDosTime(2108, 1, 1, 0, 0, 0), largest);
  EXPECT_EQ(PackDosTime(3000, 6, 6, 6, 6, 6), largest);
}

TEST(PackedFileTime, UsesLocalTime) {
  // Seconds are stored halved, so second 1 and second 0 pack alike.
  EXPECT_EQ(PackedFileTime(LocalTime(2024, 2, 29, 0, 0, 1)), PackDosTime(2024, 2, 29, 0, 0, 0));
  EXPECT_EQ(PackedFileTime(LocalTime(1999, 12, 31, 23, 59, 58)),
            PackDosTime(1999, 12, 31, 23, 59, 58));
  EXPECT_EQ(PackedFileTime(LocalTime(1979, 12, 31, 12, 0, 0)), 0);
  EXPECT_EQ(PackedFileTime(0), 0);
  EXPECT_LT(PackedFileTime(LocalTime(2020, 5, 1, 10, 0, 0)),
            PackedFileTime(LocalTime(2020, 5, 1, 10, 0, 2)));
}

constexpr int64_t kSecond = 1'000'000'000;

TEST(LocalTimeToInstant, ReadsTheMachinesZoneAndTakesTheEarlierInstantOfARepeatedHour) {
  const ScopedTimeZone berlin(kBerlinTimeZone);
  struct Case {
    const char* what;
    int year, month, day, hour, minute, second;
    int64_t utcSeconds;
  };
  // The skipped 02:30 is read with the summer offset: 1711845000 is 00:30 UTC, which clocks in
  // Berlin show as 01:30.
  const Case cases[] = {
      {"winter, one hour ahead of UTC", 2005, 3, 1, 12, 30, 45, 1109676645},
      {"summer, two hours ahead", 2024, 7, 1, 12, 0, 0, 1719828000},
      // 02:30 on the last night of summer time comes at 00:30 and at 01:30 UTC.
      {"the repeated hour", 2024, 10, 27, 2, 30, 0, 1729989000},
      {"the end of the repeated hour", 2024, 10, 27, 2, 59, 59, 1729990799},
      {"after the repeated hour", 2024, 10, 27, 3, 0, 0, 1729994400},
      // 02:30 on the first night of summer time never shows on a clock.
      {"the skipped hour", 2024, 3, 31, 2, 30, 0, 1711845000},
      {"the year 2044", 2044, 1, 1, 0, 0, 0, 2335215600},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocalTimeToInstant(c.year, c.month, c.day, c.hour, c.minute, c.second, 250),
              c.utcSeconds * kSecond + 250)
        << c.what;
  }
}

TEST(LocalTimeToInstant, YearsBeyondSixtyFourBitsOfNanosecondsKeepTheirOrder) {
  const ScopedTimeZone utc("UTC0");
  EXPECT_EQ(LocalTimeToInstant(1970, 1, 1, 0, 0, 1, 5), kSecond + 5);
  EXPECT_EQ(LocalTimeToInstant(3000, 1, 1, 0, 0, 0, 0), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(LocalTimeToInstant(1600, 1, 1, 0, 0, 0, 0), std::numeric_limits<int64_t>::min());
  // Both years lie before 2262, so neither is clamped and the order is strict.
  EXPECT_LT(LocalTimeToInstant(2107, 12, 31, 23, 59, 59, 0),
            LocalTimeToInstant(2108, 1, 1, 0, 0, 0, 0));
}

TEST(InstantOf, NanosecondsSinceTheEpochSaturating) {
  // The nanoseconds count forward from the second, also before the epoch: -1 and 500 make
  // -999'999'500.
  EXPECT_EQ(InstantOf(-1, 500), -kSecond + 500);
  EXPECT_EQ(InstantOf(9'300'000'000, 0), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(InstantOf(-9'300'000'000, 0), std::numeric_limits<int64_t>::min());
}

// What the file systems stamp after the call is not older than the call.
TEST(FileStampClockNow, EntriesMadeAfterItAreNotOlder) {
  TempDir dir;
  // File systems may stamp with a coarser clock that lags behind a finer one; repeating gives such
  // a lag more chances to show.
  for (int i = 0; i < 20; ++i) {
    const int64_t before = FileStampClockNow();
    dir.writeFile("f" + std::to_string(i), "x");
    const struct stat st = StatOf(dir / ("f" + std::to_string(i)));
    EXPECT_GE(InstantOf(st.st_ctim.tv_sec, st.st_ctim.tv_nsec), before);
  }
}

}  // namespace
