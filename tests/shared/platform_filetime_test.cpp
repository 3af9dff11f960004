#include <gtest/gtest.h>

#include "shared/platform/filetime.h"
#include "tests/support/filefixtures.h"

using namespace platform;

namespace {

TEST(PackDosTime, PlacesEveryFieldInItsBits) {
  // year - 1980 in bits 25-31, month 21-24, day 16-20, hour 11-15, minute 5-10, seconds / 2.
  EXPECT_EQ(PackDosTime(1980, 1, 1, 0, 0, 0), 0x00210000);
  EXPECT_EQ(PackDosTime(2021, 6, 15, 13, 45, 31), 0x52CF6DAF);
  EXPECT_EQ(PackDosTime(2043, 12, 31, 23, 59, 59), 0x7F9FBF7D);
}

TEST(PackDosTime, YearsOutsideTheRange) {
  EXPECT_EQ(PackDosTime(1979, 12, 31, 23, 59, 59), 0);
  EXPECT_EQ(PackDosTime(1900, 1, 1, 0, 0, 0), 0);
  const int32_t largest = PackDosTime(2107, 12, 31, 23, 59, 58);
  EXPECT_EQ(static_cast<uint32_t>(largest), 0xFF9FBF7Du);
  EXPECT_EQ(PackDosTime(2108, 1, 1, 0, 0, 0), largest);
  EXPECT_EQ(PackDosTime(3000, 6, 6, 6, 6, 6), largest);
}

TEST(PackedFileTime, UsesLocalTime) {
  EXPECT_EQ(PackedFileTime(LocalTime(2024, 2, 29, 0, 0, 1)), PackDosTime(2024, 2, 29, 0, 0, 0));
  EXPECT_EQ(PackedFileTime(LocalTime(1999, 12, 31, 23, 59, 58)),
            PackDosTime(1999, 12, 31, 23, 59, 58));
  EXPECT_EQ(PackedFileTime(LocalTime(1979, 12, 31, 12, 0, 0)), 0);
  EXPECT_EQ(PackedFileTime(0), 0);
  EXPECT_LT(PackedFileTime(LocalTime(2020, 5, 1, 10, 0, 0)),
            PackedFileTime(LocalTime(2020, 5, 1, 10, 0, 2)));
}

}  // namespace
