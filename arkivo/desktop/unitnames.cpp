/*
 * Builds systemd unit names from a template, a definition's name and a unit type, escaping the
 * name byte by byte so that it can stand as the instance part.
 */
#include "arkivo/desktop/unitnames.h"

namespace desktop {

namespace {

constexpr size_t kLongestUnitName = 255;

bool KeptAsIs(char c, bool first) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return c == ':' || c == '_' || (c == '.' && !first);
}

}  // namespace

std::string EscapeInstance(std::string_view name) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string escaped;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '/') {
      escaped += '-';
    } else if (KeptAsIs(c, i == 0)) {
      escaped += c;
    } else {
      // Where char is signed, bytes from 0x80 up are negative and would index before kHex; the
      // cast prevents that. "ü" in UTF-8 (0xC3 0xBC) becomes \xc3\xbc.
      const auto byte = static_cast<unsigned char>(c);
      escaped += "\\x";
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0xF];
    }
  }
  return escaped;
}

std::string UnitName(std::string_view unitTemplate, std::string_view name, std::string_view type) {
  std::string unit(unitTemplate);
  unit += '@';
  unit += EscapeInstance(name);
  unit += '.';
  unit += type;
  return unit;
}

bool FitsUnitName(std::string_view unit) { return unit.size() <= kLongestUnitName; }

}  // namespace desktop
