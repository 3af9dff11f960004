/*
 * Gives backup tests a closed little world and the means to read back what a run left in it. SetUp
 * fixes the clock, points the data directory at a temporary one, silences the disk flush and
 * creates a single definition that CurrentBackup selects. A test then adds rows, runs, and
 * compares the log, which is found through the data directory and the store. These settings are
 * process-wide, so TearDown puts them back, or they would leak into the next test.
 */
#include "tests/arkivo/engine/runfixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "arkivo/store/backups.h"
#include "shared/clock.h"
#include "shared/datevalue.h"
#include "shared/grundprc.h"
#include "shared/platform/encoding.h"
#include "shared/platform/filecopy.h"
#include "shared/platform/filetime.h"
#include "shared/platform/textfile.h"
#include "shared/timeproc.h"
#include "tests/support/filefixtures.h"

using namespace platform;
using namespace shared;

namespace fs = std::filesystem;

void SetModified(const std::string& path, int year, int month, int day, int hour, int minute,
                 int second) {
  SetTimes(path, LocalTime(year, month, day, hour, minute, second), 0);
}

int64_t LocalInstant(int year, int month, int day, int hour, int minute, int second) {
  return LocalTimeToInstant(year, month, day, hour, minute, second, 0);
}

void RunFixture::ClockAt(int year, int month, int day, int hour, int minute, int second) {
  const double moment = EncodeDate(year, month, day) + EncodeTime(hour, minute, second, 0);
  // The moment is captured by value because the clock is still asked after this call has returned.
  SetClockForTesting([moment] { return moment; });
}

double RunFixture::FixedNow() { return EncodeDate(2024, 5, 17) + EncodeTime(9, 5, 30, 0); }

void RunFixture::SetUp() {
  SetClockForTesting(&FixedNow);
  SetDataDirForTesting(data.path() + "/");
  // The machine's disks are not flushed for every test run; the flush has tests of its own.
  SetFileSystemFlushForTesting([](int) { return 0; });
  Backups = std::make_unique<tBackups>();
  // Both last-backup values start at 0.0, which the log reports as no previous backup.
  CurrentBackup = Backups->AddBackup("Test", Target(), 0.0, 0.0);
  dir.makeDir("target");
}

void RunFixture::TearDown() {
  SetFileSystemFlushForTesting({});
  Backups.reset();
  SetDataDirForTesting(std::string());
  SetClockForTesting(nullptr);
}

void RunFixture::AddRow(const std::string& source) {
  // Only the two paths are recorded and nothing is made on disk: a source ending in "src/D" pairs
  // with "target/D".
  display.rows.push_back({source, AddBackslash(Target()) + LastLevel(source)});
}

std::string RunFixture::LogPath() const { return DataDir() + Backups->GetLogName(CurrentBackup); }

std::vector<std::string> RunFixture::LogLines() const {
  std::string bytes;
  if (!ReadFileBytes(LogPath(), bytes)) return {"<no log>"};
  const std::string bom = "\xEF\xBB\xBF";
  // A log with a byte order mark is UTF-8 already and only loses those three bytes; one without is
  // converted from code page 1252.
  return CrLfLines(bytes.starts_with(bom) ? bytes.substr(bom.size()) : Cp1252ToUtf8(bytes));
}

std::vector<std::string> RunFixture::Messages() const {
  std::vector<std::string> log = LogLines();
  if (log.size() < 6 || log[3] != "Folgende Fehler sind aufgetreten:") return {};
  // Four head lines and the final count are cut off. A seven-line log leaves two entries, and a
  // blank line among them counts as an entry and sorts first.
  std::vector<std::string> messages(log.begin() + 4, log.end() - 1);
  std::sort(messages.begin(), messages.end());
  return messages;
}

std::string RunFixture::TitleLine() const {
  // Date and time are spelled out to match FixedNow, so a test that moves the clock has to write
  // its own title.
  return "Datensicherung \"" + display.name + "\" am 17.05.2024 um 09:05 Uhr.";
}

std::string RunFixture::PreviousLine(const std::string& date, const std::string& time) const {
  return "(Vorhergehende Sicherung: " + date + "/" + time + ")";
}

std::string RunFixture::CopiedLine(int n) {
  return n == 1 ? "1 Datei wurde kopiert." : std::to_string(n) + " Dateien wurden kopiert.";
}

std::string RunFixture::StoredDate() const { return Backups->GetLastDateText(CurrentBackup); }
std::string RunFixture::StoredTime() const { return Backups->GetLastTimeText(CurrentBackup); }
