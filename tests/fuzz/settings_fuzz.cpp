// arkivo.ini as the settings store reads it: every line kept and written back as it
// was, twelve lines at least; a number line either holds a whole number of 32 bits
// or is reported once and repaired to "0".
#include <algorithm>
#include <functional>
#include <optional>

#include "arkivo/store/optio.h"
#include "shared/platform/textfile.h"
#include "tests/fuzz/fuzzing.h"
#include "tests/support/doubles.h"

namespace {

// The digits without leading zeros ("0" for none) when the text is an optional sign
// and decimal digits, else nothing; negative tells the sign.
std::optional<std::string> WholeNumberDigits(std::string_view text, bool& negative) {
  negative = text.starts_with('-');
  if (text.starts_with('-') || text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  text.remove_prefix(std::min(text.find_first_not_of('0'), text.size() - 1));
  return std::string(text);
}

// The decimal text of what reading the line as a number must give, or nothing (a
// report) for a line that is no whole number or lies outside 32 bits.
std::optional<std::string> ExpectedNumberText(const std::string& text) {
  bool negative;
  const std::optional<std::string> digits = WholeNumberDigits(text, negative);
  if (!digits) return std::nullopt;
  const std::string limit = negative ? "2147483648" : "2147483647";
  if (digits->size() > limit.size() || (digits->size() == limit.size() && *digits > limit))
    return std::nullopt;
  return (negative && *digits != "0" ? "-" : "") + *digits;
}

// Reads a group of number lines (from `first` on) through their getter twice: the
// first reading gives each line's value or one report for it, in line order; the
// second gives the same values and no report.
void CheckNumberLines(RecordingBoxPresenter& boxes, const std::vector<std::string>& lines,
                      size_t first, const std::function<std::vector<int32_t>()>& get) {
  boxes.boxes.clear();
  const std::vector<int32_t> values = get();
  size_t reports = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    const size_t line = first + i;
    if (const std::optional<std::string> expected = ExpectedNumberText(lines[line])) {
      FUZZ_CHECK(std::to_string(values[i]) == *expected);
      continue;
    }
    FUZZ_CHECK(values[i] == 0);
    FUZZ_CHECK(reports < boxes.boxes.size() && boxes.boxes[reports].beeped);
    FUZZ_CHECK(boxes.boxes[reports].text.find("In Zeile " + std::to_string(line + 1) +
                                              " der Einstellungsdatei steht keine ganze Zahl") !=
               std::string::npos);
    ++reports;
  }
  FUZZ_CHECK(boxes.boxes.size() == reports);
  boxes.boxes.clear();
  FUZZ_CHECK(get() == values);
  FUZZ_CHECK(boxes.boxes.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RecordingBoxPresenter boxes;
  const std::string path = fuzzing::ScratchDir() + "arkivo.ini";
  const std::string savedPath = fuzzing::ScratchDir() + "saved.ini";
  fuzzing::WriteInput(path, std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<std::string> lines;
  FUZZ_CHECK(platform::ReadTextFile(path, lines));
  if (lines.size() < kSettingsLineCount) lines.resize(kSettingsLineCount, "0");

  toptionen settings;
  FUZZ_CHECK(settings.init(path));
  // Saved before any reading: every line as it was, the missing ones "0".
  FUZZ_CHECK(settings.SaveToFile(savedPath) == 0);
  std::vector<std::string> saved;
  FUZZ_CHECK(platform::ReadTextFile(savedPath, saved));
  FUZZ_CHECK(saved == lines);

  std::string name;
  FUZZ_CHECK(settings.GetLastBackup(name) == !lines[0].empty() && name == lines[0]);
  FUZZ_CHECK(settings.GetCB1() == (lines[10] == "1"));
  FUZZ_CHECK(settings.GetCheckDirDate() == (lines[11] == "1"));
  CheckNumberLines(boxes, lines, 1, [&] {
    std::vector<int32_t> v(3);
    settings.Getneuformpos(v[0], v[1], v[2]);
    return v;
  });
  CheckNumberLines(boxes, lines, 4, [&] {
    std::vector<int32_t> v(2);
    settings.GetMainFormPos(v[0], v[1]);
    return v;
  });
  CheckNumberLines(boxes, lines, 6, [&] {
    std::vector<int32_t> v(4);
    settings.GetKopFormPos(v[0], v[1], v[2], v[3]);
    return v;
  });

  // Saved after the readings: the reported lines repaired, the others untouched.
  for (size_t line = 1; line <= 9; ++line)
    if (!ExpectedNumberText(lines[line])) lines[line] = "0";
  FUZZ_CHECK(settings.SaveToFile(savedPath) == 0);
  FUZZ_CHECK(platform::ReadTextFile(savedPath, saved));
  FUZZ_CHECK(saved == lines);
  return 0;
}
