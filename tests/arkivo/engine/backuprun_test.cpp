#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "arkivo/store/backups.h"
#include "shared/errorbox.h"
#include "shared/grundprc.h"
#include "shared/platform/filetime.h"
#include "tests/arkivo/engine/runfixture.h"
#include "tests/support/childprocess.h"
#include "tests/support/filefixtures.h"

using namespace engine;
using namespace platform;

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using Boxes = std::vector<RecordedBox>;

namespace {

const std::string kNoErrors = "Es sind keine Fehler aufgetreten.";
const std::string kErrorsHead = "Folgende Fehler sind aufgetreten:";
const std::string kCancelLine = "Der Kopiervorgang wurde durch den Benutzer abgebrochen.";

std::string Count(int n) {
  return std::to_string(n) + (n == 1 ? "\rDatei\rkopiert." : "\rDateien\rkopiert.");
}

using BackupRunTest = RunFixture;

TEST_F(BackupRunTest, FullRunMirrorsTheTreeWithHiddenFilesAndDeletesNothing) {
  dir.writeFile("src/Daten/brief.txt", "brief");
  dir.writeFile("src/Daten/.versteckt", "hidden");
  dir.writeFile("src/Daten/.config/einstellung", "deep hidden");
  dir.writeFile("src/Daten/a/b/c/tief.dat", "tief");
  dir.makeDir("src/Daten/leer");
  SetModified(dir / "src/Daten/brief.txt", 1999, 1, 2, 3, 4, 6);
  // Already in the target: one file to overwrite, others that the run must leave.
  dir.writeFile("target/Daten/brief.txt", "old copy");
  dir.writeFile("target/Daten/nur-im-ziel.txt", "stays");
  dir.writeFile("target/Anderes/x", "stays too");
  AddRow(dir / "src/Daten");
  display.quitOption = true;

  run.RunBackup();

  EXPECT_EQ(TreeListing(dir / "target"),
            (Lines{"Anderes", "Anderes/x = stays too", "Daten", "Daten/.config",
                   "Daten/.config/einstellung = deep hidden", "Daten/.versteckt = hidden",
                   "Daten/a", "Daten/a/b", "Daten/a/b/c", "Daten/a/b/c/tief.dat = tief",
                   "Daten/brief.txt = brief", "Daten/nur-im-ziel.txt = stays"}));
  // An empty directory has no file to copy, so it is not made.
  EXPECT_EQ(StatOf(dir / "target/Daten/brief.txt").st_mtime,
            StatOf(dir / "src/Daten/brief.txt").st_mtime);
  EXPECT_EQ(display.resultCell(1), "OK 4");
  EXPECT_EQ(run.RunStatus, 0);
  EXPECT_EQ(run.TotalCopied, 4);
  EXPECT_EQ(display.calls, (Lines{"running", "finished", "close 3"}));
  EXPECT_EQ(LogLines(),
            (Lines{TitleLine(), kNoPreviousLine, "", kNoErrors, "4 Dateien wurden kopiert."}));
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(StoredDate(), "17.05.2024");
  EXPECT_EQ(StoredTime(), "09:05");
}

TEST_F(BackupRunTest, LinksAreCopiedAsLinksAndNeverFollowed) {
  dir.writeFile("outside/geheim/a.txt", "outside");
  dir.writeFile("outside/datei.txt", "outside file");
  dir.writeFile("src/Daten/echt.txt", "real");
  fs::create_directory_symlink(dir / "outside/geheim", dir / "src/Daten/zum-ordner");
  fs::create_symlink(dir / "outside/datei.txt", dir / "src/Daten/zur-datei");
  fs::create_symlink("gibt-es-nicht", dir / "src/Daten/ins-leere");
  AddRow(dir / "src/Daten");

  run.RunBackup();

  EXPECT_EQ(TreeListing(dir / "target"),
            (Lines{"Daten", "Daten/echt.txt = real", "Daten/ins-leere -> gibt-es-nicht",
                   "Daten/zum-ordner -> " + (dir / "outside/geheim"),
                   "Daten/zur-datei -> " + (dir / "outside/datei.txt")}));
  EXPECT_EQ(display.resultCell(1), "OK 4");
  EXPECT_EQ(TreeListing(dir / "outside"),
            (Lines{"datei.txt = outside file", "geheim", "geheim/a.txt = outside"}));
}

// Names are bytes: one that is no UTF-8 is copied like any other.
TEST_F(BackupRunTest, NamesThatAreNoUtf8AreCopied) {
  const std::string odd = "name-\xFF\xFE.bin";
  dir.writeFile("src/Daten/" + odd, "bytes");
  dir.writeFile("src/Daten/normal.txt", "normal");
  AddRow(dir / "src/Daten");

  run.RunBackup();

  EXPECT_EQ(run.RunStatus, 0);
  EXPECT_EQ(dir.readFile("target/Daten/" + odd), "bytes");
  EXPECT_EQ(dir.readFile("target/Daten/normal.txt"), "normal");
  EXPECT_EQ(display.resultCell(1), "OK 2");
}

// FIFOs, sockets and device nodes take no part: never opened (a FIFO would hang the
// run), never made in the backup, no error, so the new time is stored. A device node
// can only be made as root.
TEST_F(BackupRunTest, SpecialFilesArePassedOverAndTheRunCountsAsComplete) {
  dir.writeFile("src/Daten/normal.txt", "normal");
  ASSERT_EQ(mkfifo((dir / "src/Daten/fifo").c_str(), 0600), 0);
  bool device = false;
  if (RunningAsRoot())
    device = mknod((dir / "src/Daten/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  AddRow(dir / "src/Daten");

  run.RunBackup();

  EXPECT_EQ(TreeListing(dir / "target"), (Lines{"Daten", "Daten/normal.txt = normal"}));
  EXPECT_EQ(display.resultCell(1), "OK 1");
  EXPECT_EQ(display.currentFileTexts.size(), 1u);
  EXPECT_EQ(LogLines(),
            (Lines{TitleLine(), kNoPreviousLine, "", kNoErrors, "1 Datei wurde kopiert."}));
  EXPECT_EQ(StoredDate(), "17.05.2024");
  if (!device) std::cout << "[ note ] no device node in the fixture: needs root\n";
}

// A directory the run cannot read is reported, not passed over in silence. The run
// goes in a child process without root's rights, so that permissions hold.
TEST_F(BackupRunTest, UnreadableDirectoryIsReportedAndMarksTheRow) {
  dir.writeFile("src/D/offen.txt", "x");
  dir.writeFile("src/D/geheim/verborgen.txt", "x");
  chmod(dir.path().c_str(), 0755);
  for (const std::string& writable : {data.path(), Target()}) chmod(writable.c_str(), 0777);
  chmod((dir / "src/D/geheim").c_str(), 0);
  AddRow(dir / "src/D");

  const std::string cell = RunAsOrdinaryUser([&] {
    run.RunBackup();
    return display.resultCell(1);
  });

  EXPECT_EQ(cell, "?? 1");
  EXPECT_EQ(dir.readFile("target/D/offen.txt"), "x");
  EXPECT_EQ(LogLines(), (Lines{TitleLine(), kNoPreviousLine, "", kErrorsHead,
                               "Das Verzeichnis " + (dir / "src/D/geheim/") +
                                   " konnte nicht gelesen werden (Fehlercode 5). Es konnten "
                                   "keine Dateien aus diesem Verzeichnis kopiert werden.",
                               "1 Datei wurde kopiert."}));
}

TEST_F(BackupRunTest, TwoSourcesWithTheSameLastLevelShareOneTargetDirectory) {
  dir.writeFile("a/Daten/eins.txt", "from a");
  dir.writeFile("a/Daten/beide.txt", "a's version");
  dir.writeFile("b/Daten/zwei.txt", "from b");
  dir.writeFile("b/Daten/beide.txt", "b's version");
  AddRow(dir / "a/Daten");
  AddRow(dir / "b/Daten");

  run.RunBackup();

  EXPECT_EQ(TreeListing(dir / "target"),
            (Lines{"Daten", "Daten/beide.txt = b's version", "Daten/eins.txt = from a",
                   "Daten/zwei.txt = from b"}));
  EXPECT_EQ(display.resultCell(1), "OK 2");
  EXPECT_EQ(display.resultCell(2), "OK 2");
}

TEST_F(BackupRunTest, ReadOnlyTargetIsReplacedWithModeAndTimeOfTheSource) {
  dir.writeFile("src/Daten/f.txt", "new");
  chmod((dir / "src/Daten/f.txt").c_str(), 0640);
  SetModified(dir / "src/Daten/f.txt", 2010, 6, 7, 8, 9, 10);
  dir.writeFile("target/Daten/f.txt", "old");
  chmod((dir / "target/Daten/f.txt").c_str(), 0444);
  AddRow(dir / "src/Daten");

  run.RunBackup();

  EXPECT_EQ(dir.readFile("target/Daten/f.txt"), "new");
  const struct stat source = StatOf(dir / "src/Daten/f.txt");
  const struct stat copy = StatOf(dir / "target/Daten/f.txt");
  EXPECT_EQ(copy.st_mode & 07777, 0640u);
  EXPECT_EQ(copy.st_mtim.tv_sec, source.st_mtim.tv_sec);
  EXPECT_EQ(copy.st_mtim.tv_nsec, source.st_mtim.tv_nsec);
  EXPECT_EQ(display.resultCell(1), "OK 1");
}

// Supplementary runs against the cut-off 12.03.2040 18:30:00: later than every change
// time the fixture makes, so that the last-write times the tests give decide; the clock
// stands after it. The backup holds every file (BackedUp), so that nothing is copied for
// lacking in it.
class SupplementaryRunTest : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    ClockAt(2040, 3, 13, 8, 0, 0);
    run.FullBackup = false;
    run.CutOff = LocalInstant(2040, 3, 12, 18, 30, 0);
  }
  // A file (or directory) at a time on the cut-off's day.
  void At(const std::string& relative, int hour, int minute, int second) {
    SetModified(dir / relative, 2040, 3, 12, hour, minute, second);
  }
  // Every directory and file below src/ in the backup, as the earlier runs left it.
  void BackedUp() {
    for (const auto& entry : fs::recursive_directory_iterator(dir / "src")) {
      const fs::path copy = fs::path(Target()) / entry.path().lexically_relative(dir / "src");
      if (entry.is_directory())
        fs::create_directories(copy);
      else
        dir.writeFile(fs::path(copy).lexically_relative(dir.path()).string(), kBackedUp);
    }
  }
  void NewFile(const std::string& relative, int hour, int minute, int second) {
    dir.writeFile(relative, relative);
    At(relative, hour, minute, second);
  }
  // The files of the backup that this run copied.
  std::vector<std::string> Copied() {
    std::vector<std::string> copied;
    for (const std::string& line : TreeListing(dir / "target"))
      if (line.find(" = ") != std::string::npos && !line.ends_with(" = " + kBackedUp))
        copied.push_back(line.substr(0, line.find(' ')));
    return copied;
  }

  const std::string kBackedUp = "gesichert";
};

// Times compare to the nanosecond: a file saved at the cut-off counts as changed.
TEST_F(SupplementaryRunTest, AFileCountsAsChangedFromTheCutOffOn) {
  NewFile("src/D/frueher.txt", 9, 0, 0);
  NewFile("src/D/minus1s.txt", 18, 29, 59);
  NewFile("src/D/gleich.txt", 18, 30, 0);
  NewFile("src/D/plus1s.txt", 18, 30, 1);
  NewFile("src/D/plus2s.txt", 18, 30, 2);
  NewFile("src/D/spaeter.txt", 23, 0, 0);
  AddRow(dir / "src/D");
  BackedUp();

  run.RunBackup();

  EXPECT_EQ(Copied(), (Lines{"D/gleich.txt", "D/plus1s.txt", "D/plus2s.txt", "D/spaeter.txt"}));
  EXPECT_EQ(display.resultCell(1), "OK 4");
}

TEST_F(SupplementaryRunTest, DirectoryDateCopiesOldFilesOfANewerDirectoryWithoutInheritance) {
  NewFile("src/D/alt.txt", 9, 0, 0);
  NewFile("src/D/neu/alt.txt", 9, 0, 0);
  NewFile("src/D/neu/unter-alt/alt.txt", 9, 0, 0);
  NewFile("src/D/neu/unter-alt/neu.txt", 20, 0, 0);
  NewFile("src/D/neu/unter-neu/alt.txt", 9, 0, 0);
  NewFile("src/D/alt-ordner/alt.txt", 9, 0, 0);
  At("src/D/neu/unter-alt", 9, 0, 0);
  At("src/D/neu/unter-neu", 20, 0, 0);
  At("src/D/neu", 20, 0, 0);
  At("src/D/alt-ordner", 9, 0, 0);
  At("src/D", 20, 0, 0);  // the row's own directory never counts by its time
  AddRow(dir / "src/D");

  struct Case {
    bool option;
    std::vector<std::string> copied;
  };
  for (const Case& c :
       {Case{false, {"D/neu/unter-alt/neu.txt"}},
        Case{true, {"D/neu/alt.txt", "D/neu/unter-alt/neu.txt", "D/neu/unter-neu/alt.txt"}}}) {
    fs::remove_all(dir / "target/D");
    BackedUp();
    display.dirDateOption = c.option;
    run.RunBackup();
    EXPECT_EQ(Copied(), c.copied) << "option " << c.option;
  }
}

TEST_F(SupplementaryRunTest, DirectoryDateOptionIsReadAfreshAtEverySubdirectory) {
  NewFile("src/D/neu/alt.txt", 9, 0, 0);
  NewFile("src/D/neu/neu2/alt.txt", 9, 0, 0);
  At("src/D/neu/neu2", 20, 0, 0);
  At("src/D/neu", 20, 0, 0);
  AddRow(dir / "src/D");
  BackedUp();
  display.dirDateOption = true;
  // Passes: start of D, before its entry "neu", start of "neu": the box is cleared
  // there, after "neu" has been judged and before "neu2" is.
  display.onPump = [&](int pass) {
    if (pass == 3) display.dirDateOption = false;
  };

  run.RunBackup();

  EXPECT_EQ(Copied(), (Lines{"D/neu/alt.txt"}));
}

TEST_F(SupplementaryRunTest, NeverBackedUpDefinitionCopiesEveryFile) {
  run.CutOff = BackupCutOff(0.0, 0.0);
  dir.writeFile("src/D/uralt.txt", "1975");
  SetModified(dir / "src/D/uralt.txt", 1975, 1, 1, 12, 0, 0);
  NewFile("src/D/alt.txt", 9, 0, 0);
  AddRow(dir / "src/D");
  BackedUp();

  run.RunBackup();

  EXPECT_EQ(Copied(), (Lines{"D/alt.txt", "D/uralt.txt"}));
}

TEST_F(BackupRunTest, MissingSourceDirectoryGivesTwoLinesAndOkZeroAndTheRunGoesOn) {
  dir.writeFile("src/Da/f.txt", "x");
  AddRow(dir / "src/Fehlt");
  AddRow(dir / "src/Da");

  run.RunBackup();

  EXPECT_EQ(display.resultCell(1), "OK 0");
  EXPECT_EQ(display.resultCell(2), "OK 1");
  EXPECT_EQ(LogLines(), (Lines{TitleLine(), kNoPreviousLine, "", kErrorsHead, "",
                               "Das Startverzeichnis " + (dir / "src/Fehlt") +
                                   " existiert nicht. Es konnten keine Dateien aus diesem "
                                   "Verzeichnis kopiert werden.",
                               "1 Datei wurde kopiert."}));
  // The last copy succeeded, but a source was missing: the old time stays, so its
  // files are still picked up by the next supplementary run.
  EXPECT_EQ(run.RunStatus, 0);
  EXPECT_EQ(StoredDate(), "30.12.1899");
}

// The fake dialog removes a source file right before its copy: a real "not found".
TEST_F(BackupRunTest, AnErrorFollowedBySuccessesMarksTheRowAndKeepsTheOldTime) {
  for (int i = 0; i < 11; ++i) dir.writeFile("src/D/f" + std::to_string(i), "x");
  AddRow(dir / "src/D");
  std::string lost;
  display.onCurrentFile = [&](const std::string& text) {
    if (!lost.empty()) return;
    lost = text.substr(std::string("Kopiere ").size());
    fs::remove(lost);
  };

  run.RunBackup();

  EXPECT_EQ(display.resultCell(1), "?? 10");
  EXPECT_EQ(run.RunStatus, 0);
  EXPECT_EQ(LogLines(),
            (Lines{TitleLine(), kNoPreviousLine, "", kErrorsHead,
                   "Die Datei " + lost + " wurde nicht gefunden.", "10 Dateien wurden kopiert."}));
  EXPECT_EQ(StoredDate(), "30.12.1899");
  ASSERT_EQ(boxes.boxes.size(), 1u);  // only the question to see the messages
  EXPECT_EQ(boxes.boxes[0].kind, RecordedBox::Question);
}

TEST_F(BackupRunTest, AFailedLastAttemptEndsWithItsCodeWithoutBoxOrNewTime) {
  for (int i = 0; i < 3; ++i) dir.writeFile("src/D/f" + std::to_string(i), "x");
  AddRow(dir / "src/D");
  display.onCurrentFile = [&](const std::string& text) {
    if (display.currentFileTexts.size() == 3) fs::remove(text.substr(8));
  };

  run.RunBackup();

  EXPECT_EQ(run.RunStatus, 2);
  EXPECT_EQ(display.resultCell(1), "?? 2");
  EXPECT_EQ(StoredDate(), "30.12.1899");
  // The question after errors is the only box: no closing message for this code.
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].kind, RecordedBox::Question);
}

