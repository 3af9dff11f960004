// Code page 1252 <-> UTF-8. In memory every text is UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Appends the character (at most U+10FFFF, no surrogate) as UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);
std::string Cp1252ToUtf8(std::string_view bytes);
// Empty optional when the text holds a character that code page 1252 cannot hold
// (or is not valid UTF-8).
std::optional<std::string> Utf8ToCp1252(std::string_view text);
bool FitsCp1252(std::string_view text);
// Code page 1252 in any case: a character it cannot hold, and every byte that is not
// part of valid UTF-8, becomes "?".
std::string Utf8ToCp1252Replacing(std::string_view text);

}  // namespace platform
