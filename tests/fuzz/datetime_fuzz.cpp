// The date and time parsers as the main window's fields feed them, and the texts of
// any date value: a text either gives a valid date (time) that prints and parses back
// to itself, or it gives today with the one message its contract names.
#include <cmath>
#include <optional>
#include <utility>

#include "shared/clock.h"
#include "shared/datevalue.h"
#include "shared/timeproc.h"
#include "tests/fuzz/fuzzing.h"
#include "tests/support/doubles.h"

using namespace shared;

namespace {

// 15.06.2024, 10:30 stands for now.
const double kToday = EncodeDate(2024, 6, 15);

bool IsDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool ShowedOnly(const RecordingBoxPresenter& boxes, const std::string& text) {
  return boxes.boxes.size() == 1 && boxes.boxes[0].kind == RecordedBox::Information &&
         boxes.boxes[0].beeped && boxes.boxes[0].text.find(text) != std::string::npos;
}

// A date of a four-digit year prints as DD.MM.YYYY and parses back to its day.
void CheckDatePrintsBack(RecordingBoxPresenter& boxes, double date) {
  int year, month, day;
  DecodeDate(date, year, month, day);
  FUZZ_CHECK(IsValidDate(year, month, day));
  if (year < 1000) return;
  const std::string text = DateText(4, date);
  boxes.boxes.clear();
  FUZZ_CHECK(ParseDate(text) == EncodeDate(year, month, day) && boxes.boxes.empty());
}

// Any time of day prints as HH:MM and parses back to its hour and minute.
void CheckTimePrintsBack(RecordingBoxPresenter& boxes, double value) {
  int hour, minute, second, millisecond;
  DecodeTime(value, hour, minute, second, millisecond);
  FUZZ_CHECK(hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 &&
             second <= 59 && millisecond >= 0 && millisecond <= 999);
  const std::string text = InsertTimeColon(TimeText(value));
  boxes.boxes.clear();
  FUZZ_CHECK(ParseTime(text) == EncodeTime(hour, minute, 0, 0) && boxes.boxes.empty());
}

// H:M with one or two digits each: the hour and minute it names, when valid.
std::optional<std::pair<int, int>> PlainTime(const std::string& text) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return std::nullopt;
  const std::string hours = text.substr(0, colon);
  const std::string minutes = text.substr(colon + 1);
  if (!IsDigits(hours) || !IsDigits(minutes) || hours.size() > 2 || minutes.size() > 2)
    return std::nullopt;
  return std::pair(std::stoi(hours), std::stoi(minutes));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RecordingBoxPresenter boxes;
  SetClockForTesting([] { return kToday + EncodeTime(10, 30, 0, 0); });
  fuzzing::InputBytes input(data, size);
  const auto value = input.take<double>();
  const std::string text = input.rest();

  boxes.boxes.clear();
  const double date = ParseDate(text);
  if (boxes.boxes.empty()) {
    FUZZ_CHECK(date == std::trunc(date));
    CheckDatePrintsBack(boxes, date);
  } else {
    FUZZ_CHECK(ShowedOnly(boxes, "Ungültige Datumsangabe ") && date == kToday);
  }

  boxes.boxes.clear();
  const double time = ParseTime(text);
  const std::optional<std::pair<int, int>> plain = PlainTime(text);
  if (plain && plain->first <= 23 && plain->second <= 59)
    FUZZ_CHECK(time == EncodeTime(plain->first, plain->second, 0, 0) && boxes.boxes.empty());
  if (plain && (plain->first > 23 || plain->second > 59))
    FUZZ_CHECK(ShowedOnly(boxes, "Ungültige Zeitangabe") && time == kToday);
  if (time >= 0.0 && time < 1.0)
    CheckTimePrintsBack(boxes, time);
  else
    FUZZ_CHECK(time == kToday &&
               (boxes.boxes.empty() || ShowedOnly(boxes, "Ungültige Zeitangabe")));

  // Any value, as a file may hold it: valid parts and texts, no undefined conversion.
  CheckDatePrintsBack(boxes, value);
  CheckTimePrintsBack(boxes, value);
  DateValueToInstant(value);  // under the sanitizers: no conversion out of range
  return 0;
}
