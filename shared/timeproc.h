// Date and time texts (DD.MM.YYYY, HH:MM) and the small text functions below them.
#pragma once

#include <cstdint>
#include <string>

// D.M.Y (day and month of one or two digits, year of two or four; 00-39 are 20xx,
// 40-99 19xx) or compact YYYYMMDD. A text that gives no valid date shows "Ungültige
// Datumsangabe ..." with a beep and gives today, which the caller cannot tell from a
// valid today.
double ParseDate(const std::string& text);
// H:M with hours and minutes of one or two digits, as a time of day (integer part 0).
// A five-character text that is no valid time shows "Ungültige Zeitangabe" with a
// beep; that and every other unusable text give today's date at 00:00, not 0.
double ParseTime(const std::string& text);
// DD.MM. and the last yearDigits digits of a four-digit year.
std::string DateText(uint8_t yearDigits, double value);
// HHMM without a colon; seconds are dropped, not rounded.
std::string TimeText(double value);
// ":" after the first two characters (0905 gives 09:05).
std::string InsertTimeColon(const std::string& text);
// Characters 1-4, 5-6 and 7-8 of a compact date text.
std::string StampYear(const std::string& text);
std::string StampMonth(const std::string& text);
std::string StampDay(const std::string& text);
// Only blanks (code 32) go, and only at the end.
std::string TrimTrailingBlanks(const std::string& text);
// Decimal, or hexadecimal after "$", "x", "X", "0x" or "0X"; an optional sign, leading
// and trailing blanks allowed. 0 for every other text and for values outside 32 bits,
// without a message.
int32_t TextToInt(const std::string& text);
std::string IntText(int32_t value);
// Leading zeros up to the width; a longer number is not cut.
std::string ZeroPad(uint16_t value, uint8_t width);
// The text when it has at most maxLength characters, else its head, "..." and its
// tail, maxLength characters in all ("..." alone below 3).
std::string ShortenText(const std::string& text, int32_t maxLength);
