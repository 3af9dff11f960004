#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>

#include "arkivo/store/backups.h"
#include "shared/platform/fileservices.h"
#include "shared/platform/textfile.h"
#include "tests/arkivo/engine/checkfixture.h"
#include "tests/support/childprocess.h"
#include "tests/support/filefixtures.h"

using namespace engine;
using namespace platform;

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

const std::string kTitle = "Anzahl der fehlenden Dateien:";
const std::string kCancelNote =
    "Der Zählvorgang wurde abgebrochen. Die Angaben sind unvollständig.";

std::string MissingLine(int count, const std::string& source, const std::string& relative,
                        const std::string& target) {
  return std::to_string(count) + "*" + source + "*" + relative + "*" + target;
}

using BackupCheckTest = CheckFixture;

TEST_F(BackupCheckTest, CompleteCopyGivesSumZeroAndGreenWhateverTheContentOrDate) {
  dir.writeFile("src/A/brief.txt", "neu");
  dir.writeFile("src/A/.versteckt", "h");
  dir.writeFile("src/A/sub/bild.png", "p");
  dir.writeFile("target/A/brief.txt", "alter Inhalt, andere Länge");
  dir.writeFile("target/A/.versteckt", "h");
  dir.writeFile("target/A/sub/bild.png", "p");
  SetTimes(dir / "target/A/brief.txt", 1000000, 0);
  AddRow("A");

  check.RunCount();

  EXPECT_EQ(check.Report.lines, (Lines{Head(), "", kTitle, "", "Summe: 0"}));
  EXPECT_TRUE(check.Report.missing.empty());
  EXPECT_EQ(display.result(1), "0");
  EXPECT_EQ(display.sourceTotal, 3);
  EXPECT_EQ(display.toCopy, 3);
  EXPECT_EQ(display.found, 3);
  EXPECT_EQ(display.missing, 0);
  EXPECT_TRUE(display.complete);
  EXPECT_EQ(display.directoryTexts.back(), "Fertig!");
  EXPECT_EQ(display.calls, (Lines{"running", "finished"}));
}

TEST_F(BackupCheckTest, MissingTargetGivesALinePerDirectoryWithFilesSubBeforeParent) {
  dir.writeFile("src/S/a.txt", "a");
  dir.writeFile("src/S/sub/b.txt", "b");
  dir.writeFile("src/S/sub/tief/c.txt", "c");
  dir.writeFile("src/S/sub/tief/d.txt", "d");
  dir.makeDir("src/S/leer");
  AddRow("S");

  check.RunCount();

  const std::string source = Source("S") + "/";
  const std::string target = Target() + "/S/";
  EXPECT_EQ(check.Report.lines,
            (Lines{Head(), "", kTitle, "", MissingLine(2, source, "sub/tief/", target),
                   MissingLine(1, source, "sub/", target), MissingLine(1, source, "", target),
                   "Summe: 4"}));
  EXPECT_EQ(check.Report.missing,
            (std::vector<MissingFiles>{{2, source, "sub/tief/", target, Target()},
                                       {1, source, "sub/", target, Target()},
                                       {1, source, "", target, Target()}}));
  EXPECT_EQ(display.result(1), "4");
  EXPECT_EQ(display.missing, 4);
  EXPECT_FALSE(display.complete);
}

TEST_F(BackupCheckTest, ExclusionsAreTheRunsSubstringTests) {
  for (const char* name : {"x.bak", "x.ba", "x.b", "x.bakup", "ohne", "geheim.txt", "frei.txt"})
    dir.writeFile(std::string("src/A/") + name, "x");
  check.ExcludedExtensions = "*.BAK\r\n";
  check.ExcludedFiles = "/HOME/U/GEHEIM.TXT\r\n";
  AddRow("A");

  check.RunCount();

  // x.bakup, ohne and frei.txt take part; the source total counts every file.
  EXPECT_EQ(display.sourceTotal, 7);
  EXPECT_EQ(display.toCopy, 3);
  ASSERT_EQ(check.Report.missing.size(), 1u);
  EXPECT_EQ(check.Report.missing[0].count, 3);
}

