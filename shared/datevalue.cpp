#include "shared/datevalue.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>

#include "shared/platform/filetime.h"

namespace shared {

using namespace platform;

namespace {

constexpr int64_t kMillisecondsPerDay = 24 * 60 * 60 * 1000;
// Day number of 30.12.1899 counted from 01.01.1970.
constexpr int64_t kEpochOffset = -25569;
// 01.01.0001 and 31.12.9999 as date values: the range a value is decoded in.
constexpr double kFirstDay = -693593;
constexpr double kLastDay = 2958465;

// Days since 01.01.1970 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
int64_t DaysFromCivil(int64_t year, int month, int day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// The inverse of DaysFromCivil.
void CivilFromDays(int64_t days, int& year, int& month, int& day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
}

// A value that can be decoded: non-finite values count as 0, others are kept within
// the years 1 to 9999 (values read from files may hold anything).
double Decodable(double value) {
  if (!std::isfinite(value)) return 0;
  return std::clamp(value, kFirstDay, kLastDay + 0.999999);
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

double EncodeDate(int year, int month, int day) {
  assert(IsValidDate(year, month, day));
  return static_cast<double>(DaysFromCivil(year, month, day) - kEpochOffset);
}

void DecodeDate(double value, int& year, int& month, int& day) {
  CivilFromDays(static_cast<int64_t>(std::trunc(Decodable(value))) + kEpochOffset, year, month,
                day);
}

double EncodeTime(int hour, int minute, int second, int millisecond) {
  const int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
  return static_cast<double>(ms) / kMillisecondsPerDay;
}

void DecodeTime(double value, int& hour, int& minute, int& second, int& millisecond) {
  // The fraction is first taken to whole milliseconds, so that a value made by
  // EncodeTime decodes to the same time despite the binary fraction; it stays below
  // midnight. The time of a value before 30.12.1899 is its fraction's amount.
  const double fraction = std::fabs(Decodable(value) - std::trunc(Decodable(value)));
  const int64_t ms =
      std::min<int64_t>(std::llround(fraction * kMillisecondsPerDay), kMillisecondsPerDay - 1);
  hour = static_cast<int>(ms / 3600000);
  minute = static_cast<int>(ms / 60000 % 60);
  second = static_cast<int>(ms / 1000 % 60);
  millisecond = static_cast<int>(ms % 1000);
}

int64_t DateValueToInstant(double value) {
  int year, month, day, hour, minute, second, millisecond;
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, millisecond);
  return LocalTimeToInstant(year, month, day, hour, minute, second, millisecond * 1'000'000LL);
}

}  // namespace shared