TEST_F(BackupRunTest, CountTextAndResultCellBelowFiftyThenEveryFiftieth) {
  for (int i = 0; i < 120; ++i) dir.writeFile("src/D/f" + std::to_string(i), "x");
  AddRow(dir / "src/D");

  run.RunBackup();

  std::vector<std::string> cells = {"<<<"};
  std::vector<std::string> counts;
  for (int n = 1; n <= 120; ++n) {
    if (n >= 50 && n % 50 != 0) continue;
    cells.push_back("<<< " + std::to_string(n));
    counts.push_back(Count(n));
  }
  cells.push_back("OK 120");
  counts.push_back(Count(120));  // at the end of the enumeration
  EXPECT_EQ(display.resultCells[1], cells);
  EXPECT_EQ(display.countTexts, counts);
  EXPECT_EQ(display.currentFileTexts.size(), 120u);  // every file is named
}

TEST_F(BackupRunTest, CancelAtAMessagePassStopsWithoutQuestionAndLeavesLowerRowsEmpty) {
  for (int i = 0; i < 5; ++i) dir.writeFile("src/A/f" + std::to_string(i), "x");
  dir.writeFile("src/B/f", "x");
  dir.writeFile("src/C/f", "x");
  AddRow(dir / "src/A");
  AddRow(dir / "src/B");
  AddRow(dir / "src/C");
  display.quitOption = true;
  // "Abbrechen" is clicked at the first message pass after the third copy.
  display.onPump = [&](int) {
    if (display.currentFileTexts.size() == 3) run.Cancel();
  };

  run.RunBackup();

  EXPECT_EQ(run.RunStatus, 999);
  EXPECT_EQ(run.TotalCopied, 3);
  EXPECT_EQ(display.resultCell(1), "<<< 3");
  EXPECT_EQ(display.resultCells.count(2), 0u);
  EXPECT_EQ(display.resultCells.count(3), 0u);
  EXPECT_FALSE(fs::exists(dir / "target/B"));
  EXPECT_EQ(LogLines(), (Lines{TitleLine(), kNoPreviousLine, "", kErrorsHead, kCancelLine,
                               "3 Dateien wurden kopiert."}));
  EXPECT_EQ(boxes.boxes, (Boxes{RecordedBox{RecordedBox::Information,
                                            "\r\rDer Kopiervorgang wurde abgebrochen.", false}}));
  EXPECT_EQ(StoredDate(), "30.12.1899");
  EXPECT_TRUE(launcher.starts.empty());
  EXPECT_EQ(display.calls, (Lines{"running", "finished", "close 3"}));
}

