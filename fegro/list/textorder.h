// The order of texts as the user's locale sorts them, without regard to case.
#pragma once

#include <locale>
#include <string>

namespace fegro {

class TextOrder {
 public:
  // Takes the locale that the environment names now (LC_ALL, LC_COLLATE, LANG); the
  // classic one when that locale is not installed.
  TextOrder();
  // Less than 0, 0 or greater than 0 as a sorts before, with or after b.
  int Compare(const std::string& a, const std::string& b) const;

 private:
  std::locale locale_;
};

}  // namespace fegro
