// Date values: days since 30 December 1899, the time of day as the fraction
// (proleptic Gregorian calendar).
#pragma once

#include <cstdint>

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);
double EncodeDate(int year, int month, int day);
void DecodeDate(double value, int& year, int& month, int& day);
double EncodeTime(int hour, int minute, int second, int millisecond);
// Splits the fraction; seconds and milliseconds are cut, not rounded.
void DecodeTime(double value, int& hour, int& minute, int& second, int& millisecond);
// A moment as packed file time (filetime.h).
int32_t DateValueToPacked(double value);