TEST_F(BackupRunTest, TargetDirectoryThatCannotBeMadeStopsEveryFurtherCopy) {
  // A regular file stands where the target directory should be.
  dir.writeFile("blockiert", "a file");
  CurrentBackup = Backups->AddBackup("Test", dir / "blockiert", 0.0, 0.0);
  for (const std::string row : {"A", "B", "C"}) {
    dir.writeFile("src/" + row + "/f1", "x");
    dir.writeFile("src/" + row + "/f2", "x");
    display.rows.push_back({dir / ("src/" + row), dir / ("blockiert/" + row)});
  }
  boxes.answers = {true};  // create the missing target

  run.RunBackup();

  EXPECT_EQ(run.RunStatus, 267);
  EXPECT_EQ(display.currentFileTexts.size(), 1u);
  EXPECT_EQ(display.resultCell(1), "?? 0");
  EXPECT_EQ(display.resultCell(2), "OK 0");
  EXPECT_EQ(display.resultCell(3), "OK 0");
  EXPECT_EQ(LogLines(),
            (Lines{TitleLine(), kNoPreviousLine, "", kErrorsHead,
                   (dir / "blockiert/A/") + ": Das Zielverzeichnis konnte nicht angelegt werden.",
                   "0 Dateien wurden kopiert."}));
  // The target question, then the question to see the messages; no closing box.
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[0].text, "Das Zielverzeichnis " + (dir / "blockiert") +
                                     " existiert nicht.\rSoll es neu angelegt werden?");
  EXPECT_EQ(boxes.boxes[1].kind, RecordedBox::Question);
  EXPECT_EQ(dir.readFile("blockiert"), "a file");
}

