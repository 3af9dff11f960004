// The run and its target: links inside the target, a target root reached through a
// link, a target inside its source, a source changing while it is copied, and the
// flush to disk before the new last-backup time.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "arkivo/store/backups.h"
#include "shared/grundprc.h"
#include "shared/platform/filecopy.h"
#include "tests/arkivo/engine/runfixture.h"

using namespace platform;

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

const std::string kErrorsHead = "Folgende Fehler sind aufgetreten:";
const std::string kNoErrors = "Es sind keine Fehler aufgetreten.";

class RunTargetTest : public RunFixture {
 protected:
  void TearDown() override {
    SetCopyStepHookForTesting({});
    RunFixture::TearDown();
  }

  std::string NoAccess(const std::string& file) const {
    return "Auf die Datei " + file + " ist kein Zugriff möglich.";
  }
};

// A source directory that an earlier backup saved as a link (current -> v2), now a real
// directory: the link in the target is never written through, wherever it points. Each
// file below it is a copy error of its own; the rest of the run goes on.
TEST_F(RunTargetTest, LinkInTheTargetIsNeverWrittenThrough) {
  dir.writeFile("src/Daten/current/a.txt", "new a");
  dir.writeFile("src/Daten/current/sub/b.txt", "new b");
  dir.writeFile("src/Daten/ok.txt", "ok");
  dir.writeFile("proj/v2/a.txt", "project file a");
  dir.writeFile("proj/v2/sub/b.txt", "project file b");
  const Lines outside = TreeListing(dir / "proj");
  struct Case {
    std::string link;  // below the target root
    Lines messages;
    std::string cell;
    bool okCopied;
  };
  const std::string t = Target();
  const std::vector<Case> cases = {
      {"Daten/current",
       {NoAccess(t + "/Daten/current/a.txt"), NoAccess(t + "/Daten/current/sub/b.txt")},
       "?? 1",
       true},
      // The row's own target directory is a link: nothing of the row is written.
      {"Daten",
       {NoAccess(t + "/Daten/current/a.txt"), NoAccess(t + "/Daten/current/sub/b.txt"),
        NoAccess(t + "/Daten/ok.txt")},
       "?? 0",
       false}};
  AddRow(dir / "src/Daten");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    fs::remove_all(Target());
    fs::create_directories(fs::path(t + "/" + c.link).parent_path());
    fs::create_directory_symlink(dir / "proj/v2", t + "/" + c.link);

    run.RunBackup();

    EXPECT_EQ(TreeListing(dir / "proj"), outside);
    EXPECT_EQ(Messages(), c.messages);
    EXPECT_EQ(display.resultCell(1), c.cell);
    EXPECT_EQ(StoredDate(), "30.12.1899");
    EXPECT_TRUE(fs::is_symlink(t + "/" + c.link));
    EXPECT_FALSE(fs::exists(dir / "proj/v2/ok.txt"));
    if (c.okCopied) {
      EXPECT_EQ(dir.readFile("target/Daten/ok.txt"), "ok");
    }
  }
}

// A file where a directory of the target must go: that directory cannot be made (267),
// which ends the run at once; the file stays as it was.
TEST_F(RunTargetTest, AFileWhereATargetDirectoryMustGoStopsTheRun) {
  dir.writeFile("src/A/sub/eins.txt", "1");
  dir.writeFile("src/A/sub/zwei.txt", "2");
  dir.writeFile("src/B/b.txt", "b");
  dir.writeFile("target/A/sub", "a file in the way");
  AddRow(dir / "src/A");
  AddRow(dir / "src/B");

  run.RunBackup();

  EXPECT_EQ(run.RunStatus, 267);
  EXPECT_EQ(display.currentFileTexts.size(), 1u);
  EXPECT_EQ(display.resultCell(1), "?? 0");
  EXPECT_EQ(display.resultCell(2), "OK 0");
  EXPECT_EQ(Messages(),
            Lines{Target() + "/A/sub/: Das Zielverzeichnis konnte nicht angelegt werden."});
  EXPECT_EQ(dir.readFile("target/A/sub"), "a file in the way");
  EXPECT_FALSE(fs::exists(Target() + "/B"));
  EXPECT_EQ(StoredDate(), "30.12.1899");
}

// The target the user entered may be a link to a directory (a backup disk mounted
// elsewhere), or be reached through one: it counts as existing, no question is asked,
// and the copies land in the directory it leads to.
TEST_F(RunTargetTest, TargetRootThatIsALinkCountsAsAnExistingDirectory) {
  dir.writeFile("src/Daten/brief.txt", "brief");
  dir.makeDir("platte/sicherung");
  fs::create_directory_symlink(dir / "platte/sicherung", dir / "ziel");
  fs::create_directory_symlink(dir / "platte", dir / "weg");
  for (const std::string& root : {dir / "ziel", dir / "weg/sicherung"}) {
    SCOPED_TRACE(root);
    fs::remove_all(dir / "platte/sicherung/Daten");
    CurrentBackup = Backups->AddBackup("Test", root, 0.0, 0.0);
    display.rows = {{dir / "src/Daten", root + "/Daten"}};
    boxes.boxes.clear();

    run.RunBackup();

    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(dir.readFile("platte/sicherung/Daten/brief.txt"), "brief");
    EXPECT_EQ(display.resultCell(1), "OK 1");
    EXPECT_TRUE(fs::is_symlink(dir / "ziel"));
  }
}