TEST_F(BackupCheckTest, MissingSourceDirectoryComesFirstAndTheCancelNoteReplacesItsLine) {
  dir.writeFile("src/B/b.txt", "b");
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel);
    display = FakeCheckDisplay();
    AddRow("Fehlt");
    AddRow("B");
    if (cancel) display.onPump = [&](int) { check.Cancel(); };

    check.RunCount();

    const std::string missingLine = "Das Startverzeichnis " + Source("Fehlt") +
                                    " existiert nicht. Es konnten keine Dateien aus diesem "
                                    "Verzeichnis kopiert werden.";
    EXPECT_EQ(display.result(1), "Nicht gefunden");
    if (cancel) {
      // The compare pass stops before it takes a file; row 2 keeps "?".
      EXPECT_EQ(check.Report.lines, (Lines{"", kCancelNote, Head(), "", kTitle, "", "Summe: 0"}));
      EXPECT_EQ(display.result(2), "?");
      EXPECT_EQ(display.directoryTexts.back(), "Der Zählvorgang wurde abgebrochen");
    } else {
      EXPECT_EQ(check.Report.lines,
                (Lines{"", missingLine, Head(), "", kTitle, "",
                       MissingLine(1, Source("B") + "/", "", Target() + "/B/"), "Summe: 1"}));
      EXPECT_EQ(display.result(2), "1");
    }
    EXPECT_EQ(display.calls, (Lines{"running", "finished"}));
  }
}

TEST_F(BackupCheckTest, CancelWithoutMissingSourceReplacesTheBlankAfterTheHead) {
  dir.writeFile("src/A/a.txt", "a");
  AddRow("A");
  display.onPump = [&](int) { check.Cancel(); };

  check.RunCount();

  EXPECT_EQ(check.Report.lines, (Lines{Head(), kCancelNote, kTitle, "", "Summe: 0"}));
}

TEST_F(BackupCheckTest, HiddenDirectoriesAreComparedAndEmptySourceGivesZero) {
  dir.writeFile("src/A/.config/x", "x");
  dir.writeFile("src/A/.config/.y", "y");
  dir.makeDir("src/Leer");
  AddRow("A");
  AddRow("Leer");

  check.RunCount();

  EXPECT_EQ(display.sourceTotal, 2);
  EXPECT_EQ(
      check.Report.missing,
      (std::vector<MissingFiles>{{2, Source("A") + "/", ".config/", Target() + "/A/", Target()}}));
  EXPECT_EQ(display.result(1), "2");
  EXPECT_EQ(display.result(2), "0");
}

// Presence is tested without following links: a link copied as a link counts even
// when it dangles; a directory of the file's name does not count as the file.
TEST_F(BackupCheckTest, DanglingLinkCountsAsPresentAndADirectoryDoesNot) {
  dir.makeDir("src/A");
  dir.makeDir("target/A/ordner.txt");
  ASSERT_EQ(symlink("nirgends", (dir / "src/A/verweis").c_str()), 0);
  ASSERT_EQ(symlink("nirgends", (dir / "target/A/verweis").c_str()), 0);
  dir.writeFile("src/A/ordner.txt", "x");
  AddRow("A");

  check.RunCount();

  EXPECT_EQ(display.toCopy, 2);
  EXPECT_EQ(display.found, 1);
  EXPECT_EQ(check.Report.missing,
            (std::vector<MissingFiles>{{1, Source("A") + "/", "", Target() + "/A/", Target()}}));
}

TEST_F(BackupCheckTest, LinkToADirectoryIsAFileAndNeverWalked) {
  dir.writeFile("draussen/viele.txt", "x");
  dir.makeDir("src/A");
  ASSERT_EQ(symlink((dir / "draussen").c_str(), (dir / "src/A/verweis").c_str()), 0);
  AddRow("A");

  check.RunCount();

  EXPECT_EQ(display.toCopy, 1);
  EXPECT_EQ(check.Report.missing,
            (std::vector<MissingFiles>{{1, Source("A") + "/", "", Target() + "/A/", Target()}}));
}

// FIFOs, sockets and device nodes take no part: never counted, never missing.
TEST_F(BackupCheckTest, SpecialFilesNeverCount) {
  dir.writeFile("src/A/a.txt", "a");
  dir.writeFile("target/A/a.txt", "a");
  ASSERT_EQ(mkfifo((dir / "src/A/rohr").c_str(), 0644), 0);
  if (RunningAsRoot()) {
    ASSERT_EQ(mknod((dir / "src/A/null").c_str(), S_IFCHR | 0644, makedev(1, 3)), 0);
  }
  AddRow("A");

  check.RunCount();

  EXPECT_EQ(display.sourceTotal, 1);
  EXPECT_EQ(display.toCopy, 1);
  EXPECT_TRUE(display.complete);
  EXPECT_EQ(check.Report.lines.back(), "Summe: 0");
}