// A real full disk: a small tmpfs as the target (needs root and mount permission).
class FullDiskTest : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    if (!RunningAsRoot()) GTEST_SKIP() << "a full disk needs root to mount a small tmpfs";
    disk = std::make_unique<TmpfsMount>(dir / "klein", "256k");
    if (!disk->mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk->failure();
  }
  void TearDown() override {
    disk.reset();
    RunFixture::TearDown();
  }
  std::unique_ptr<TmpfsMount> disk;
};

TEST_F(FullDiskTest, DiskFullStopsEveryFurtherCopyAndKeepsWhatWasThere) {
  CurrentBackup = Backups->AddBackup("Test", dir / "klein", 0.0, 0.0);
  dir.writeFile("klein/A/alt.txt", "previous backup");
  const std::string block(100 * 1024, 'x');
  dir.writeFile("src/A/alt.txt", block + "new content that does not fit");
  for (int i = 0; i < 3; ++i) dir.writeFile("src/A/gross" + std::to_string(i), block);
  dir.writeFile("src/B/klein.txt", "x");
  display.rows.push_back({dir / "src/A", dir / "klein/A"});
  display.rows.push_back({dir / "src/B", dir / "klein/B"});

  run.RunBackup();

  EXPECT_EQ(run.RunStatus, 112);
  const std::string cell = display.resultCell(1);
  EXPECT_EQ(cell.substr(0, 3), "?? ") << cell;
  EXPECT_EQ(display.resultCell(2), "OK 0");
  EXPECT_FALSE(fs::exists(dir / "klein/B"));
  // One failed attempt, then nothing more was looked at.
  EXPECT_EQ(display.currentFileTexts.size(), static_cast<size_t>(run.TotalCopied) + 1);
  const std::vector<std::string> log = LogLines();
  ASSERT_EQ(log.size(), 6u);
  EXPECT_NE(log[4].find(" konnte nicht nach " + (dir / "klein/A/") +
                        " kopiert werden. Der Datenträger ist voll."),
            std::string::npos)
      << log[4];
  // A copy that did not fit never replaces the previous good copy.
  const std::string old = dir.readFile("klein/A/alt.txt");
  EXPECT_TRUE(old == "previous backup" || old == block + "new content that does not fit");
  ASSERT_EQ(boxes.boxes.size(), 1u);  // the question only
}

