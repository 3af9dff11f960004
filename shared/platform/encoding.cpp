/*
 * Converts between Windows-1252 and UTF-8, one code point at a time. Towards UTF-8, CodePointOf
 * feeds AppendUtf8 and cannot fail; back, NextCodePoint feeds ByteOf, and either may come up
 * empty. Utf8ToCp1252 then gives up on the whole text, while Utf8ToCp1252Replacing writes "?" and
 * goes on.
 */
#include "shared/platform/encoding.h"

#include <array>
#include <cstdint>

namespace platform {

namespace {

// Code points of the bytes 0x80-0x9F. The five bytes without a character keep the
// control code point of the same number, so every byte survives a round trip.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t CodePointOf(unsigned char byte) {
  return byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : byte;
}

std::optional<unsigned char> ByteOf(char32_t codePoint) {
  // Code points 0x80 to 0x9F must go through the table: U+0081 is found there, but U+0080 is not,
  // as byte 0x80 is the euro sign.
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
    return static_cast<unsigned char>(codePoint);
  for (size_t i = 0; i < kHighControls.size(); ++i)
    if (kHighControls[i] == codePoint) return static_cast<unsigned char>(0x80 + i);
  return std::nullopt;
}

// Decodes one character at pos and advances pos; empty on malformed UTF-8 (overlong
// forms, surrogates, values beyond U+10FFFF, truncated sequences).
std::optional<char32_t> NextCodePoint(std::string_view text, size_t& pos) {
  // The caller ensures pos is inside the text. On failure pos stays where it was, which
  // Utf8ToCp1252Replacing relies on.
  const auto lead = static_cast<unsigned char>(text[pos]);
  size_t length;
  char32_t cp;
  // The smallest code point that needs this length; C0 80 decodes to 0, below 0x80, and is refused
  // as overlong.
  char32_t minimum;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() - pos < length) return std::nullopt;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    // E2 82 AC: 0x2, then 0x82, then 0x20AC.
    cp = cp << 6 | (next & 0x3F);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  pos += length;
  return cp;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
    return;
  }
  // Lead byte, then continuation bytes of six bits each.
  const int continuations = codePoint < 0x800 ? 1 : codePoint < 0x10000 ? 2 : 3;
  // Index 0 is a filler, since ASCII has returned above. U+20AC has two continuations: E0 | 2
  // gives E2, then shifts 6 and 0 give 82 and AC.
  constexpr unsigned char kLeads[] = {0, 0xC0, 0xE0, 0xF0};
  out += static_cast<char>(kLeads[continuations] | (codePoint >> (6 * continuations)));
  for (int shift = 6 * (continuations - 1); shift >= 0; shift -= 6)
    out += static_cast<char>(0x80 | ((codePoint >> shift) & 0x3F));
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  // Only a lower bound: one byte can become three, as 0x80 does.
  out.reserve(bytes.size());
  for (char c : bytes) AppendUtf8(out, CodePointOf(static_cast<unsigned char>(c)));
  return out;
}

std::optional<std::string> Utf8ToCp1252(std::string_view text) {
  std::string out;
  // Enough for the whole result, as every character takes at least one byte of UTF-8.
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const auto cp = NextCodePoint(text, pos);
    if (!cp) return std::nullopt;
    const auto byte = ByteOf(*cp);
    if (!byte) return std::nullopt;
    out += static_cast<char>(*byte);
  }
  return out;
}

bool FitsCp1252(std::string_view text) { return Utf8ToCp1252(text).has_value(); }

std::string Utf8ToCp1252Replacing(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const auto cp = NextCodePoint(text, pos);
    if (!cp) ++pos;
    const auto byte = cp ? ByteOf(*cp) : std::nullopt;
    out += byte ? static_cast<char>(*byte) : '?';
  }
  return out;
}

}  // namespace platform
