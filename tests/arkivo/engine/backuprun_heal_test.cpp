// Backups that heal themselves: the plain supplementary run after whatever left the
// backup short (an interrupted run, an emptied or new disk, files deleted from it, the
// leftovers of a killed copy), the empty target root of a disk not mounted, and times
// that cannot lie (the year 2044, the night summer time ends, a clock that was ahead).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "arkivo/store/backups.h"
#include "shared/clock.h"
#include "shared/datevalue.h"
#include "shared/platform/filetime.h"
#include "tests/arkivo/engine/runfixture.h"
#include "tests/support/environment.h"
#include "tests/support/filefixtures.h"

using namespace engine;
using namespace platform;
using namespace shared;

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

constexpr int64_t kSecond = 1'000'000'000;

class HealingTest : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    for (const char* file : {"D/brief.txt", "D/bild.jpg", "D/Archiv/2003/alt.doc",
                             "D/Archiv/liste.txt", "D/Fotos/urlaub.jpg"}) {
      dir.writeFile(std::string("src/") + file, file);
      SetModified(dir / (std::string("src/") + file), 1999, 1, 2, 3, 4, 6);
    }
    AddRow(dir / "src/D");
    // Backed up before, after every change the fixture makes; the clock stands later.
    Backups->SetBackupTime(CurrentBackup, EncodeDate(2040, 1, 1), EncodeTime(12, 0, 0, 0));
    ClockAt(2041, 1, 1, 12, 0, 0);
  }

  // The backup as a complete run left it.
  void CompleteBackup() const {
    fs::copy(dir / "src/D", Target() + "/D", fs::copy_options::recursive);
  }
  // What the timer runs every night: a supplementary run from the stored last backup.
  void PlainRun() {
    tBackup stored;
    ASSERT_TRUE(Backups->GetBackup(CurrentBackup, stored));
    run.FullBackup = false;
    run.CutOff = BackupCutOff(stored.LastDate, stored.LastTime);
    run.RunBackup();
  }
};

// After each, the plain run brings the backup to the whole source again, and removes
// nothing but the stale temporary copies of ours; only an empty target root (a disk not
// mounted) is not filled.
TEST_F(HealingTest, ThePlainRunCopiesWhatTheBackupLacks) {
  const Lines source = TreeListing(dir / "src/D");
  struct Case {
    const char* what;
    std::function<void()> prepare;
    Lines extras;  // besides the source's mirror, in the row's target directory
    bool notMounted = false;
  };
  const std::vector<Case> cases = {
      {"an interrupted full run onto a new disk",
       [&] {
         dir.makeDir("target/lost+found");
         run.FullBackup = true;
         display.onPump = [&](int) {
           if (run.TotalCopied == 2) run.Cancel();
         };
         run.RunBackup();
         display.onPump = nullptr;
         ASSERT_EQ(run.TotalCopied, 2);
       },
       {}},
      {"an emptied target",
       [&] {
         dir.makeDir("target/lost+found");
         dir.makeDir("target/D");
       },
       {}},
      {"files and a folder deleted from the backup",
       [&] {
         CompleteBackup();
         fs::remove(Target() + "/D/brief.txt");
         fs::remove(Target() + "/D/Archiv/liste.txt");
         fs::remove_all(Target() + "/D/Fotos");
       },
       {}},
      {"a leftover of ours and the user's files of similar names",
       [&] {
         CompleteBackup();
         dir.writeFile("target/D/.brief.txt.~arkivoAbCdEf", "half a copy");
         dir.writeFile("target/D/.brief.txt.VUVGaP", "the user's");
         dir.writeFile("target/D/Archiv/liste.txt.~arkivoAbCdEf", "the user's");
       },
       {".brief.txt.VUVGaP = the user's", "Archiv/liste.txt.~arkivoAbCdEf = the user's"}},
      {"a leftover carrying a 2099 time",
       [&] {
         CompleteBackup();
         dir.writeFile("target/D/Fotos/.urlaub.jpg.~arkivoQwErTz", "a whole copy");
         SetModified(dir / "target/D/Fotos/.urlaub.jpg.~arkivoQwErTz", 2099, 1, 1, 0, 0, 0);
       },
       {}},
      {"an empty target root", [] {}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Target());
    dir.makeDir("target");
    Backups->SetBackupTime(CurrentBackup, EncodeDate(2040, 1, 1), EncodeTime(12, 0, 0, 0));
    c.prepare();
    boxes.boxes.clear();
    // The leftovers were left before the run began.
    FileStampClockAfterChangesIn(dir.path());

    PlainRun();

    if (c.notMounted) {
      EXPECT_EQ(run.Refusal, RootRefusal::kNotMounted);
      EXPECT_TRUE(fs::is_empty(Target()));
      ASSERT_EQ(boxes.boxes.size(), 2u);
      EXPECT_EQ(boxes.boxes[0].text,
                "Das Zielverzeichnis " + Target() +
                    " ist leer, obwohl schon dorthin gesichert wurde. Vermutlich ist der "
                    "Datenträger nicht eingehängt.\rSollen die Dateien trotzdem dorthin kopiert "
                    "werden?");
      EXPECT_EQ(boxes.boxes[1].text, "\r\rEs wurde keine Datei kopiert!");
      EXPECT_EQ(StoredDate(), "01.01.2040");
      continue;
    }
    Lines expected = source;
    expected.insert(expected.end(), c.extras.begin(), c.extras.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(TreeListing(Target() + "/D"), expected);
    EXPECT_EQ(run.Refusal, RootRefusal::kNone);
    EXPECT_EQ(Messages(), Lines());
    EXPECT_EQ(StoredDate(), "01.01.2041");
  }
}

// The window asks before it fills an empty target root; "Ja" fills it.
TEST_F(HealingTest, AnEmptyTargetRootIsFilledOnlyWhenTheUserSaysSo) {
  boxes.answers = {true};

  PlainRun();

  EXPECT_EQ(run.Refusal, RootRefusal::kNone);
  EXPECT_EQ(TreeListing(Target() + "/D"), TreeListing(dir / "src/D"));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].kind, RecordedBox::Question);
}