TEST_F(BackupRunTest, MissingTargetAnsweredNoCopiesNothingAndLeavesTheDialogReady) {
  dir.writeFile("src/D/f.txt", "x");
  CurrentBackup = Backups->AddBackup("Test", dir / "neu/ziel", 0.0, 0.0);
  display.rows.push_back({dir / "src/D", dir / "neu/ziel/D"});
  boxes.answers = {false};

  run.RunBackup();

  EXPECT_EQ(
      boxes.boxes,
      (Boxes{RecordedBox{RecordedBox::Question,
                         "Das Zielverzeichnis " + (dir / "neu/ziel") +
                             " existiert nicht.\rSoll es neu angelegt werden?",
                         false},
             RecordedBox{RecordedBox::Information, "\r\rEs wurde keine Datei kopiert!", true}}));
  EXPECT_TRUE(display.calls.empty());
  EXPECT_TRUE(display.resultCells.empty());
  EXPECT_FALSE(fs::exists(dir / "neu"));
  EXPECT_FALSE(fs::exists(LogPath()));
}

TEST_F(BackupRunTest, MissingTargetAnsweredYesIsMadeByTheFirstCopy) {
  dir.writeFile("src/D/sub/f.txt", "x");
  CurrentBackup = Backups->AddBackup("Test", dir / "neu/ziel", 0.0, 0.0);
  display.rows.push_back({dir / "src/D", dir / "neu/ziel/D"});
  boxes.answers = {true};

  run.RunBackup();

  EXPECT_EQ(dir.readFile("neu/ziel/D/sub/f.txt"), "x");
  EXPECT_EQ(display.resultCell(1), "OK 1");
}

