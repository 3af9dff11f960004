/*
 * Reads dates, times and whole numbers from text and writes them back in fixed formats. ParseDate
 * brings both of its notations to one compact YYYYMMDD text, from which the Stamp functions cut
 * the parts and TextToInt makes numbers; the calendar check comes last. TextToInt reports no error
 * but gives 0, so callers must check ranges themselves. Positions and lengths count characters,
 * not bytes, wherever the text may come from a user.
 */
#include "shared/timeproc.h"

#include <algorithm>
#include <limits>

#include "shared/clock.h"
#include "shared/datevalue.h"
#include "shared/errorbox.h"
#include "shared/textutil.h"

using namespace shared;

namespace {

// Characters from position `first` (1 = the first character), as many as there are.
std::string Characters(const std::string& text, size_t first, size_t count) {
  // Positions here start at 1 but MidChars counts from 0; first = 0 would wrap around, so callers
  // must pass at least 1.
  return MidChars(text, first - 1, count);
}

// A part of exactly one character gets a leading "0".
std::string TwoDigitPart(const std::string& part) {
  return CharCount(part) == 1 ? "0" + part : part;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The digits of a whole number (no sign, no prefix) in the given base; false when the
// text is empty, holds another character or exceeds `limit`.
bool ReadDigits(std::string_view digits, int base, int64_t limit, int64_t& value) {
  if (digits.empty()) return false;
  value = 0;
  for (char c : digits) {
    const int digit = HexDigitValue(c);
    // The digit function knows hexadecimal letters too; this test is what refuses "A" (10) in a
    // decimal number.
    if (digit < 0 || digit >= base) return false;
    value = value * base + digit;
    // Testing after each digit keeps value small enough that the next multiplication cannot
    // overflow 64 bits, however long the text is.
    if (value > limit) return false;
  }
  return true;
}

}  // namespace

double ParseDate(const std::string& text) {
  // Ten characters hold DD.MM.YYYY and eight hold YYYYMMDD, so a time after a full-length date, as
  // in "05.03.2024 12:00", is dropped.
  std::string w = LeftChars(text, 10);
  if (w.find('.') == std::string::npos) w = LeftChars(w, 8);

  std::string compact = w;
  bool valid = true;
  if (w.find('.') != std::string::npos) {
    // "5.3.24" gives the day "05" and leaves "3.24", then the month "03" and leaves "24"; with the
    // century added, compact becomes "20240305".
    size_t dot = w.find('.');
    const std::string dayPart = TwoDigitPart(w.substr(0, dot));
    w.erase(0, dot + 1);
    std::string monthPart;
    dot = w.find('.');
    // With a single dot the month stays empty and the rest is taken as the year: "5.3" ends as
    // "20305", which is too short to hold a day, so StampDay gives an empty text and the day is 0.
    if (dot != std::string::npos) {
      monthPart = TwoDigitPart(w.substr(0, dot));
      w.erase(0, dot + 1);
    }
    std::string year;
    // Nothing follows the last dot, as in "31.12."; this branch also protects the access to w[0]
    // below.
    if (w.empty()) {
      valid = false;
    } else if (CharCount(w) == 4) {
      year = w;
    } else {
      // The first digit chooses the century: "39" becomes "2039", "40" becomes "1940".
      year = (std::string("0123").find(w[0]) != std::string::npos ? "20" : "19") + w;
    }
    compact = year + monthPart + dayPart;
  }

  if (valid) {
    const int day = TextToInt(StampDay(compact));
    const int month = TextToInt(StampMonth(compact));
    const int year = TextToInt(StampYear(compact));
    if (IsValidDate(year, month, day)) return EncodeDate(year, month, day);
  }
  ShowInfo("Ungültige Datumsangabe " + w, true);
  return Date();
}

double ParseTime(const std::string& text) {
  const double fallback = Date();
  std::string t = text;
  // Padding puts both parts at fixed places: "9:5" becomes "09:05". A text without a colon is not
  // padded, so "0905" keeps four characters and gets the fallback without a message.
  if (const size_t colon = t.find(':'); colon != std::string::npos) {
    t = TwoDigitPart(t.substr(0, colon)) + ":" + TwoDigitPart(t.substr(colon + 1));
  }
  if (CharCount(t) != 5) return fallback;
  const int hours = TextToInt(Characters(t, 1, 2));
  const int minutes = TextToInt(Characters(t, 4, 2));
  if (hours >= 0 && hours <= 23 && minutes >= 0 && minutes <= 59) {
    return EncodeTime(hours, minutes, 0, 0);
  }
  ShowInfo("Ungültige Zeitangabe", true);
  return fallback;
}

std::string DateText(uint8_t yearDigits, double value) {
  int year, month, day;
  DecodeDate(value, year, month, day);
  // Year digits from position 5 - n; a position before the first counts as the first.
  const int first = std::max(5 - static_cast<int>(yearDigits), 1);
  // For 2024, two year digits start at position 3 and give "24"; four start at position 1 and give
  // "2024".
  return ZeroPad(static_cast<uint16_t>(day), 2) + "." + ZeroPad(static_cast<uint16_t>(month), 2) +
         "." + Characters(IntText(year), static_cast<size_t>(first), yearDigits);
}

std::string TimeText(double value) {
  int hour, minute, second, millisecond;
  DecodeTime(value, hour, minute, second, millisecond);
  return ZeroPad(static_cast<uint16_t>(hour), 2) + ZeroPad(static_cast<uint16_t>(minute), 2);
}

std::string InsertTimeColon(const std::string& text) {
  // npos as the count takes the whole rest. A shorter text still gets its colon: "9" gives "9:".
  return LeftChars(text, 2) + ":" + MidChars(text, 2, std::string::npos);
}

std::string StampYear(const std::string& text) { return Characters(text, 1, 4); }
std::string StampMonth(const std::string& text) { return Characters(text, 5, 2); }
std::string StampDay(const std::string& text) { return Characters(text, 7, 2); }

std::string TrimTrailingBlanks(const std::string& text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

int32_t TextToInt(const std::string& text) {
  const std::string trimmed = TrimTrailingBlanks(text);
  std::string_view rest = trimmed;
  // For a blank text the search gives npos, and the minimum limits it to the size, since removing
  // more than that is undefined. The view points into trimmed, which must outlive it.
  rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));

