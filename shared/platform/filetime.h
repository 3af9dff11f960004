// File times. Times are compared as instants: nanoseconds since the epoch (UTC) in 64
// bits. The packed 32-bit local form (bits 25-31 year - 1980, 21-24 month, 16-20 day,
// 11-15 hour, 5-10 minute, 0-4 seconds / 2) exists only where a stored format holds it.
#pragma once

#include <cstdint>
#include <ctime>

namespace platform {

// Packs a calendar time. Years before 1980 give 0; years after 2107 the largest value.
int32_t PackDosTime(int year, int month, int day, int hour, int minute, int second);
// Packs a file time (seconds since the epoch) as local time.
int32_t PackedFileTime(std::time_t seconds);

// Nanoseconds since the epoch of seconds and nanoseconds since the epoch; outside the
// years 1678 to 2261 the smallest or largest value, so an order is never reversed.
int64_t InstantOf(int64_t seconds, int64_t nanoseconds);

// The instant of a local calendar time (the machine's time zone). A local time that
// occurs twice, in the hour repeated when summer time ends, is its earlier instant; one
// that does not occur, in the hour skipped when it begins, is the earlier of its two
// readings too. Read so, a stored moment never lies after the instant it was taken at.
int64_t LocalTimeToInstant(int year, int month, int day, int hour, int minute, int second,
                           int64_t nanosecond);

// The real time by which the file systems stamp their files, in nanoseconds since the
// epoch (UTC). No test clock stands in for it: it is compared with file times.
int64_t FileClockNow();

// The file systems' own coarse clock: every entry made or changed after this call has
// a change time at or after what it returns (one made before may have the same).
int64_t FileStampClockNow();

}  // namespace platform
