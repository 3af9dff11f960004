#include "fegro/list/textorder.h"

#include <locale>
#include <stdexcept>

#include "shared/textutil.h"

namespace {

// The locale the environment names (LC_ALL, LC_COLLATE, LANG); the classic one when
// that locale is not installed.
const std::locale& UserLocale() {
  static const std::locale locale = [] {
    try {
      return std::locale("");
    } catch (const std::runtime_error&) {
      return std::locale::classic();
    }
  }();
  return locale;
}

}  // namespace

int CompareTextByLocale(const std::string& a, const std::string& b) {
  const std::string foldedA = AnsiUpperCase(a);
  const std::string foldedB = AnsiUpperCase(b);
  const auto& collate = std::use_facet<std::collate<char>>(UserLocale());
  return collate.compare(foldedA.data(), foldedA.data() + foldedA.size(), foldedB.data(),
                         foldedB.data() + foldedB.size());
}
