/*
 * Holds the settings as a plain list of text lines and gives typed access to them by fixed line
 * numbers. The constructor and init both leave at least kSettingsLineCount lines, and the
 * accessors index without a check because of that. Setters change only memory; SaveToFile writes
 * the lines out. Numbers are checked when they are read, not when the file is loaded, so a bad
 * line shows up at its getter.
 */
#include "arkivo/store/optio.h"

#include <charconv>

#include "shared/errorbox.h"
#include "shared/platform/textfile.h"

using namespace platform;

std::unique_ptr<toptionen> Optionen;

namespace {

constexpr size_t kLastBackupLine = 0;
// Each group takes consecutive lines from its start, so a start is the previous one plus that
// group's size: 1 + 3 = 4, 4 + 2 = 6, 6 + 4 = 10. Moving a start would misread existing settings
// files.
constexpr size_t kNeuFormLine = 1;   // left, top, width
constexpr size_t kMainFormLine = 4;  // left, top
constexpr size_t kKopFormLine = 6;   // left, top, width, height
constexpr size_t kCB1Line = 10;
constexpr size_t kCheckDirDateLine = 11;

// A whole number: optional sign, decimal digits, within the signed 32-bit range.
bool ParseWholeNumber(const std::string& text, int32_t& value) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars accepts "-" but not "+", so a plus is skipped by hand. The digit test then refuses
  // "+" alone and "+-5", which would otherwise read as -5.
  if (first != last && *first == '+') {
    ++first;
    if (first == last || *first < '0' || *first > '9') return false;
  }
  const auto [end, error] = std::from_chars(first, last, value);
  // Trailing characters fail the test, as in "12 ", and so does 2147483648, which lies outside the
  // range.
  return error == std::errc() && end == last;
}

}  // namespace

toptionen::toptionen() : lines_(kSettingsLineCount, "0") {}

bool toptionen::init(const std::string& path) {
  // Only a file that is not there gives the defaults: one that cannot be examined must
  // not have them saved over it.
  std::vector<std::string> lines;
  FileOrigin origin;
  const int code = ReadTextFile(path, lines, origin);
  if (code == 0)
    lines_ = std::move(lines);
  else if (!NoFileThere(code, path))
    return false;
  // Only ever lengthens the list: a file of 5 lines gets 7 more, a file of 15 keeps all of them.
  if (lines_.size() < kSettingsLineCount) lines_.resize(kSettingsLineCount, "0");
  return true;
}

int32_t toptionen::SaveToFile(const std::string& path) const { return WriteTextFile(path, lines_); }

void toptionen::SetInteger(size_t line, int32_t value) { lines_[line] = std::to_string(value); }

int32_t toptionen::GetInteger(size_t line) {
  int32_t value = 0;
  if (ParseWholeNumber(lines_[line], value)) return value;
  ShowInfo("In Zeile " + std::to_string(line + 1) +
               " der Einstellungsdatei steht keine ganze Zahl: \"" + lines_[line] +
               "\".\rEs wird 0 verwendet.",
           true);
  lines_[line] = "0";
  return 0;
}

void toptionen::SetFlag(size_t line, bool flag) { lines_[line] = flag ? "1" : "0"; }

// Anything but "1" reads as false, without a message and without changing the line, unlike
// GetInteger.
bool toptionen::GetFlag(size_t line) const { return lines_[line] == "1"; }

void toptionen::SetLastBackup(const std::string& name) {
  lines_[kLastBackupLine] = LineBreaksAsBlanks(name);
}

bool toptionen::GetLastBackup(std::string& name) const {
  name = lines_[kLastBackupLine];
  return !name.empty();
}

void toptionen::Setneuformpos(int32_t left, int32_t top, int32_t width) {
  SetInteger(kNeuFormLine, left);
  SetInteger(kNeuFormLine + 1, top);
  SetInteger(kNeuFormLine + 2, width);
}

// Each line is checked on its own, so three bad lines bring three messages, and the good values
// are still used.
void toptionen::Getneuformpos(int32_t& left, int32_t& top, int32_t& width) {
  left = GetInteger(kNeuFormLine);
  top = GetInteger(kNeuFormLine + 1);
  width = GetInteger(kNeuFormLine + 2);
}

void toptionen::SetMainFormPos(int32_t left, int32_t top) {
  SetInteger(kMainFormLine, left);
  SetInteger(kMainFormLine + 1, top);
}

void toptionen::GetMainFormPos(int32_t& left, int32_t& top) {
  left = GetInteger(kMainFormLine);
  top = GetInteger(kMainFormLine + 1);
}

void toptionen::SetKopFormPos(int32_t left, int32_t top, int32_t width, int32_t height) {
  SetInteger(kKopFormLine, left);
  SetInteger(kKopFormLine + 1, top);
  SetInteger(kKopFormLine + 2, width);
  SetInteger(kKopFormLine + 3, height);
}

void toptionen::GetKopFormPos(int32_t& left, int32_t& top, int32_t& width, int32_t& height) {
  left = GetInteger(kKopFormLine);
  top = GetInteger(kKopFormLine + 1);
  width = GetInteger(kKopFormLine + 2);
  height = GetInteger(kKopFormLine + 3);
}

void toptionen::SetCB1(bool flag) { SetFlag(kCB1Line, flag); }

bool toptionen::GetCB1() const { return GetFlag(kCB1Line); }

void toptionen::SetCheckDirDate(bool flag) { SetFlag(kCheckDirDateLine, flag); }

bool toptionen::GetCheckDirDate() const { return GetFlag(kCheckDirDateLine); }