  bool negative = false;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  int base = 10;
  // The sign has been taken off already, so it stands before the prefix: "-$1F" is read as 1 * 16
  // + 15 = 31 and gives -31.
  if (rest.starts_with("0x") || rest.starts_with("0X")) {
    base = 16;
    rest.remove_prefix(2);
  } else if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) {
    base = 16;
    rest.remove_prefix(1);
  }

  // A negative number may reach one more than the largest positive one.
  const int64_t limit = negative ? -int64_t{std::numeric_limits<int32_t>::min()}
                                 : int64_t{std::numeric_limits<int32_t>::max()};
  int64_t magnitude = 0;
  // The limit holds for hexadecimal too: "$FFFFFFFF" is too large and gives 0, not -1. A lone sign
  // or prefix leaves no digits and gives 0 as well.
  if (!ReadDigits(rest, base, limit, magnitude)) return 0;
  // Negated in 64 bits, because 2147483648 does not fit into int32_t before it gets its minus
  // sign.
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

std::string IntText(int32_t value) { return std::to_string(value); }

std::string ZeroPad(uint16_t value, uint8_t width) {
  std::string text = IntText(value);
  // Without the test, the unsigned difference would wrap around for a number longer than the
  // width.
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

std::string ShortenText(const std::string& text, int32_t maxLength) {
  const int64_t length = static_cast<int64_t>(CharCount(text));
  if (maxLength >= length) return text;
  // "Donaudampfschiff" (16 characters) cut to 10: half is 5, the head is "Dona...", 7 characters,
  // and 3 remain for the tail, giving "Dona...iff".
  const int64_t half = maxLength / 2;
  const std::string head =
      LeftChars(text, static_cast<size_t>(std::max<int64_t>(half - 1, 0))) + "...";
  // Negative below 3, where the dots alone are longer than allowed; unclamped, it would turn into
  // a huge size_t and bring back the whole text.
  const int64_t tailLength = int64_t{maxLength} - static_cast<int64_t>(CharCount(head));
  return head + RightChars(text, static_cast<size_t>(std::max<int64_t>(tailLength, 0)));
}