// A backup inside its source is passed over, by the source pass and the compare pass.
TEST_F(BackupCheckTest, TargetInsideItsSourceIsPassedOver) {
  dir.writeFile("src/Home/brief.txt", "b");
  dir.writeFile("src/Home/fehlt.txt", "f");
  dir.writeFile("src/Home/Sicherung/Home/brief.txt", "b");
  dir.writeFile("src/Home/Sicherung/Home/Sicherung/alt.txt", "a");
  display.rows.push_back({Source("Home"), Source("Home") + "/Sicherung/Home"});

  check.RunCount();

  EXPECT_EQ(display.sourceTotal, 2);
  EXPECT_EQ(display.toCopy, 2);
  EXPECT_EQ(display.found, 1);
  EXPECT_EQ(check.Report.missing, (std::vector<MissingFiles>{{1, Source("Home") + "/", "",
                                                              Source("Home") + "/Sicherung/Home/",
                                                              Source("Home") + "/Sicherung"}}));
}

// Below the target root no link is followed: files behind a link in the backup do not
// count as present, since the run and the completion never write through it.
TEST_F(BackupCheckTest, FilesBehindALinkInTheTargetAreMissing) {
  dir.writeFile("src/A/aktuell/x.txt", "x");
  dir.writeFile("anderswo/x.txt", "x");
  dir.makeDir("target/A");
  ASSERT_EQ(symlink((dir / "anderswo").c_str(), (dir / "target/A/aktuell").c_str()), 0);
  AddRow("A");

  check.RunCount();

  EXPECT_EQ(
      check.Report.missing,
      (std::vector<MissingFiles>{{1, Source("A") + "/", "aktuell/", Target() + "/A/", Target()}}));
}

// The target root the user entered may be a link.
TEST_F(BackupCheckTest, TargetRootThatIsALinkIsFollowed) {
  dir.writeFile("src/A/a.txt", "a");
  dir.writeFile("platte/A/a.txt", "a");
  ASSERT_EQ(symlink((dir / "platte").c_str(), Target().c_str()), 0);
  AddRow("A");

  check.RunCount();

  EXPECT_EQ(check.Report.lines.back(), "Summe: 0");
}

// "*" separates the fields of the text line; the completion gets the fields whole.
TEST_F(BackupCheckTest, DirectoryNamedWithAStarKeepsItsFieldsWhole) {
  dir.writeFile("src/A/a*b/c.txt", "c");
  AddRow("A");

  check.RunCount();

  EXPECT_EQ(
      check.Report.missing,
      (std::vector<MissingFiles>{{1, Source("A") + "/", "a*b/", Target() + "/A/", Target()}}));
  EXPECT_EQ(check.Report.lines[4], MissingLine(1, Source("A") + "/", "a*b/", Target() + "/A/"));
}

// A directory the check cannot read is reported in the missing-files section, and its
// row and the figure do not show a clean 0. The check runs without root's rights.
TEST_F(BackupCheckTest, UnreadableDirectoryIsReportedAndTheRowIsNotClean) {
  dir.writeFile("src/A/offen.txt", "x");
  dir.writeFile("src/A/geheim/verborgen.txt", "x");
  dir.writeFile("target/A/offen.txt", "x");
  chmod(dir.path().c_str(), 0755);
  chmod((dir / "src/A/geheim").c_str(), 0);
  AddRow("A");

  const std::string result = RunAsOrdinaryUser([&] {
    check.RunCount();
    std::ostringstream out;
    out << display.result(1) << "\n" << display.missing << "\n" << display.complete << "\n";
    for (const std::string& line : check.Report.lines) out << line << "\n";
    out << check.Report.missing.size() << "\n";
    return out.str();
  });

  const std::string unreadable = "Das Verzeichnis " + (dir / "src/A/geheim/") +
                                 " konnte nicht gelesen werden. Seine Dateien wurden nicht "
                                 "gezählt.";
  EXPECT_EQ(result,
            "?? 0\n0\n0\n" + Head() + "\n\n" + kTitle + "\n\n" + unreadable + "\nSumme: 0\n0\n");
}

