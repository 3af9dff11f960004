// The run and its sources: a source directory that is a link, folders and files that
// cannot be read, folders swapped for links while the run walks, the cut-off and the
// files that arrive with old times.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "arkivo/store/backups.h"
#include "shared/clock.h"
#include "shared/datevalue.h"
#include "shared/platform/fileservices.h"
#include "shared/platform/filetime.h"
#include "tests/arkivo/engine/runfixture.h"
#include "tests/support/childprocess.h"

using namespace engine;
using namespace platform;

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

const std::string kErrorsHead = "Folgende Fehler sind aufgetreten:";

class RunSourceTest : public RunFixture {
 protected:
  void TearDown() override {
    SetListingFaultForTesting({});
    RunFixture::TearDown();
  }
  // The files below the target, as "relative path = content".
  Lines Copies() const {
    Lines copies;
    if (!fs::exists(Target())) return copies;
    for (const std::string& line : TreeListing(Target()))
      if (line.find(" = ") != std::string::npos) copies.push_back(line);
    return copies;
  }
};

// The source directory the user chose may be a link (~/Dokumente -> /daten/Dokumente):
// it is followed like the target root, while a link below it is still copied as a
// link. A target inside the directory it leads to is passed over, as inside any source.
TEST_F(RunSourceTest, ASourceDirectoryThatIsALinkIsFollowed) {
  dir.writeFile("daten/Dokumente/brief.txt", "brief");
  dir.writeFile("daten/Dokumente/2024/rechnung.pdf", "pdf");
  dir.writeFile("woanders/fremd.txt", "fremd");
  fs::create_directory_symlink(dir / "woanders", dir / "daten/Dokumente/verweis");
  dir.makeDir("home");
  fs::create_directory_symlink(dir / "daten/Dokumente", dir / "home/Dokumente");
  const std::string root = dir / "daten/Dokumente/Sicherung";
  CurrentBackup = Backups->AddBackup("Test", root, 0.0, 0.0);
  display.rows = {{dir / "home/Dokumente", root + "/Dokumente"}};
  boxes.answers = {true};  // the target is made by the first copy

  for (int pass = 0; pass < 2; ++pass) run.RunBackup();

  EXPECT_EQ(TreeListing(root),
            (Lines{"Dokumente", "Dokumente/2024", "Dokumente/2024/rechnung.pdf = pdf",
                   "Dokumente/brief.txt = brief", "Dokumente/verweis -> " + (dir / "woanders")}));
  EXPECT_EQ(display.resultCell(1), "OK 3");
  EXPECT_EQ(StoredDate(), "17.05.2024");
}

// A read error while a folder is listed is that folder's error: with its code in the
// report, the row marked, and the old time kept, so the next supplementary run still
// copies what this one missed.
TEST_F(RunSourceTest, AListingThatBreaksOffIsTheFoldersErrorAndKeepsTheOldTime) {
  for (int i = 0; i < 13; ++i) dir.writeFile("src/D/f" + std::to_string(i), "x");
  AddRow(dir / "src/D");
  int reads = 0;
  SetListingFaultForTesting([&] { return ++reads == 5 ? EIO : 0; });

  run.RunBackup();

  EXPECT_LT(run.TotalCopied, 13);
  EXPECT_EQ(display.resultCell(1), "?? " + std::to_string(run.TotalCopied));
  EXPECT_EQ(LogLines(), (Lines{TitleLine(), kNoPreviousLine, "", kErrorsHead,
                               "Das Verzeichnis " + (dir / "src/D/") +
                                   " konnte nicht vollständig gelesen werden (Fehlercode 21). Es "
                                   "konnten nicht alle Dateien aus diesem Verzeichnis kopiert "
                                   "werden.",
                               CopiedLine(run.TotalCopied)}));
  EXPECT_EQ(StoredDate(), "30.12.1899");
}

// A folder that may be read but not searched lists its names, but none of its entries
// can be examined: a file there is reported with its code, never taken for an old one
// that a supplementary run passes over, and a folder there cannot be entered. The run
// goes in a child process without root's rights, so that permissions hold.
TEST_F(RunSourceTest, AnEntryThatCannotBeExaminedIsReportedWithItsCode) {
  dir.writeFile("src/D/offen.txt", "x");
  dir.writeFile("src/D/geheim/neu.txt", "x");
  dir.writeFile("src/D/geheim/unter/tief.txt", "x");
  chmod(dir.path().c_str(), 0755);
  for (const std::string& writable : {data.path(), Target()}) chmod(writable.c_str(), 0777);
  chmod((dir / "src/D/geheim").c_str(), 0444);
  AddRow(dir / "src/D");
  const Lines expected = {"Das Verzeichnis " + (dir / "src/D/geheim/unter/") +
                              " konnte nicht gelesen werden (Fehlercode 5). Es konnten keine "
                              "Dateien aus diesem Verzeichnis kopiert werden.",
                          "Die Datei " + (dir / "src/D/geheim/neu.txt") +
                              " konnte nicht gelesen werden (Fehlercode 5). Sie wurde nicht "
                              "kopiert."};
  // A supplementary run whose cut-off lies before every change time the fixture made.
  for (const bool full : {true, false}) {
    SCOPED_TRACE(full ? "full" : "supplementary");
    run.FullBackup = full;
    run.CutOff = LocalInstant(2003, 3, 12, 18, 30, 0);

    const std::string result = RunAsOrdinaryUser([&] {
      run.RunBackup();
      std::ostringstream out;
      out << display.resultCell(1) << "\n" << StoredDate() << "\n";
      for (const std::string& line : Messages()) out << line << "\n";
      return out.str();
    });

    EXPECT_EQ(result, "?? 1\n30.12.1899\n" + expected[0] + "\n" + expected[1] + "\n");
    EXPECT_EQ(Copies(), (Lines{"D/offen.txt = x"}));
  }
}

