// The packed 32-bit local date and time of directory entries: bits 25-31 year - 1980,
// 21-24 month, 16-20 day, 11-15 hour, 5-10 minute, 0-4 seconds / 2. Two values are
// compared as signed 32-bit integers.
#pragma once

#include <cstdint>
#include <ctime>

namespace platform {

// Packs a calendar time. Years before 1980 give 0; years after 2107 the largest value.
int32_t PackDosTime(int year, int month, int day, int hour, int minute, int second);
// Packs a file time (seconds since the epoch) as local time.
int32_t PackedFileTime(std::time_t seconds);

// The real time by which the file systems stamp their files, in nanoseconds since the
// epoch (UTC). No test clock stands in for it: it is compared with file times.
int64_t FileClockNow();

}  // namespace platform