// The source directory the user chose may be a link: it is followed.
TEST_F(BackupCheckTest, ASourceDirectoryThatIsALinkIsFollowed) {
  dir.writeFile("daten/A/a.txt", "a");
  dir.writeFile("daten/A/sub/b.txt", "b");
  dir.writeFile("target/A/a.txt", "a");
  fs::create_directory_symlink(dir / "daten/A", Source("A"));
  AddRow("A");

  check.RunCount();

  EXPECT_EQ(display.sourceTotal, 2);
  EXPECT_EQ(display.result(1), "1");
  EXPECT_EQ(
      check.Report.missing,
      (std::vector<MissingFiles>{{1, Source("A") + "/", "sub/", Target() + "/A/", Target()}}));
}

// A read error while a folder is listed is that folder's: it is reported as not read,
// none of its files count (so none pass for all that is missing), and its row and the
// figure do not show a clean result.
TEST_F(BackupCheckTest, AListingThatBreaksOffIsReportedAsNotRead) {
  for (int i = 0; i < 6; ++i) dir.writeFile("src/A/f" + std::to_string(i), "x");
  AddRow("A");
  int reads = 0;
  // The source pass lists A once (nine reads: ".", "..", six files and the end); the
  // compare pass breaks off at its third read.
  SetListingFaultForTesting([&] { return ++reads == 12 ? EIO : 0; });

  check.RunCount();
  SetListingFaultForTesting({});

  EXPECT_EQ(check.Report.lines,
            (Lines{Head(), "", kTitle, "",
                   "Das Verzeichnis " + Source("A") +
                       "/ konnte nicht gelesen werden. Seine Dateien wurden nicht gezählt.",
                   "Summe: 0"}));
  EXPECT_TRUE(check.Report.missing.empty());
  EXPECT_EQ(display.result(1), "?? 0");
  EXPECT_FALSE(display.complete);
}

// A folder swapped for a link to elsewhere after its parent listed it is not entered:
// nothing of elsewhere is counted, and the folder is reported as not read.
TEST_F(BackupCheckTest, AFolderSwappedForALinkIsNotEntered) {
  dir.writeFile("src/A/sub/eigen.txt", "x");
  for (int i = 0; i < 3; ++i) dir.writeFile("elsewhere/f" + std::to_string(i), "x");
  AddRow("A");
  // Compare pass: 1 the start of A, 2 after A listed "sub": swapped there.
  display.onPump = [&](int pass) {
    if (pass != 2) return;
    ASSERT_EQ(rename(Source("A/sub").c_str(), (dir / "moved").c_str()), 0);
    fs::create_directory_symlink(dir / "elsewhere", Source("A/sub"));
  };

  check.RunCount();

  EXPECT_EQ(display.toCopy, 0);
  EXPECT_EQ(check.Report.lines,
            (Lines{Head(), "", kTitle, "",
                   "Das Verzeichnis " + Source("A") +
                       "/sub/ konnte nicht gelesen werden. Seine Dateien wurden nicht gezählt.",
                   "Summe: 0"}));
  EXPECT_EQ(display.result(1), "?? 0");
}

// A directory of the target that cannot be read is treated like one of the source: the
// line names it, its row is marked, and no file of it counts as missing, nor of a
// directory below it, which it speaks for. The check runs without root's rights.
TEST_F(BackupCheckTest, AnUnreadableTargetDirectoryCountsNothingAsMissing) {
  dir.writeFile("src/A/offen/a.txt", "x");
  dir.writeFile("src/A/zu/b.txt", "x");
  dir.writeFile("src/A/zu/c.txt", "x");
  dir.writeFile("src/A/zu/unter/d.txt", "x");
  dir.writeFile("src/A/zu/unter/tief/e.txt", "x");
  dir.writeFile("target/A/zu/b.txt", "x");
  dir.writeFile("target/A/zu/unter/d.txt", "x");
  dir.makeDir("target/A/offen");
  chmod(dir.path().c_str(), 0755);
  chmod((dir / "target/A/zu").c_str(), 0);
  AddRow("A");

  const std::string result = RunAsOrdinaryUser([&] {
    check.RunCount();
    std::ostringstream out;
    out << display.result(1) << " " << display.toCopy << " " << display.found << " "
        << display.complete << "\n";
    for (const std::string& line : check.Report.lines) out << line << "\n";
    return out.str();
  });

  EXPECT_EQ(result, "?? 1 1 0 0\n" + Head() + "\n\n" + kTitle + "\n\n" +
                        MissingLine(1, Source("A") + "/", "offen/", Target() + "/A/") + "\n" +
                        "Das Verzeichnis " + Target() +
                        "/A/zu/ konnte nicht gelesen werden. Seine Dateien wurden nicht "
                        "gezählt.\nSumme: 1\n");
}