// An unexpected failure in a copy step sets 1, which the next copy overwrites; the
// failure is reported and marks the row, so a later success does not store the new
// time over a file that may be missing.
TEST_F(BackupRunTest, UnexpectedFailureOfACopyStepIsReportedAndKeepsTheOldTime) {
  const RecordedBox question{RecordedBox::Question,
                             "Es sind Fehler aufgetreten. Wollen Sie die entsprechenden Meldungen "
                             "ansehen?",
                             false};
  struct Case {
    int files;
    int32_t status;
    std::vector<RecordedBox> boxes;
  };
  const std::vector<Case> cases = {
      {1,
       1,
       {question,
        {RecordedBox::Information,
         "\rDer Kopiervorgang wurde abgebrochen. Vermutlich ist der Datenträger voll.", true}}},
      {2, 0, {question}}};
  for (const Case& c : cases) {
    TempDir source;
    for (int i = 0; i < c.files; ++i) source.writeFile("D/f" + std::to_string(i), "x");
    display.rows = {{source / "D", Target() + "/D"}};
    display.currentFileTexts.clear();
    display.onResultCell = [](int, const std::string& text) {
      if (text == "<<< 1") throw std::runtime_error("display failed");
    };
    boxes.boxes.clear();

    run.RunBackup();

    EXPECT_EQ(run.RunStatus, c.status) << c.files;
    EXPECT_EQ(run.TotalCopied, c.files) << c.files;
    EXPECT_EQ(display.resultCell(1), "?? " + std::to_string(c.files));
    const std::string failed =
        display.currentFileTexts.at(0).substr(std::string("Kopiere ").size());
    EXPECT_EQ(LogLines(), (Lines{TitleLine(), kNoPreviousLine, "", kErrorsHead,
                                 "Beim Kopieren von " + failed +
                                     " ist ein unerwarteter Fehler aufgetreten: display failed",
                                 CopiedLine(c.files)}));
    EXPECT_EQ(boxes.boxes, c.boxes) << c.files;
    EXPECT_EQ(StoredDate(), "30.12.1899");
  }
}

