#include "shared/platform/filetime.h"

namespace platform {

int32_t PackDosTime(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1980) return 0;
  if (year > 2107) return PackDosTime(2107, 12, 31, 23, 59, 58);
  const uint32_t packed = static_cast<uint32_t>(year - 1980) << 25 |
                          static_cast<uint32_t>(month) << 21 | static_cast<uint32_t>(day) << 16 |
                          static_cast<uint32_t>(hour) << 11 | static_cast<uint32_t>(minute) << 5 |
                          static_cast<uint32_t>(second / 2);
  return static_cast<int32_t>(packed);
}

int32_t PackedFileTime(std::time_t seconds) {
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return 0;
  return PackDosTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                     local.tm_min, local.tm_sec);
}

int64_t FileClockNow() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace platform
