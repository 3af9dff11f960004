/*
 * Compares texts by the collation rules of the user's locale after turning both to upper case.
 */
#include "fegro/list/textorder.h"

#include <stdexcept>

#include "shared/textutil.h"

namespace fegro {

using namespace shared;

namespace {

std::locale UserLocale() {
  try {
    // Throws when the environment names a locale that is not installed; uncaught, that would end
    // SortRows before it sorted.
    return std::locale("");
  } catch (const std::runtime_error&) {
    return std::locale::classic();
  }
}

}  // namespace

TextOrder::TextOrder() : locale_(UserLocale()) {}

int TextOrder::Compare(const std::string& a, const std::string& b) const {
  const std::string foldedA = AnsiUpperCase(a);
  const std::string foldedB = AnsiUpperCase(b);
  // The reference stays valid because locale_ keeps its facets alive.
  const auto& collate = std::use_facet<std::collate<char>>(locale_);
  return collate.compare(foldedA.data(), foldedA.data() + foldedA.size(), foldedB.data(),
                         foldedB.data() + foldedB.size());
}

}  // namespace fegro
