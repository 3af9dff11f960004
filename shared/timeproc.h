// Date and time texts (DD.MM.YYYY, HH:MM) and the small text functions below them.
#pragma once

#include <cstdint>
#include <string>

double ParseDate(const std::string& text);
double ParseTime(const std::string& text);
std::string DateText(uint8_t yearDigits, double value);
std::string TimeText(double value);
std::string InsertTimeColon(const std::string& text);
std::string StampYear(const std::string& text);
std::string StampMonth(const std::string& text);
std::string StampDay(const std::string& text);
std::string TrimTrailingBlanks(const std::string& text);
int32_t TextToInt(const std::string& text);
std::string IntText(int32_t value);
std::string ZeroPad(uint16_t value, uint8_t width);
std::string ShortenText(const std::string& text, int32_t maxLength);
