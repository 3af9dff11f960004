// The number reading of the date parser and its texts: TextToInt reads exactly the
// whole numbers of 32 bits in their decimal and hexadecimal forms, and 0 for anything
// else; every number's text reads back as the number.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "shared/timeproc.h"
#include "tests/fuzz/fuzzing.h"

namespace {

// What TextToInt must read: blanks around, an optional sign, then decimal digits or a
// hexadecimal prefix ("$", "x", "X", "0x", "0X") and hexadecimal digits, within 32 bits.
std::optional<int32_t> WholeNumber(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  text.remove_suffix(text.size() - std::min(text.find_last_not_of(' ') + 1, text.size()));
  const bool negative = text.starts_with('-');
  if (text.starts_with('-') || text.starts_with('+')) text.remove_prefix(1);
  int base = 10;
  for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
    if (text.starts_with(prefix)) {
      text.remove_prefix(prefix.size());
      base = 16;
      break;
    }
  }
  // from_chars takes a sign of its own, which must not follow the prefix.
  if (text.empty() || text.starts_with('-') || text.starts_with('+')) return std::nullopt;
  int64_t magnitude;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  const int64_t value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::string Hex(uint32_t value) {
  char digits[8];
  const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
  return std::string(digits, end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::InputBytes input(data, size);
  const auto number = input.take<int32_t>();
  const auto width = input.take<uint8_t>();
  const std::string text = input.rest();

  FUZZ_CHECK(TextToInt(text) == WholeNumber(text).value_or(0));

  const std::string decimal = IntText(number);
  FUZZ_CHECK(TextToInt(decimal) == number && TextToInt(" " + decimal + "  ") == number);
  const uint32_t amount = static_cast<uint32_t>(std::llabs(int64_t{number}));
  const std::string sign = number < 0 ? "-" : "";
  for (const char* prefix : {"$", "x", "X", "0x", "0X"})
    FUZZ_CHECK(TextToInt(sign + prefix + Hex(amount)) == number);

  const auto value = static_cast<uint16_t>(number);
  const std::string padded = ZeroPad(value, width);
  FUZZ_CHECK(padded.size() == std::max<size_t>(width, IntText(value).size()));
  FUZZ_CHECK(TextToInt(padded) == value);
  return 0;
}