// A run without rows examines nothing, so it cannot stand for a backup.
TEST_F(BackupRunTest, RunWithoutRowsKeepsTheOldTime) {
  run.RunBackup();

  EXPECT_EQ(run.RunStatus, 0);
  EXPECT_EQ(LogLines(),
            (Lines{TitleLine(), kNoPreviousLine, "", kNoErrors, "0 Dateien wurden kopiert."}));
  EXPECT_EQ(StoredDate(), "30.12.1899");
}

TEST_F(BackupRunTest, FailureElsewhereInTheRowLoopStillRunsTheEndStepsButNotTheQuit) {
  dir.writeFile("src/A/f", "x");
  dir.writeFile("src/B/f", "x");
  AddRow(dir / "src/A");
  AddRow(dir / "src/B");
  display.quitOption = true;
  display.onSourceRead = [](int row) {
    if (row == 2) throw std::runtime_error("grid failed");
  };

  run.RunBackup();

  EXPECT_EQ(display.calls, (Lines{"running", "finished"}));
  // The log says the run did not finish, and row B was never copied: the old time stays
  // although the status is 0.
  EXPECT_EQ(LogLines(),
            (Lines{TitleLine(), kNoPreviousLine, "", kErrorsHead,
                   "Der Kopiervorgang wurde durch einen unerwarteten Fehler vorzeitig beendet.",
                   "1 Datei wurde kopiert."}));
  EXPECT_EQ(StoredDate(), "30.12.1899");
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[0].kind, RecordedBox::Question);
  EXPECT_EQ(boxes.boxes[1],
            (RecordedBox{RecordedBox::Information, "\r\rUnerwarteter Fehler: grid failed", true}));
}