// A folder with nothing in it is a bare folder only for a definition backed up before:
// a first run fills it without a question.
TEST_F(HealingTest, AFirstRunFillsAnEmptyTargetRootWithoutAsking) {
  Backups->SetBackupTime(CurrentBackup, 0.0, 0.0);
  run.FullBackup = true;

  run.RunBackup();

  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(TreeListing(Target() + "/D"), TreeListing(dir / "src/D"));
}

using RunTimesTest = RunFixture;

// The time cases through the test clock, in the zone of Berlin. The backup holds an
// older copy of every file; the files' last-write times decide (their change times lie
// before every cut-off here).
TEST_F(RunTimesTest, CompareAsInstantsAndACutOffAfterNowIsNotTrusted) {
  const ScopedTimeZone berlin(kBerlinTimeZone);
  struct File {
    const char* name;
    int64_t written;  // nanoseconds since the epoch
    bool copied;
  };
  struct Case {
    const char* what;
    double stored, now;
    std::vector<File> files;
    std::string note;  // why the run copied every file
    std::string storedAfter;
  };
  auto moment = [](int year, int month, int day, int hour, int minute) {
    return EncodeDate(year, month, day) + EncodeTime(hour, minute, 0, 0);
  };
  const std::vector<Case> cases = {
      {"the year 2044",
       moment(2043, 12, 31, 23, 0),
       moment(2044, 1, 2, 8, 0),
       {{"silvester.txt", LocalInstant(2043, 12, 31, 22, 0, 0), false},
        {"neujahr.txt", LocalInstant(2044, 1, 1, 10, 0, 0), true}},
       "",
       "02.01.2044 08:00"},
      // The run began at 02:50 summer time (00:50 UTC); an hour later the clocks show
      // 02:10 again, and a file saved then is newer than the run.
      {"the last night of summer time",
       moment(2040, 10, 28, 2, 50),
       moment(2040, 10, 28, 3, 30),
       {{"davor.txt", 2234997600 * kSecond, false}, {"danach.txt", 2234999400 * kSecond, true}},
       "",
       "28.10.2040 03:30"},
      {"a clock set back",
       moment(2040, 6, 1, 10, 0),
       moment(2040, 5, 17, 9, 5),
       {{"alt.txt", LocalInstant(2039, 1, 1, 0, 0, 0), true},
        {"neu.txt", LocalInstant(2040, 5, 17, 9, 0, 0), true}},
       "Die letzte Sicherung ist auf den 01.06.2040 um 10:00 Uhr datiert, also später als "
       "jetzt; vermutlich ging die Uhr vor. Damit keine geänderte Datei übergangen wird, "
       "werden alle Dateien kopiert.",
       "17.05.2040 09:05"},
  };
  AddRow(dir / "src/D");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir / "src");
    fs::remove_all(Target());
    Lines expected;
    for (const File& file : c.files) {
      dir.writeFile(std::string("src/D/") + file.name, "neu");
      SetTimes(dir / (std::string("src/D/") + file.name), file.written / kSecond, 0);
      dir.writeFile(std::string("target/D/") + file.name, "vorher");
      expected.push_back(std::string(file.name) + (file.copied ? " = neu" : " = vorher"));
    }
    std::sort(expected.begin(), expected.end());
    Backups->SetBackupTime(CurrentBackup, std::floor(c.stored), c.stored - std::floor(c.stored));
    const double now = c.now;
    SetClockForTesting([now] { return now; });
    boxes.boxes.clear();
    run.FullBackup = false;
    run.CutOff = BackupCutOff(std::floor(c.stored), c.stored - std::floor(c.stored));

    run.RunBackup();

    EXPECT_EQ(TreeListing(Target() + "/D"), expected);
    EXPECT_EQ(StoredDate() + " " + StoredTime(), c.storedAfter);
    if (c.note.empty()) {
      EXPECT_TRUE(boxes.boxes.empty());
      EXPECT_EQ(LogLines().at(2), "");
    } else {
      ASSERT_EQ(boxes.boxes.size(), 1u);
      EXPECT_EQ(boxes.boxes[0].text, c.note);
      EXPECT_EQ(LogLines().at(2), c.note);
      EXPECT_EQ(LogLines().at(4), "Es sind keine Fehler aufgetreten.");
    }
  }
}

}  // namespace