// A target inside its source (source .../u, target .../u/Sicherung) is passed over, so
// a run never copies its own copies, whether the target existed before the run or was
// made by it; also where the target is the source itself.
TEST_F(RunTargetTest, TargetInsideItsSourceIsPassedOver) {
  struct Case {
    std::string source, root;
    bool existing;
    std::string copies;  // where the row's copies go
  };
  const std::vector<Case> cases = {{dir / "home/u", dir / "home/u/Sicherung", true, "Sicherung/u"},
                                   {dir / "home/u", dir / "home/u/Sicherung", false, "Sicherung/u"},
                                   {dir / "data", dir / "data", false, "data"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root + (c.existing ? " existing" : " made by the run"));
    fs::remove_all(dir / "home");
    fs::remove_all(dir / "data");
    const std::string top = fs::path(c.source).lexically_relative(dir.path()).string();
    dir.writeFile(top + "/brief.txt", "brief");
    dir.writeFile(top + "/fotos/bild.jpg", "bild");
    if (c.existing) fs::create_directories(c.root);
    CurrentBackup = Backups->AddBackup("Test", c.root, 0.0, 0.0);
    display.rows = {{c.source, c.root + "/" + LastLevel(c.source)}};
    boxes.answers = {true};

    for (int run_ = 0; run_ < 2; ++run_) run.RunBackup();

    const std::string copies = c.source + "/" + c.copies;
    EXPECT_EQ(TreeListing(copies), (Lines{"brief.txt = brief", "fotos", "fotos/bild.jpg = bild"}));
    EXPECT_EQ(display.resultCell(1), "OK 2");
    EXPECT_EQ(StoredDate(), "17.05.2024");
  }
}

// A source that changes while it is copied is a failed copy (file in use): the
// previous copy stays and the old time is kept, so the next run copies it again.
// The line names the source, which changed, not the target.
TEST_F(RunTargetTest, SourceGrowingDuringItsCopyIsReportedAndKeepsTheOldCopy) {
  dir.writeFile("src/Daten/log.txt", std::string(100000, 'l'));
  dir.writeFile("target/Daten/log.txt", "previous copy");
  AddRow(dir / "src/Daten");
  int steps = 0;
  SetCopyStepHookForTesting([&] {
    if (steps++ == 0) std::ofstream(dir / "src/Daten/log.txt", std::ios::app) << "more";
  });

  run.RunBackup();

  EXPECT_EQ(run.RunStatus, 32);
  EXPECT_EQ(display.resultCell(1), "?? 0");
  EXPECT_EQ(LogLines(), (Lines{TitleLine(), kNoPreviousLine, "", kErrorsHead,
                               "Die Datei " + dir / "src/Daten/log.txt" +
                                   " wurde während des Kopierens geändert und deshalb nicht "
                                   "kopiert.",
                               "0 Dateien wurden kopiert."}));
  EXPECT_EQ(dir.readFile("target/Daten/log.txt"), "previous copy");
  EXPECT_EQ(ListNames(Target() + "/Daten"), Lines{"log.txt"});
  EXPECT_EQ(StoredDate(), "30.12.1899");
}

// Before the new time is stored every target file system that received copies is
// flushed once; a failed flush is a run error and the time stays.
TEST_F(RunTargetTest, TargetsAreFlushedOnceBeforeTheNewTimeAndAFailureKeepsTheOldTime) {
  dir.writeFile("src/A/a.txt", "a");
  dir.writeFile("src/B/b.txt", "b");
  AddRow(dir / "src/A");
  AddRow(dir / "src/B");
  struct Case {
    int error;
    std::string stored;
    Lines log;
  };
  const std::vector<Case> cases = {
      {0, "17.05.2024", {TitleLine(), kNoPreviousLine, "", kNoErrors, "2 Dateien wurden kopiert."}},
      {EIO,
       "30.12.1899",
       {TitleLine(), kNoPreviousLine, "", kErrorsHead,
        "Die kopierten Dateien konnten nicht vollständig auf den Datenträger " + Target() +
            " geschrieben werden (Fehlercode 21).",
        "2 Dateien wurden kopiert."}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Backups->SetBackupTime(CurrentBackup, 0.0, 0.0);
    int flushes = 0;
    struct stat flushed {};
    SetFileSystemFlushForTesting([&](int fd) {
      ++flushes;
      fstat(fd, &flushed);
      return c.error;
    });

    run.RunBackup();

    EXPECT_EQ(flushes, 1);
    EXPECT_EQ(flushed.st_dev, StatOf(Target()).st_dev);
    EXPECT_EQ(LogLines(), c.log);
    EXPECT_EQ(StoredDate(), c.stored);
  }

  // Nothing copied (a supplementary run, nothing changed): nothing to flush.
  int flushes = 0;
  SetFileSystemFlushForTesting([&](int) {
    ++flushes;
    return 0;
  });
  run.FullBackup = false;
  run.CutOff = FileStampClockAfterChangesIn(dir.path());
  ClockAt(2041, 1, 1, 12, 0, 0);
  run.RunBackup();
  EXPECT_EQ(flushes, 0);
  EXPECT_EQ(StoredDate(), "01.01.2041");
}

}  // namespace
