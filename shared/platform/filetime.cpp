/*
 * Turns calendar times and clock readings into 64-bit nanosecond instants, and file times into the
 * packed 32-bit form. The clock readers and the local-time conversion all end in InstantOf, which
 * saturates instead of overflowing. Packing runs the other way, from seconds through the machine's
 * local time to bit fields.
 */
#include "shared/platform/filetime.h"

#include <algorithm>
#include <limits>

namespace platform {

namespace {

constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr int64_t kSecondsPerDay = 24 * 60 * 60;

int64_t Now(clockid_t clock) {
  struct timespec now {};
  clock_gettime(clock, &now);
  return InstantOf(now.tv_sec, now.tv_nsec);
}

}  // namespace

int32_t PackDosTime(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1980) return 0;
  if (year > 2107) return PackDosTime(2107, 12, 31, 23, 59, 58);
  const uint32_t packed = static_cast<uint32_t>(year - 1980) << 25 |
                          static_cast<uint32_t>(month) << 21 | static_cast<uint32_t>(day) << 16 |
                          static_cast<uint32_t>(hour) << 11 | static_cast<uint32_t>(minute) << 5 |
                          static_cast<uint32_t>(second / 2);
  // From 2044 on, year - 1980 reaches 64 and sets bit 31, so the returned value is negative.
  return static_cast<int32_t>(packed);
}

int32_t PackedFileTime(std::time_t seconds) {
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return 0;
  return PackDosTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                     local.tm_min, local.tm_sec);
}

int64_t InstantOf(int64_t seconds, int64_t nanoseconds) {
  constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
  constexpr int64_t kSmallest = std::numeric_limits<int64_t>::min();
  // The limit stays one second inside the quotient, which leaves room to add less than a second of
  // nanoseconds without overflow.
  if (seconds > kLargest / kNanosecondsPerSecond - 1) return kLargest;
  if (seconds < kSmallest / kNanosecondsPerSecond + 1) return kSmallest;
  return seconds * kNanosecondsPerSecond + nanoseconds;
}

int64_t LocalTimeToInstant(int year, int month, int day, int hour, int minute, int second,
                           int64_t nanosecond) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  // The local time's figures read as UTC; each offset in effect around it gives one
  // reading, which is valid when that offset is in effect at the instant it gives.
  const std::time_t figures = timegm(&fields);
  auto offsetAt = [](std::time_t instant, long& offset) {
    std::tm local{};
    if (localtime_r(&instant, &local) == nullptr) return false;
    offset = local.tm_gmtoff;
    return true;
  };
  std::time_t earliestValid = 0, earliest = 0;
  bool anyValid = false, any = false;
  // Probing a day either side finds the offsets before and after a nearby clock change. When +2 h
  // gives way to +1 h, a repeated 02:30 reads as 00:30 and 01:30 UTC; both are valid and 00:30
  // wins.
  for (const std::time_t probe : {figures - kSecondsPerDay, figures, figures + kSecondsPerDay}) {
    long offset = 0, offsetThen = 0;
    if (!offsetAt(probe, offset)) continue;
    const std::time_t reading = figures - offset;
    earliest = any ? std::min(earliest, reading) : reading;
    any = true;
    // In a skipped hour no reading passes: when +1 h becomes +2 h at 01:00 UTC, 02:30 reads as
    // 01:30 and 00:30 UTC, where the other offset holds, so `earliest` decides.
    if (offsetAt(reading, offsetThen) && offsetThen == offset) {
      earliestValid = anyValid ? std::min(earliestValid, reading) : reading;
      anyValid = true;
    }
  }
  // A time the C library cannot place (far outside its years) is read as UTC.
  const std::time_t instant = anyValid ? earliestValid : (any ? earliest : figures);
  return InstantOf(instant, nanosecond);
}

int64_t FileClockNow() { return Now(CLOCK_REALTIME); }

int64_t FileStampClockNow() { return Now(CLOCK_REALTIME_COARSE); }

}  // namespace platform