// Every level writes the line for the files it took before the cancel.
TEST_F(BackupCheckTest, CancelMidTreeKeepsTheLinesOfEveryLevelForWhatItTook) {
  for (int i = 0; i < 5; ++i) dir.writeFile("src/A/sub/tief/d" + std::to_string(i), "x");
  dir.writeFile("src/A/sub/s.txt", "x");
  dir.writeFile("src/A/a.txt", "x");
  AddRow("A");
  // Cancel once two files of the deepest level have been taken.
  int32_t takenBeforeTief = -1;
  display.onPump = [&](int) {
    if (display.directoryTexts.empty() || !display.directoryTexts.back().ends_with("tief/")) return;
    if (takenBeforeTief < 0) takenBeforeTief = check.RowConsidered;
    if (check.RowConsidered - takenBeforeTief == 2) check.Cancel();
  };

  check.RunCount();

  ASSERT_FALSE(check.Report.missing.empty());
  const MissingFiles& first = check.Report.missing.front();
  EXPECT_EQ(first.relative, "sub/tief/");
  EXPECT_EQ(first.count, 2);
  int32_t sum = 0;
  for (const MissingFiles& line : check.Report.missing) sum += line.count;
  EXPECT_EQ(sum, check.RowConsidered);
  EXPECT_EQ(check.Report.lines[1], kCancelNote);
  EXPECT_EQ(check.Report.lines.back(), "Summe: " + std::to_string(sum));
  // The cancelled row's counts are not added and its result is not set.
  EXPECT_EQ(display.result(1), "?");
  EXPECT_EQ(display.toCopy, -1);
}

TEST_F(BackupCheckTest, CountFileIsCodePage1252WithCrLfAndQuestionMarksOnlyThere) {
  // "€" and "ä" are in code page 1252, "ř" is not, and 0xFF is no UTF-8 at all.
  const std::string odd = "Dvo\xC5\x99\xC3\xA1k \xFF";
  dir.writeFile("src/A/" + odd + "/x", "x");
  dir.writeFile(
      "src/A/\xE2\x82\xAC"
      "uro/y",
      "y");
  display.name = "Sicherung ä";
  AddRow("A");
  check.RunCount();
  ASSERT_EQ(check.Report.missing.size(), 2u);

  check.SaveCountFile();

  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(DataDir() + Backups->GetCountName(CurrentBackup), bytes));
  const Lines lines = CrLfLines(bytes);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "Dateiz\xE4hlung \"Sicherung \xE4\" am 17.05.2024 um 09:05 Uhr.");
  Lines middle(lines.begin() + 4, lines.begin() + 6);
  std::sort(middle.begin(), middle.end());
  EXPECT_EQ(middle, (Lines{"1*" + Source("A") + "/*Dvo?\xE1k ?/*" + Target() + "/A/",
                           "1*" + Source("A") + "/*\x80uro/*" + Target() + "/A/"}));
  // What the completion gets keeps the names byte for byte.
  bool kept = false;
  for (const MissingFiles& line : check.Report.missing) kept = kept || line.relative == odd + "/";
  EXPECT_TRUE(kept);
}

TEST_F(BackupCheckTest, CountFileThatCannotBeWrittenIsReported) {
  AddRow("A");
  dir.makeDir("src/A");
  check.RunCount();
  // A directory in the count file's place.
  fs::create_directories(DataDir() + Backups->GetCountName(CurrentBackup));

  check.SaveCountFile();

  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].kind, RecordedBox::Information);
  EXPECT_NE(
      boxes.boxes[0].text.find("Die Zähldatei " + DataDir() + Backups->GetCountName(CurrentBackup) +
                               " konnte nicht geschrieben werden"),
      std::string::npos)
      << boxes.boxes[0].text;
}

}  // namespace
