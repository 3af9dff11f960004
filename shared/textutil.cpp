/*
 * Cuts, counts and converts UTF-8 text by character while working on its bytes. A character is
 * found by its first byte: bytes of the form 10xxxxxx continue the one before. The cutting
 * functions turn a character count into a byte offset and take a substring there, so a multi-byte
 * character is not split.
 */
#include "shared/textutil.h"

#include "shared/platform/encoding.h"

namespace shared {

using namespace platform;

namespace {

// The cast matters where char is signed: a byte such as 0xA4 would otherwise be negative.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte offset of the character after the first n characters (text.size() when fewer).
size_t ByteOffsetOfChar(std::string_view text, size_t n) {
  size_t offset = 0;
  for (; n > 0 && offset < text.size(); --n) {
    // In "äb" with n = 1, the lead byte moves offset to 1 and the continuation byte to 2, so the
    // cut falls before "b".
    ++offset;
    while (offset < text.size() && IsContinuationByte(text[offset])) ++offset;
  }
  return offset;
}

// Upper-case partner of a two-byte character, or 0 when it has none.
char32_t UpperLatinLetter(char32_t c) {
  // The capital lies 0x20 below the small letter. ÷ (0xF7) must be excepted, or it would become ×
  // (0xD7); ß (0xDF) lies below the range and stays as it is.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // à..þ without ÷
  switch (c) {
    case 0xFF:
      return 0x178;  // ÿ -> Ÿ
    case 0x153:
      return 0x152;  // œ -> Œ
    case 0x161:
      return 0x160;  // š -> Š
    case 0x17E:
      return 0x17D;  // ž -> Ž
    default:
      return 0;
  }
}

// Without the cast, a signed char would make every byte from 0x80 up count as a control character,
// and letters such as "ä" at the edges would be cut away.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

size_t CharCount(std::string_view text) {
  size_t count = 0;
  for (char c : text) count += IsContinuationByte(c) ? 0 : 1;
  return count;
}

std::string LeftChars(std::string_view text, size_t n) {
  return std::string(text.substr(0, ByteOffsetOfChar(text, n)));
}

std::string RightChars(std::string_view text, size_t n) {
  size_t count = CharCount(text);
  // Also keeps count - n from wrapping around, as both are unsigned.
  if (n >= count) return std::string(text);
  return std::string(text.substr(ByteOffsetOfChar(text, count - n)));
}

std::string MidChars(std::string_view text, size_t first, size_t n) {
  // An index past the end gives the offset text.size(), hence an empty text and no exception.
  return LeftChars(text.substr(ByteOffsetOfChar(text, first)), n);
}

std::string AnsiUpperCase(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead >= 'a' && lead <= 'z') {
      result += static_cast<char>(lead - 'a' + 'A');
      continue;
    }
    // "ä" is C3 A4: (0x03 << 6) | 0x24 gives 0xE4, whose partner is 0xC4. Longer sequences and
    // letters without a partner fall through and are copied byte by byte.
    if ((lead & 0xE0) == 0xC0 && i + 1 < text.size() && IsContinuationByte(text[i + 1])) {
      char32_t c = ((lead & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
      if (char32_t upper = UpperLatinLetter(c)) {
        AppendUtf8(result, upper);
        // The continuation byte has been used up with its lead byte.
        ++i;
        continue;
      }
    }
    result += static_cast<char>(lead);
  }
  return result;
}

std::string_view ForCount(long long count, std::string_view one, std::string_view many) {
  return count == 1 ? one : many;
}

std::string TrimText(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsTrimmed(text[begin])) ++begin;
  while (end > begin && IsTrimmed(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

}  // namespace shared
