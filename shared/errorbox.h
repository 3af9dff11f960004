// Short modal boxes and the texts of the system's error codes.
#pragma once

#include <cstdint>
#include <string>

// Target path plus one blank of the last copy attempt that has not succeeded.
extern std::string ErrorFileName;

// Leading line breaks for short texts: under 50 characters two "\r", under 100 one.
std::string ApplyLineBreakRule(const std::string& text);

void ShowInfo(const std::string& text, bool beep);
void ShowNote(const std::string& text);
bool AskYesNo(const std::string& text);
void GetErrorText(int32_t code, std::string& text);
void ShowErrorCode(int32_t code);