struct ErrorLineCase {
  CopyResult result;
  std::vector<std::string> lines;
};

// Each line names the file that failed on the side it is on; a code the error texts word
// keeps their words.
TEST_F(BackupRunTest, ReportCopyErrorLinesNameTheFailedFileOnItsSide) {
  const std::string source = "/quelle/d/brief.txt";
  const std::string targetDir = "/ziel/d/";
  const std::string t = "/ziel/d/brief.txt";
  const CopySide read = CopySide::kSource;
  const std::vector<ErrorLineCase> cases = {
      {{2, read}, {"Die Datei /quelle/d/brief.txt wurde nicht gefunden."}},
      {{3, read}, {"/quelle/d/brief.txt: Das Verzeichnis wurde nicht gefunden."}},
      {{3}, {t + ": Das Verzeichnis wurde nicht gefunden."}},
      {{5, read}, {"Auf die Datei " + source + " ist kein Zugriff möglich."}},
      {{5}, {"Auf die Datei " + t + " ist kein Zugriff möglich."}},
      {{19}, {"Die Datei " + t + " ist schreibgeschützt."}},
      {{112}, {source + " konnte nicht nach /ziel/d/ kopiert werden. Der Datenträger ist voll."}},
      {{267}, {"/ziel/d/: Das Zielverzeichnis konnte nicht angelegt werden."}},
      {{999}, {"Der Kopiervorgang wurde durch den Benutzer abgebrochen."}},
      {{32, read},
       {"Die Datei " + source +
        " wurde während des Kopierens geändert und deshalb nicht kopiert."}},
      // Other codes: the file, then the error text with its line break as ": ".
      {{32},
       {t, t + " : Auf die Zieldatei ist kein Zugriff möglich. Sie ist vermutlich in "
               "Bearbeitung."}},
      {{21, read}, {source, "Das Gerät ist nicht bereit."}},
      {{21}, {t, "Das Gerät ist nicht bereit."}},
      // What sticks and shares refuse, in words.
      {{123},
       {"Die Datei " + source +
        " wurde nicht kopiert: Ihr Name oder der eines ihrer Verzeichnisse ist auf dem "
        "Ziellaufwerk nicht zulässig."}},
      {{183, CopySide::kTarget, "Brief.txt"},
       {"Die Datei " + source +
        " wurde nicht kopiert: Das Ziellaufwerk hält ihren Namen für denselben wie "
        "/ziel/d/Brief.txt, da es Namen ohne Rücksicht auf Groß- und Kleinschreibung "
        "vergleicht. Bis eine der beiden Dateien umbenannt ist, endet jeder Lauf mit diesem "
        "Fehler."}},
      {{183},
       {"Die Datei " + source +
        " wurde nicht kopiert: Das Ziellaufwerk hält ihren Namen für denselben wie den einer "
        "anderen Datei in /ziel/d/, da es Namen ohne Rücksicht auf Groß- und Kleinschreibung "
        "vergleicht. Bis eine der beiden Dateien umbenannt ist, endet jeder Lauf mit diesem "
        "Fehler."}},
      {{223},
       {"Die Datei " + source +
        " wurde nicht kopiert: Sie ist zu groß für das Dateisystem des Ziellaufwerks (FAT "
        "nimmt höchstens 4 GiB je Datei auf)."}},
      {{1464},
       {"Die Verknüpfung " + source +
        " wurde nicht kopiert: Das Ziellaufwerk kann keine symbolischen Verknüpfungen "
        "speichern."}},
  };
  for (const ErrorLineCase& c : cases) {
    run.RunMessages.clear();
    ErrorFileName = "/anderswo ";  // whatever an earlier failure left
    run.ReportCopyError(c.result, source, targetDir);
    EXPECT_EQ(run.RunMessages, c.lines) << c.result.code;
  }
  EXPECT_TRUE(boxes.boxes.empty());

  // A code without a text: an empty second line, and the note at once.
  run.RunMessages.clear();
  run.ReportCopyError({1117}, source, "/ziel/d");
  EXPECT_EQ(run.RunMessages, (Lines{t, ""}));
  EXPECT_EQ(boxes.boxes,
            (Boxes{RecordedBox{RecordedBox::Plain, "\r\r1117: Unbekannter Fehlercode", false}}));
}

}  // namespace