// A folder swapped for a link to elsewhere while the run walks is never entered,
// whenever the swap comes: after its parent listed it and before the run descends into
// it, or after the run opened it and before it copies a file from it. Files are copied
// from the folder that was listed, by their names in it.
TEST_F(RunSourceTest, AFolderSwappedForALinkDuringTheWalkIsNeverFollowed) {
  struct Case {
    const char* when;
    bool atDescent;  // else right before the copy of its file
    Lines copies;
    Lines messages;
  };
  const std::vector<Case> cases = {
      {"before the descent",
       true,
       {},
       {"Das Verzeichnis " + (dir / "src/D/sub/") +
        " konnte nicht gelesen werden (Fehlercode 5). Es konnten keine Dateien aus diesem "
        "Verzeichnis kopiert werden."}},
      {"before the copy", false, {"D/sub/brief.txt = own"}, {}}};
  AddRow(dir / "src/D");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    fs::remove_all(dir / "src");
    fs::remove_all(dir / "moved");
    fs::remove_all(Target() + "/D");
    dir.writeFile("src/D/sub/brief.txt", "own");
    dir.writeFile("elsewhere/brief.txt", "outside");
    dir.writeFile("elsewhere/geheim.txt", "outside");
    bool swapped = false;
    auto swap = [&] {
      if (swapped) return;
      swapped = true;
      ASSERT_EQ(rename((dir / "src/D/sub").c_str(), (dir / "moved").c_str()), 0);
      fs::create_directory_symlink(dir / "elsewhere", dir / "src/D/sub");
    };
    // Message passes: 1 the start of D, 2 after D listed "sub", 3 the start of "sub".
    display.onPump = [&](int pass) {
      if (c.atDescent && pass == 2) swap();
    };
    display.onCurrentFile = [&](const std::string&) {
      if (!c.atDescent) swap();
    };
    display.pumps = 0;

    run.RunBackup();

    EXPECT_TRUE(swapped);
    EXPECT_EQ(Copies(), c.copies);
    EXPECT_EQ(Messages(), c.messages);
    EXPECT_EQ(StoredDate(), c.messages.empty() ? "17.05.2024" : "30.12.1899");
  }
}

// The run stores the moment it began, read before it looks at a file: a file saved
// while the run walked other folders is not older than the next run's cut-off.
TEST_F(RunSourceTest, TheLastBackupIsTheMomentTheRunBegan) {
  dir.writeFile("src/D/a.txt", "a");
  dir.writeFile("src/D/b.txt", "b");
  AddRow(dir / "src/D");
  double now = FixedNow();
  SetClockForTesting([&] { return now; });
  // Every copy takes ten minutes by the clock.
  display.onCurrentFile = [&](const std::string&) { now += 10.0 / (24 * 60); };

  run.RunBackup();

  EXPECT_EQ(StoredDate(), "17.05.2024");
  EXPECT_EQ(StoredTime(), "09:05");
  // The next supplementary run's cut-off is that moment, less the margin.
  tBackup stored;
  ASSERT_TRUE(Backups->GetBackup(CurrentBackup, stored));
  EXPECT_EQ(BackupCutOff(stored.LastDate, stored.LastTime),
            LocalInstant(2024, 5, 17, 9, 5, 30) - kCutOffMargin);
}

// Instants to the nanosecond, whatever the year: 2044 and later included.
TEST(IsChanged, LastWriteOrChangeTimeAtOrAfterTheCutOff) {
  FakeRunDisplay display;
  BackupRun run(display);
  run.CutOff = LocalInstant(2043, 12, 31, 23, 59, 59);
  const int64_t before = run.CutOff - 1;
  const int64_t atIt = run.CutOff;
  const int64_t after = LocalInstant(2044, 1, 1, 0, 0, 1);
  struct Case {
    const char* what;
    int64_t written, changed;
    bool isChanged, movedIn;
  };
  for (const Case& c : {Case{"unchanged", before, before, false, false},
                        Case{"written at the cut-off", atIt, atIt, true, false},
                        Case{"written after it, in 2044", after, after, true, false},
                        Case{"moved in, copied in with its times", before, after, true, true},
                        Case{"moved in at the cut-off", before, atIt, true, true},
                        Case{"a time set into the future", after, before, true, false}}) {
    FileEntry entry;
    entry.writeTimeNs = c.written;
    entry.changeTimeNs = c.changed;
    EXPECT_EQ(run.IsChanged(entry), c.isChanged) << c.what;
    EXPECT_EQ(run.IsMovedIn(entry), c.movedIn) << c.what;
  }
}

