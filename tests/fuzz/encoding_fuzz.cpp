// Code page 1252 and UTF-8, and the text functions that count characters: every byte
// survives the round trip through UTF-8, a text that fits code page 1252 converts and
// comes back unchanged, and cutting a text by characters never splits or loses one.
#include <algorithm>
#include <optional>

#include "shared/platform/encoding.h"
#include "shared/textutil.h"
#include "shared/timeproc.h"
#include "tests/fuzz/fuzzing.h"

using namespace platform;
using namespace shared;

namespace {

bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Any bytes as a text: cutting by characters puts the pieces back together.
void CheckCutting(const std::string& text, size_t n) {
  const size_t count = CharCount(text);
  FUZZ_CHECK(LeftChars(text, n) + MidChars(text, n, std::string::npos) == text);
  if (n <= count) FUZZ_CHECK(LeftChars(text, n) + RightChars(text, count - n) == text);
  FUZZ_CHECK(MidChars(text, n, std::string::npos).starts_with(MidChars(text, n, n)));

  const std::string upper = AnsiUpperCase(text);
  FUZZ_CHECK(upper.size() == text.size() && AnsiUpperCase(upper) == upper);
  FUZZ_CHECK(upper.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos);

  const std::string trimmed = TrimText(text);
  FUZZ_CHECK(text.find(trimmed) != std::string::npos && TrimText(trimmed) == trimmed);
  FUZZ_CHECK(trimmed.empty() || (!IsTrimmed(trimmed.front()) && !IsTrimmed(trimmed.back())));
}

// A valid text: character counts hold exactly.
void CheckCharacters(const std::string& text, size_t n, int32_t maxLength) {
  const size_t count = CharCount(text);
  FUZZ_CHECK(CharCount(LeftChars(text, n)) == std::min(n, count));
  FUZZ_CHECK(CharCount(RightChars(text, n)) == std::min(n, count));
  FUZZ_CHECK(CharCount(MidChars(text, n, n)) == std::min(n, count - std::min(n, count)));
  const std::string upper = AnsiUpperCase(text);
  FUZZ_CHECK(CharCount(upper) == count && FitsCp1252(upper) == FitsCp1252(text));

  const std::string shortened = ShortenText(text, maxLength);
  if (maxLength >= static_cast<int64_t>(count)) {
    FUZZ_CHECK(shortened == text);
  } else if (maxLength < 3) {
    FUZZ_CHECK(shortened == "...");
  } else {
    const size_t head = static_cast<size_t>(maxLength / 2 - 1);
    FUZZ_CHECK(CharCount(shortened) == static_cast<size_t>(maxLength));
    FUZZ_CHECK(shortened.starts_with(LeftChars(text, head) + "..."));
    FUZZ_CHECK(text.ends_with(shortened.substr(LeftChars(text, head).size() + 3)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::InputBytes input(data, size);
  const auto n = input.take<uint8_t>();
  const auto maxLength = input.take<int16_t>();
  const auto codePoint = input.take<char32_t>() % 0x110000;
  const std::string bytes = input.rest();

  // The bytes as code page 1252: one character each, and back byte for byte.
  const std::string fromCp1252 = Cp1252ToUtf8(bytes);
  FUZZ_CHECK(CharCount(fromCp1252) == bytes.size());
  FUZZ_CHECK(Utf8ToCp1252(fromCp1252) == bytes && Utf8ToCp1252Replacing(fromCp1252) == bytes);
  CheckCharacters(fromCp1252, n, maxLength);

  // The bytes as UTF-8: converted exactly when every character fits, else with "?".
  const std::optional<std::string> toCp1252 = Utf8ToCp1252(bytes);
  const std::string replacing = Utf8ToCp1252Replacing(bytes);
  FUZZ_CHECK(FitsCp1252(bytes) == toCp1252.has_value());
  if (toCp1252) {
    FUZZ_CHECK(Cp1252ToUtf8(*toCp1252) == bytes && replacing == *toCp1252);
    CheckCharacters(bytes, n, maxLength);
  } else {
    FUZZ_CHECK(replacing.find('?') != std::string::npos);
  }
  FUZZ_CHECK(replacing.size() <= bytes.size());
  CheckCutting(bytes, n);

  if (codePoint < 0xD800 || codePoint > 0xDFFF) {
    std::string character;
    AppendUtf8(character, codePoint);
    const size_t expectedLength = codePoint < 0x80      ? 1
                                  : codePoint < 0x800   ? 2
                                  : codePoint < 0x10000 ? 3
                                                        : 4;
    FUZZ_CHECK(character.size() == expectedLength && CharCount(character) == 1);
    FUZZ_CHECK(Utf8ToCp1252Replacing(character).size() == 1);
    if (const std::optional<std::string> byte = Utf8ToCp1252(character))
      FUZZ_CHECK(Cp1252ToUtf8(*byte) == character);
  }
  return 0;
}
