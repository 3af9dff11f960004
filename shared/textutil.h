// Small text helpers on UTF-8 texts. "Characters" are Unicode characters.
#pragma once

#include <string>
#include <string_view>

namespace shared {

size_t CharCount(std::string_view text);
// The first n characters.
std::string LeftChars(std::string_view text, size_t n);
// The last n characters.
std::string RightChars(std::string_view text, size_t n);
// n characters from the character at index first (0 = the first character).
std::string MidChars(std::string_view text, size_t first, size_t n);
// Upper case by the ANSI rules: ASCII and Latin letters (ä -> Ä, é -> É, ÿ -> Ÿ,
// œ -> Œ); other characters unchanged.
std::string AnsiUpperCase(std::string_view text);
// Leading and trailing blanks and control characters removed.
std::string TrimText(std::string_view text);
// The words that follow a count, in the singular for 1 and in the plural for every other
// count: "1 Datei", "0 Dateien", "2 Dateien".
std::string_view ForCount(long long count, std::string_view one, std::string_view many);

}  // namespace shared