// Supplementary runs of files that arrived with old last-write times: moved, copied
// with their times or unpacked into a source.
class ArrivalTest : public RunSourceTest {
 protected:
  void SetUp() override {
    RunSourceTest::SetUp();
    ClockAt(2041, 1, 1, 12, 0, 0);  // after every cut-off of these tests
    run.FullBackup = false;
    AddRow(dir / "src/D");
  }
  void Old(const std::string& relative) {
    dir.writeFile(relative, "x");
    SetModified(dir / relative, 1999, 1, 2, 3, 4, 6);
  }
};

// A file keeps its last-write time when it is copied in with its times, but its change
// time tells when it arrived: a cut-off before that copies it over the backup's older
// copy, one after it does not.
TEST_F(ArrivalTest, AFileCopiedInWithItsTimesIsCopiedByItsChangeTime) {
  Old("src/D/kopiert.txt");
  struct Case {
    int64_t cutOff;
    Lines copies;
  };
  for (const Case& c : {Case{LocalInstant(2003, 1, 1, 0, 0, 0), {"D/kopiert.txt = x"}},
                        Case{LocalInstant(2040, 1, 1, 0, 0, 0), {"D/kopiert.txt = vorher"}}}) {
    dir.writeFile("target/D/kopiert.txt", "vorher");
    run.CutOff = c.cutOff;
    run.RunBackup();
    EXPECT_EQ(Copies(), c.copies);
  }
}

// Whatever its times, a file the backup lacks is copied, and so is every file of a
// folder it lacks; a file it holds keeps to its own times. The cut-off lies after
// every change time, so no file counts by its own times.
TEST_F(ArrivalTest, EveryFileTheBackupLacksIsCopied) {
  Old("src/D/alt.txt");
  Old("src/D/Archiv/alt.txt");
  Old("src/D/Archiv/fehlt.txt");
  Old("src/D/Fotos/bild.jpg");
  Old("src/D/Fotos/2023/urlaub.jpg");
  Old("src/D/Archiv/Neu/a.txt");
  dir.writeFile("target/D/alt.txt", "vorher");
  dir.writeFile("target/D/Archiv/alt.txt", "vorher");
  run.CutOff = LocalInstant(2040, 1, 1, 0, 0, 0);

  run.RunBackup();

  EXPECT_EQ(Copies(),
            (Lines{"D/Archiv/Neu/a.txt = x", "D/Archiv/alt.txt = vorher", "D/Archiv/fehlt.txt = x",
                   "D/Fotos/2023/urlaub.jpg = x", "D/Fotos/bild.jpg = x", "D/alt.txt = vorher"}));
  EXPECT_EQ(display.resultCell(1), "OK 4");
  EXPECT_EQ(StoredDate(), "01.01.2041");

  // A source directory the backup does not hold at all (one just added to the
  // definition) is copied whole.
  fs::remove_all(Target() + "/D");
  dir.makeDir("target/Anderes");  // the target root is no bare folder
  run.RunBackup();
  EXPECT_EQ(Copies().size(), 6u);
}

// A folder moved in over one of the same name that the backup holds: its own change
// time is new while its last-write time is not, and the files inside it keep both
// their times. This needs real change times on both sides of a cut-off, so the test
// waits for the file systems' clock to pass the last change before it.
// The backup holds files of the same names, so only the folder's times tell.
TEST_F(ArrivalTest, AFolderMovedInIsCopiedWholeThoughEverythingInsideIsOld) {
  Old("src/D/alt.txt");
  Old("src/D/Fotos/alt.jpg");
  Old("neu/Fotos/bild.jpg");
  Old("neu/Fotos/2023/urlaub.jpg");
  SetModified(dir / "neu/Fotos/2023", 1999, 1, 2, 3, 4, 6);
  SetModified(dir / "neu/Fotos", 1999, 1, 2, 3, 4, 6);
  for (const char* copy :
       {"D/alt.txt", "D/Fotos/alt.jpg", "D/Fotos/bild.jpg", "D/Fotos/2023/urlaub.jpg"})
    dir.writeFile(std::string("target/") + copy, "vorher");
  run.CutOff = FileStampClockAfterChangesIn(dir.path());
  ASSERT_EQ(rename((dir / "src/D/Fotos").c_str(), (dir / "weg").c_str()), 0);
  ASSERT_EQ(rename((dir / "neu/Fotos").c_str(), (dir / "src/D/Fotos").c_str()), 0);

  run.RunBackup();

  EXPECT_EQ(Copies(), (Lines{"D/Fotos/2023/urlaub.jpg = x", "D/Fotos/alt.jpg = vorher",
                             "D/Fotos/bild.jpg = x", "D/alt.txt = vorher"}));
}

}  // namespace
