// Date values: days since 30 December 1899, the time of day as the fraction
// (proleptic Gregorian calendar).
#pragma once

#include <cstdint>

namespace shared {

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);
// The three must form a valid date (IsValidDate).
double EncodeDate(int year, int month, int day);
// The day is the whole part (towards zero). Values outside 01.01.0001 to 31.12.9999
// are taken as the nearest of these days; values that are not finite as 0.
void DecodeDate(double value, int& year, int& month, int& day);
double EncodeTime(int hour, int minute, int second, int millisecond);
// Splits the fraction (its amount, for values before 30.12.1899), taken to the nearest
// whole millisecond but never to midnight; minutes and seconds are cut, not rounded.
void DecodeTime(double value, int& hour, int& minute, int& second, int& millisecond);
// The instant of a local moment, in nanoseconds since the epoch (UTC): a moment in the
// hour repeated when summer time ends is its earlier instant (filetime.h).
int64_t DateValueToInstant(double value);

}  // namespace shared
