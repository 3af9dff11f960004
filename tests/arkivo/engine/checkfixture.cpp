/*
 * Puts the process-wide clock, data directory and backup store into a known state before each test
 * and undoes this afterwards. The store lives only while the data directory points at the
 * temporary area, so its files stay there.
 */
#include "tests/arkivo/engine/checkfixture.h"

#include "arkivo/store/backups.h"
#include "shared/clock.h"
#include "shared/datevalue.h"
#include "shared/grundprc.h"

using namespace shared;

namespace {

double FixedNow() { return EncodeDate(2024, 5, 17) + EncodeTime(9, 5, 30, 0); }

}  // namespace

void CheckFixture::SetUp() {
  SetClockForTesting(&FixedNow);
  SetDataDirForTesting(data.path() + "/");
  Backups = std::make_unique<tBackups>();
  CurrentBackup = Backups->AddBackup("Test", Target(), 0.0, 0.0);
  dir.makeDir("src");
}

void CheckFixture::TearDown() {
  Backups.reset();
  SetDataDirForTesting(std::string());
  SetClockForTesting(nullptr);
}

void CheckFixture::AddRow(const std::string& name) {
  display.rows.push_back({Source(name), AddBackslash(Target()) + LastLevel(Source(name))});
}

// Date and minute repeat FixedNow by hand, so both must change together; its 30 seconds do not
// appear.
std::string CheckFixture::Head() const {
  return "Dateizählung \"" + display.name + "\" am 17.05.2024 um 09:05 Uhr.";
}

void CheckFixture::FillCompletion() {
  completion.ExcludedExtensions = check.ExcludedExtensions;
  completion.ExcludedFiles = check.ExcludedFiles;
  completion.FillRows(check.Report);
}
