/*
 * Checks the clock functions against a fixed moment set by the test, then against the C library's
 * local date.
 */
#include "shared/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "shared/datevalue.h"

using namespace shared;

namespace {

// Today as a date value, from the C library's local time.
double LocalToday() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace

TEST(Clock, ATestClockGivesDateAndTimeOfItsMoment) {
  SetClockForTesting([] { return 45458.75; });
  EXPECT_EQ(Now(), 45458.75);
  EXPECT_EQ(Date(), 45458.0);
  EXPECT_EQ(Time(), 0.75);
  // An empty function brings the real clock back for the tests that follow.
  SetClockForTesting({});
}

TEST(Clock, TheRealClockGivesLocalToday) {
  SetClockForTesting({});
  // Today is read on both sides of the calls, so the bounds hold even if midnight passes in
  // between.
  const double before = LocalToday();
  const double now = Now();
  const double after = LocalToday();
  EXPECT_GE(Date(), before);
  EXPECT_LE(Date(), after);
  EXPECT_GE(now, before);
  EXPECT_LT(now, after + 1);
  EXPECT_GE(Time(), 0.0);
  EXPECT_LT(Time(), 1.0);
}
