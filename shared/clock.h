// Today's date and the time of day reach the code through this seam.
#pragma once

#include <cstdint>
#include <functional>

// Current local date and time as a date value (days since 30.12.1899, time of day
// as the fraction).
double Now();
// Whole days of Now().
double Date();
// Time of day of Now() (integer part 0).
double Time();
// Now() as an instant, nanoseconds since the epoch (UTC). Under a test clock its local
// moment is read as a stored one is (shared::DateValueToInstant).
int64_t NowInstant();

// Tests: a fixed or scripted clock; an empty function restores the real one.
void SetClockForTesting(std::function<double()> now);
