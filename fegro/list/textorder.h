// The order of texts as the user's locale sorts them, without regard to case.
#pragma once

#include <string>

// Less than 0, 0 or greater than 0 as a sorts before, with or after b.
int CompareTextByLocale(const std::string& a, const std::string& b);
