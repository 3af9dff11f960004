/*
 * Sets up and reads back synchronisation runs between two temporary directories. SetUp fixes the
 * clock, data directory, trash location and flush before it builds the run; a test then writes
 * files, calls Define, and starts RunAgain as often as it needs. The store lasts through the whole
 * test, so the times saved by one run shape the next. The remaining helpers read the log, trees,
 * trash and state files, and TearDown withdraws the process-wide hooks.
 */
#include "tests/arkivo/engine/syncfixture.h"

#include <algorithm>
#include <filesystem>

#include "arkivo/store/backups.h"
#include "shared/clock.h"
#include "shared/datevalue.h"
#include "shared/platform/encoding.h"
#include "shared/platform/filecopy.h"
#include "shared/platform/textfile.h"
#include "tests/support/filefixtures.h"

using namespace platform;

namespace fs = std::filesystem;

const std::string kSyncTitle = "Synchronisation \"Test\" am 17.05.2024 um 09:05 Uhr.";
const std::string kNoErrors = "Es sind keine Fehler aufgetreten.";
const std::string kErrorsHead = "Folgende Fehler sind aufgetreten:";
const std::string kConflictsHead =
    "Folgende Dateien wurden vor dem Ersetzen unter neuem Namen aufbewahrt:";
const std::string kTrashedHead =
    "Folgendes wurde in den Papierkorb verschoben, weil es im anderen Verzeichnis gelöscht "
    "wurde:";
// The time is written with a dot here, unlike the colon in the title, and the text begins with the
// space that parts it from the file's name.
const std::string kConflictTag = " (Konflikt 17.05.2024 09.05)";

std::string Copied(int n) {
  return n == 1 ? "1 Datei wurde kopiert." : std::to_string(n) + " Dateien wurden kopiert.";
}
std::string Trashed(int n) {
  return n == 1 ? "1 Eintrag wurde in den Papierkorb verschoben."
                : std::to_string(n) + " Einträge wurden in den Papierkorb verschoben.";
}

double SyncFixture::FixedNow() {
  return shared::EncodeDate(2024, 5, 17) + shared::EncodeTime(9, 5, 30, 0);
}

void SyncFixture::SetUp() {
  SetClockForTesting(&FixedNow);
  SetDataDirForTesting(data.path() + "/");
  environment.set("XDG_DATA_HOME", (dir / "daten-home").c_str());
  // The machine's disks are not flushed for every test; the flush is counted.
  SetFileSystemFlushForTesting([this](int) {
    ++flushes;
    return 0;
  });
  dir.makeDir("eins");
  dir.makeDir("zwei");
  run.emplace(display, store);
}

void SyncFixture::TearDown() {
  // SetUp installs no such hook, but a test may, and its captured variables are gone by the time
  // the next test runs.
  SetCopyStepHookForTesting({});
  SetFileSystemFlushForTesting({});
  SetDataDirForTesting(std::string());
  SetClockForTesting(nullptr);
}

void SyncFixture::Define() { Define({{First(), Second()}}); }

void SyncFixture::Define(const std::vector<store::DirectoryPair>& pairs) {
  store.Add("Test", pairs);
}

void SyncFixture::RunAgain() {
  boxes.boxes.clear();
  // The hook is saved first because the assignment below resets the whole display. The display
  // object itself stays in place, so references to it remain valid.
  const auto pump = display.onPump;
  display = FakeSyncDisplay();
  display.onPump = pump;
  run.emplace(display, store);
  // Runs the first synchronisation in the store, so a second Define in the same test would not be
  // the one that runs. The flush count is not reset and adds up over the runs.
  run->RunSync(0);
}

std::optional<store::SyncTimes> SyncFixture::StoredTimes(size_t pair) const {
  return store.Get(0).pairs.at(pair).lastSync;
}

Lines SyncFixture::LogLines() const {
  std::string bytes;
  if (!ReadFileBytes(data / store.Get(0).logFile, bytes)) return {"<no log>"};
  const std::string bom = "\xEF\xBB\xBF";
  return CrLfLines(bytes.starts_with(bom) ? bytes.substr(bom.size()) : Cp1252ToUtf8(bytes));
}

Lines SyncFixture::Listing(const std::string& root) {
  Lines lines = TreeListing(root);
  // The lines begin with the path below the root, so only state files directly at the root are
  // dropped.
  std::erase_if(lines, [](const std::string& line) { return line.starts_with(".arkivo-sync-"); });
  return lines;
}

std::vector<TrashedEntry> SyncFixture::TrashEntries(const std::string& trash) {
  std::vector<TrashedEntry> entries;
  // A trash that was never used has no such directory and counts as empty.
  if (!fs::is_directory(trash + "/files")) return entries;
  for (const std::string& name : ListNames(trash + "/files")) {
    std::string info;
    ReadFileBytes(trash + "/info/" + name + ".trashinfo", info);
    Lines lines;
    for (size_t start = 0; start < info.size();) {
      const size_t end = info.find('\n', start);
      // Without a final newline the rest of the text is the last line. "a\nb\n" gives "a" and "b",
      // with no empty line after them.
      lines.push_back(info.substr(start, end == std::string::npos ? end : end - start));
      start = end == std::string::npos ? info.size() : end + 1;
    }
    entries.push_back({name, lines});
  }
  return entries;
}

Lines SyncFixture::StateFiles(const std::string& root) {
  Lines names = ListNames(root);
  std::erase_if(names, [](const std::string& name) { return !name.starts_with(".arkivo-sync-"); });
  return names;
}

void SyncFixture::Write(const std::string& path, const std::string& content,
                        std::time_t modified) const {
  dir.writeFile(path, content);
  // The time is set after writing, since writing the content would move it to the present.
  SetTimes(dir / path, modified, 0);
}
