/*
 * Gives the current moment as a date value or an instant, from the test clock while one is set.
 */
#include "shared/clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <utility>

#include "shared/datevalue.h"
#include "shared/platform/filetime.h"

using namespace shared;

namespace {

std::function<double()> testClock;

double LocalNow() {
  using namespace std::chrono;
  // Read once, so that seconds and milliseconds belong to the same moment.
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const int millisecond =
      static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  // A leap second, 60, counts as 59; 18:00 gives the fraction 0.75.
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), millisecond);
}

}  // namespace

double Now() { return testClock ? testClock() : LocalNow(); }

// Date and Time each read the clock anew, so a pair of calls can straddle midnight.
double Date() { return std::trunc(Now()); }

double Time() {
  const double now = Now();
  return now - std::trunc(now);
}

int64_t NowInstant() {
  return testClock ? DateValueToInstant(testClock()) : platform::FileClockNow();
}

void SetClockForTesting(std::function<double()> now) { testClock = std::move(now); }
