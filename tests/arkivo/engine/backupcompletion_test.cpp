#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "shared/errorbox.h"
#include "shared/platform/filecopy.h"
#include "shared/platform/fileservices.h"
#include "tests/arkivo/engine/checkfixture.h"
#include "tests/support/childprocess.h"
#include "tests/support/doubles.h"
#include "tests/support/filefixtures.h"

using namespace engine;
using namespace platform;

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

class CompletionTest : public CheckFixture {
 protected:
  // The target root is there, as a mounted backup disk is.
  void SetUp() override {
    CheckFixture::SetUp();
    dir.makeDir("target");
  }
  // A checked definition whose rows A, B and C lack 3, 4 and 2 files.
  void ThreeRowsLacking() {
    for (int i = 0; i < 3; ++i) dir.writeFile("src/A/a" + std::to_string(i), "a");
    for (int i = 0; i < 4; ++i) dir.writeFile("src/B/b" + std::to_string(i), "b");
    for (int i = 0; i < 2; ++i) dir.writeFile("src/C/c" + std::to_string(i), "c");
    AddRow("A");
    AddRow("B");
    AddRow("C");
    check.RunCount();
    FillCompletion();
  }
  std::vector<std::string> CountTexts() const {
    std::vector<std::string> texts;
    for (const CompletionRow& row : completion.Rows) texts.push_back(row.countText);
    return texts;
  }
};

TEST_F(CompletionTest, ReportWithNothingMissingGivesNoRows) {
  dir.writeFile("src/A/a", "a");
  dir.writeFile("target/A/a", "a");
  AddRow("A");
  check.RunCount();
  ASSERT_EQ(check.Report.lines.size(), 5u);

  FillCompletion();
  completion.UpdateSelection();

  EXPECT_TRUE(completion.Rows.empty());
  EXPECT_TRUE(list.rows.empty());
  EXPECT_EQ(list.figure, 0);
  EXPECT_FALSE(list.ergaenzenEnabled);
}

TEST_F(CompletionTest, RowsComeUntickedInReportOrderWithAnEmptyRelativeForTheSourceItself) {
  dir.writeFile("src/A/a.txt", "a");
  dir.writeFile("src/A/sub/b.txt", "b");
  AddRow("A");
  check.RunCount();

  FillCompletion();

  ASSERT_EQ(completion.Rows.size(), 2u);
  EXPECT_EQ(completion.Rows[0].relative, "sub/");
  EXPECT_EQ(completion.Rows[1].relative, "");
  EXPECT_EQ(completion.Rows[1].source, Source("A") + "/");
  EXPECT_EQ(completion.Rows[1].target, Target() + "/A/");
  EXPECT_EQ(list.rows.size(), 2u);
  EXPECT_FALSE(list.rows[0].ticked || list.rows[1].ticked);
  EXPECT_EQ(list.rows[0].countText, "1");
  EXPECT_EQ(completion.CopyStatus, 0);
  EXPECT_FALSE(completion.Busy);
}

TEST_F(CompletionTest, TickedCountsAddUpAndTheQuestionNamesTheFigure) {
  ThreeRowsLacking();
  completion.SetTicked(0, true);
  completion.SetTicked(1, true);
  EXPECT_EQ(list.figure, 7);
  EXPECT_TRUE(list.ergaenzenEnabled);
  boxes.answers = {false};

  completion.ManualRun();

  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].kind, RecordedBox::Question);
  EXPECT_EQ(boxes.boxes[0].text, "7 Dateien kopieren?");
  EXPECT_EQ(ListNames(Target()), Lines{});
  EXPECT_EQ(completion.Rows.size(), 3u);
}

TEST_F(CompletionTest, HeaderToggleTicksAllThenUnticksAll) {
  ThreeRowsLacking();
  completion.SetTicked(2, true);

  completion.ToggleAllTicks();
  EXPECT_EQ(list.figure, 0);
  EXPECT_FALSE(list.ergaenzenEnabled);
  completion.ToggleAllTicks();
  EXPECT_EQ(list.figure, 9);
  EXPECT_TRUE(list.ergaenzenEnabled);
  for (const auto& row : list.rows) EXPECT_TRUE(row.ticked);
}

TEST_F(CompletionTest, ManualRunCopiesOnlyMissingFilesAndRemovesFinishedRows) {
  dir.writeFile("src/A/neu.txt", "neu");
  dir.writeFile("src/A/alt.txt", "quelle");
  dir.writeFile("src/A/sub/tief.txt", "tief");
  dir.writeFile("src/A/x.bak", "excluded");
  dir.writeFile("target/A/alt.txt", "im Ziel");
  check.ExcludedExtensions = "*.BAK\r\n";
  AddRow("A");
  check.RunCount();
  FillCompletion();
  // Meanwhile a file appeared in the target: it is not copied over.
  dir.writeFile("target/A/neu.txt", "erschienen");
  dir.writeFile("src/A/spaeter.txt", "neu dazu");
  completion.SetTicked(1, true);
  boxes.answers = {true};

  completion.ManualRun();

  EXPECT_EQ(dir.readFile("target/A/neu.txt"), "erschienen");
  EXPECT_EQ(dir.readFile("target/A/alt.txt"), "im Ziel");
  EXPECT_EQ(dir.readFile("target/A/spaeter.txt"), "neu dazu");
  EXPECT_FALSE(fs::exists(dir / "target/A/x.bak"));
  EXPECT_FALSE(fs::exists(dir / "target/A/sub"));
  // The row of A is done and gone; the unticked row of sub stays.
  ASSERT_EQ(completion.Rows.size(), 1u);
  EXPECT_EQ(completion.Rows[0].relative, "sub/");
  EXPECT_EQ(list.rows.size(), 1u);
  EXPECT_EQ(list.countTexts, (Lines{"1: 1 >>>", "1: OK"}));
  EXPECT_EQ(completion.CopyStatus, 0);
  EXPECT_FALSE(list.stopShown);
  EXPECT_EQ(boxes.boxes.size(), 1u);  // the question only
  // After the run the figure follows the rows left.
  EXPECT_EQ(list.figure, 0);
  EXPECT_FALSE(list.ergaenzenEnabled);
}

TEST_F(CompletionTest, ReadOnlySourceFileKeepsItsModeAndTime) {
  dir.writeFile("src/A/nurlesen.txt", "r");
  chmod((dir / "src/A/nurlesen.txt").c_str(), 0444);
  SetTimes(dir / "src/A/nurlesen.txt", 1500000000, 0);
  AddRow("A");
  check.RunCount();
  FillCompletion();

  completion.AutomaticRun();

  const struct stat copied = StatOf(dir / "target/A/nurlesen.txt");
  EXPECT_EQ(copied.st_mode & 07777, 0444u);
  EXPECT_EQ(copied.st_mtim.tv_sec, 1500000000);
  EXPECT_TRUE(completion.Rows.empty());
}

TEST_F(CompletionTest, AutomaticRunTicksAndCopiesEveryRowWithoutAQuestion) {
  ThreeRowsLacking();

  completion.AutomaticRun();

  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_TRUE(completion.Rows.empty());
  EXPECT_TRUE(list.rows.empty());
  EXPECT_EQ(ListNames(Target()), (Lines{"A", "B", "C"}));
  EXPECT_EQ(ListNames(dir / "target/B"), (Lines{"b0", "b1", "b2", "b3"}));
  // A check afterwards finds nothing missing.
  check.RunCount();
  EXPECT_EQ(check.Report.lines.back(), "Summe: 0");
}

// The row at which the user stopped still lacks files: it keeps its tick and count.
TEST_F(CompletionTest, StopInTheSecondOfThreeRowsRemovesOnlyTheFirst) {
  ThreeRowsLacking();
  list.onPump = [&](int) {
    if (list.countTexts.size() >= 3 && list.countTexts.back() == "1: 4 >>>" &&
        fs::exists(dir / "target/B"))
      completion.Stop();
  };

  completion.AutomaticRun();

  EXPECT_EQ(completion.CopyStatus, 999);
  EXPECT_TRUE(boxes.boxes.empty());
  ASSERT_EQ(completion.Rows.size(), 2u);
  EXPECT_EQ(CountTexts(), (Lines{"4", "2"}));
  EXPECT_TRUE(completion.Rows[0].ticked && completion.Rows[1].ticked);
  EXPECT_EQ(completion.Rows[0].source, Source("B") + "/");
  EXPECT_EQ(list.rows.size(), 2u);
  EXPECT_EQ(list.rows[0].countText, "4");
  EXPECT_FALSE(fs::exists(dir / "target/C"));
  // "Ergänzen" can run them again.
  EXPECT_TRUE(list.ergaenzenEnabled);
  EXPECT_EQ(list.figure, 6);
  boxes.answers = {true};
  completion.ManualRun();
  EXPECT_TRUE(completion.Rows.empty());
  EXPECT_EQ(ListNames(dir / "target/B"), (Lines{"b0", "b1", "b2", "b3"}));
}

TEST_F(CompletionTest, UntickedDuringTheRunIsPassedOver) {
  ThreeRowsLacking();
  list.onPump = [&](int) {
    if (completion.Rows[2].ticked) completion.SetTicked(2, false);
  };

  completion.AutomaticRun();

  EXPECT_EQ(CountTexts(), (Lines{"2"}));
  EXPECT_FALSE(fs::exists(dir / "target/C"));
}

// While a run is under way the header still toggles the ticks, but neither the figure
// nor "Ergänzen" follow them, and no second run starts, by either route: it would
// remove rows the first one still works through.
TEST_F(CompletionTest, NoRunStartsWhileOneIsUnderWay) {
  ThreeRowsLacking();
  boxes.answers = {true, true};
  bool tried = false;
  int32_t figureAfterUntick = -1;
  bool untickedShown = false;
  bool ergaenzenAfterToggles = true;
  list.onPump = [&](int) {
    if (tried || list.countTexts.empty()) return;
    tried = true;
    completion.ToggleAllTicks();
    figureAfterUntick = list.figure;
    untickedShown = !list.rows[2].ticked;
    completion.ToggleAllTicks();
    ergaenzenAfterToggles = list.ergaenzenEnabled;
    completion.ManualRun();
    completion.AutomaticRun();
  };

  completion.AutomaticRun();

  ASSERT_TRUE(tried);
  EXPECT_TRUE(untickedShown);
  EXPECT_EQ(figureAfterUntick, 9);
  EXPECT_FALSE(ergaenzenAfterToggles);
  EXPECT_TRUE(boxes.boxes.empty());  // no question of a second run
  EXPECT_EQ(list.countTexts,
            (Lines{"0: 3 >>>", "0: OK", "1: 4 >>>", "1: OK", "2: 2 >>>", "2: OK"}));
  EXPECT_TRUE(completion.Rows.empty());
  EXPECT_FALSE(completion.Busy);
  EXPECT_EQ(ListNames(dir / "target/B"), (Lines{"b0", "b1", "b2", "b3"}));
}

// A target root that is missing (a backup disk not mounted) is made only when the
// user says so, before the first copy, in both modes; a link to a folder is a root.
TEST_F(CompletionTest, MissingTargetRootIsMadeOnlyWhenTheUserSaysSo) {
  ThreeRowsLacking();
  dir.makeDir("platte");
  const RecordedBox question{
      RecordedBox::Question,
      "Das Zielverzeichnis " + Target() + " existiert nicht.\rSoll es neu angelegt werden?", false};
  const RecordedBox nothingCopied{RecordedBox::Information,
                                  ApplyLineBreakRule("Es wurde keine Datei kopiert!"), true};
  struct Case {
    const char* name;
    bool automatic;
    bool rootIsLink;  // "target" a link to the folder "platte"
    bool yes;
  } cases[] = {
      {"manual, no", false, false, false},    {"manual, yes", false, false, true},
      {"automatic, no", true, false, false},  {"automatic, yes", true, false, true},
      {"automatic, link", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Target());
    if (c.rootIsLink) fs::create_directory_symlink(dir / "platte", Target());
    FillCompletion();
    boxes.boxes.clear();
    boxes.answers.clear();
    if (!c.automatic) {
      completion.ToggleAllTicks();
      boxes.answers.push_back(true);  // "9 Dateien kopieren?"
    }
    boxes.answers.push_back(c.yes);

    if (c.automatic)
      completion.AutomaticRun();
    else
      completion.ManualRun();

    std::vector<RecordedBox> expected;
    if (!c.automatic) expected.push_back({RecordedBox::Question, "9 Dateien kopieren?", false});
    if (!c.rootIsLink) expected.push_back(question);
    const bool copied = c.yes || c.rootIsLink;
    if (!copied) expected.push_back(nothingCopied);
    EXPECT_EQ(boxes.boxes, expected);
    EXPECT_EQ(fs::exists(Target()), copied);
    EXPECT_EQ(CountTexts(), copied ? Lines{} : (Lines{"3", "4", "2"}));
    EXPECT_FALSE(completion.Busy);
    if (copied) {
      EXPECT_EQ(ListNames(Target()), (Lines{"A", "B", "C"}));
    }
  }
  EXPECT_EQ(ListNames(dir / "platte/B"), (Lines{"b0", "b1", "b2", "b3"}));
}

// The completion only adds. A file the user saves into the target while the completion
// runs is left as it is, whether it comes between the listing of the target and the
// copy, or while its copy is being written; it is passed over without an error.
TEST_F(CompletionTest, AFileThatAppearsInTheTargetDuringTheRunIsLeftAsItIs) {
  const Lines names = {"f0", "f1", "f2", "f3", "f4"};
  for (const std::string& name : names) dir.writeFile("src/A/" + name, "aus der Quelle");
  dir.writeFile("target/A/alt", "alt");
  AddRow("A");
  check.RunCount();
  const auto userSaves = [&] {
    for (const std::string& name : names)
      if (!fs::exists(dir / ("target/A/" + name)))
        dir.writeFile("target/A/" + name, "vom Benutzer");
  };
  for (bool whileWriting : {false, true}) {
    SCOPED_TRACE(whileWriting ? "while the copy is written" : "before the copy");
    fs::remove_all(dir / "target/A");
    dir.writeFile("target/A/alt", "alt");
    FillCompletion();
    bool saved = false;
    // After the listing of target/A: at the second entry's message pass, or in the
    // middle of writing the first copy.
    list.onPump = [&](int) {
      if (!whileWriting && !saved && ListNames(dir / "target/A").size() == 2) {
        saved = true;
        userSaves();
      }
    };
    SetCopyStepHookForTesting([&] {
      if (whileWriting && !saved) {
        saved = true;
        userSaves();
      }
    });

    completion.AutomaticRun();
    SetCopyStepHookForTesting({});

    ASSERT_TRUE(saved);
    EXPECT_EQ(completion.CopyStatus, 0);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(completion.Rows.empty());
    int fromSource = 0;
    for (const std::string& name : names) {
      const std::string content = dir.readFile("target/A/" + name);
      if (content == "aus der Quelle")
        ++fromSource;
      else
        EXPECT_EQ(content, "vom Benutzer") << name;
    }
    // Only what was copied before the user saved comes from the source.
    EXPECT_EQ(fromSource, whileWriting ? 0 : 1);
    EXPECT_EQ(ListNames(dir / "target/A"), (Lines{"alt", "f0", "f1", "f2", "f3", "f4"}));
  }
}

TEST_F(CompletionTest, TargetDirectoryThatCannotBeMadeGives267AndKeepsTheRow) {
  ThreeRowsLacking();
  fs::remove(Target());
  dir.writeFile("target", "a file in the target's place");
  boxes.answers = {true};  // make it

  completion.AutomaticRun();

  EXPECT_EQ(completion.CopyStatus, 267);
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[0].kind, RecordedBox::Question);
  EXPECT_EQ(boxes.boxes[1], (RecordedBox{RecordedBox::Plain, "\r\rVerzeichnis-Fehler", false}));
  EXPECT_EQ(CountTexts(), (Lines{"3", "4", "2"}));
}

TEST_F(CompletionTest, VanishedSourceDirectoryEndsItsRowWithoutAMessage) {
  ThreeRowsLacking();
  fs::remove_all(Source("B"));

  completion.AutomaticRun();

  EXPECT_TRUE(completion.Rows.empty());
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_TRUE(fs::exists(dir / "target/C/c1"));
}

TEST_F(CompletionTest, DirectoryNamedWithAStarIsCompleted) {
  dir.writeFile("src/A/a*b/c.txt", "c");
  dir.writeFile("src/A/a*b/d*e", "d");
  AddRow("A");
  check.RunCount();
  FillCompletion();

  completion.AutomaticRun();

  EXPECT_EQ(dir.readFile("target/A/a*b/c.txt"), "c");
  EXPECT_EQ(dir.readFile("target/A/a*b/d*e"), "d");
  EXPECT_TRUE(completion.Rows.empty());
}

TEST_F(CompletionTest, LinksAreCopiedAsLinks) {
  dir.makeDir("src/A");
  ASSERT_EQ(symlink("nirgends", (dir / "src/A/verweis").c_str()), 0);
  AddRow("A");
  check.RunCount();
  FillCompletion();

  completion.AutomaticRun();

  EXPECT_EQ(fs::read_symlink(dir / "target/A/verweis"), "nirgends");
}

TEST_F(CompletionTest, SpecialFilesAreNeverCopied) {
  dir.writeFile("src/A/a.txt", "a");
  ASSERT_EQ(mkfifo((dir / "src/A/rohr").c_str(), 0644), 0);
  AddRow("A");
  check.RunCount();
  FillCompletion();

  completion.AutomaticRun();

  EXPECT_EQ(completion.CopyStatus, 0);
  EXPECT_EQ(ListNames(dir / "target/A"), (Lines{"a.txt"}));
  EXPECT_TRUE(completion.Rows.empty());
}

// The completion never writes through a link in the backup: the copy fails with 5,
// the row stays, and what the link points to is left as it was.
TEST_F(CompletionTest, NothingIsWrittenThroughALinkInTheTarget) {
  dir.writeFile("src/A/aktuell/x.txt", "neu");
  dir.writeFile("anderswo/x.txt", "bleibt");
  dir.makeDir("target/A");
  ASSERT_EQ(symlink("../../anderswo", (dir / "target/A/aktuell").c_str()), 0);
  AddRow("A");
  check.RunCount();
  FillCompletion();
  ASSERT_EQ(completion.Rows.size(), 1u);

  completion.AutomaticRun();

  EXPECT_EQ(completion.CopyStatus, 5);
  EXPECT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(completion.Rows.size(), 1u);
  EXPECT_EQ(dir.readFile("anderswo/x.txt"), "bleibt");
  EXPECT_EQ(ListNames(dir / "anderswo"), (Lines{"x.txt"}));
}

// A source directory that is there but cannot be read still lacks its files: its row
// is not "OK". The completion runs without root's rights.
TEST_F(CompletionTest, UnreadableSourceDirectoryIsAFailureNotOk) {
  ThreeRowsLacking();
  chmod(dir.path().c_str(), 0755);
  dir.makeDir("target");
  chmod(Target().c_str(), 0777);
  chmod(Source("B").c_str(), 0);

  const std::string result = RunAsOrdinaryUser([&] {
    completion.AutomaticRun();
    std::ostringstream out;
    out << completion.CopyStatus << "\n" << completion.Rows.size() << "\n";
    for (const RecordedBox& box : boxes.boxes) out << box.text << "\n";
    return out.str();
  });

  EXPECT_EQ(result, "5\n2\n\rAuf die Datei " + Source("B") + "/  ist kein Zugriff möglich.\n");
}

// The source directory the user chose may be a link: it is followed.
TEST_F(CompletionTest, ASourceDirectoryThatIsALinkIsCompleted) {
  dir.writeFile("daten/A/a.txt", "a");
  dir.writeFile("daten/A/sub/b.txt", "b");
  fs::create_directory_symlink(dir / "daten/A", Source("A"));
  AddRow("A");
  check.RunCount();
  FillCompletion();

  completion.AutomaticRun();

  EXPECT_EQ(completion.CopyStatus, 0);
  EXPECT_TRUE(completion.Rows.empty());
  EXPECT_EQ(TreeListing(Target()), (Lines{"A", "A/a.txt = a", "A/sub", "A/sub/b.txt = b"}));
}

// A level of a row's directory swapped for a link to elsewhere between the check and
// the completion is never entered: the row stops with 5 and nothing of elsewhere is
// copied. A folder swapped after the completion listed it gives its files from the
// folder that was listed.
TEST_F(CompletionTest, AFolderSwappedForALinkIsNeverFollowed) {
  dir.writeFile("src/A/sub/tief/eigen.txt", "own");
  dir.writeFile("elsewhere/tief/eigen.txt", "outside");
  dir.writeFile("elsewhere/tief/fremd.txt", "outside");
  AddRow("A");
  auto swap = [&] {
    ASSERT_EQ(rename(Source("A/sub").c_str(), (dir / "moved").c_str()), 0);
    fs::create_directory_symlink(dir / "elsewhere", Source("A/sub"));
  };

  check.RunCount();
  FillCompletion();
  swap();
  completion.AutomaticRun();

  EXPECT_EQ(completion.CopyStatus, 5);
  EXPECT_EQ(
      boxes.boxes,
      (std::vector<RecordedBox>{
          {RecordedBox::Plain,
           "\rAuf die Datei " + Source("A") + "/sub/tief/  ist kein Zugriff möglich.", false}}));
  EXPECT_FALSE(fs::exists(Target() + "/A"));

  // Back as it was; swapped again right after the listing, before the file's copy.
  fs::remove(Source("A/sub"));
  ASSERT_EQ(rename((dir / "moved").c_str(), Source("A/sub").c_str()), 0);
  boxes.boxes.clear();
  bool swapped = false;
  // Message passes: 1 the start of the row's directory, 2 after it listed the file.
  list.pumps = 0;
  list.onPump = [&](int pass) {
    if (pass != 2) return;
    swapped = true;
    swap();
  };
  completion.AutomaticRun();

  EXPECT_TRUE(swapped);
  EXPECT_EQ(completion.CopyStatus, 0);
  EXPECT_EQ(TreeListing(Target()),
            (Lines{"A", "A/sub", "A/sub/tief", "A/sub/tief/eigen.txt = own"}));
}

// A read error while the completion lists a directory stops it with its code, as one
// that cannot be read: the directory still lacks its files, so its row stays.
TEST_F(CompletionTest, AListingThatBreaksOffStopsTheRunWithItsCode) {
  ThreeRowsLacking();
  int reads = 0;
  // The rows of A and B are listed whole (".", "..", their files, the end); C breaks off.
  SetListingFaultForTesting([&] { return ++reads == 6 + 7 + 2 ? EIO : 0; });

  completion.AutomaticRun();
  SetListingFaultForTesting({});

  EXPECT_EQ(completion.CopyStatus, 21);
  EXPECT_EQ(
      boxes.boxes,
      (std::vector<RecordedBox>{{RecordedBox::Plain, "\r\rDas Gerät ist nicht bereit.", false}}));
  EXPECT_EQ(CountTexts(), (Lines{"2"}));
}

// A target directory that cannot be read cannot tell which files it holds: the
// completion copies none into it, and stops with the code. It runs without root's
// rights.
TEST_F(CompletionTest, AnUnreadableTargetDirectoryStopsTheRunWithItsCode) {
  ThreeRowsLacking();
  dir.writeFile("target/B/b0", "already there");
  chmod(dir.path().c_str(), 0755);
  chmod(Target().c_str(), 0777);
  chmod((dir / "target/B").c_str(), 0);

  const std::string result = RunAsOrdinaryUser([&] {
    completion.AutomaticRun();
    std::ostringstream out;
    out << completion.CopyStatus << "\n";
    for (const std::string& text : CountTexts()) out << text << "\n";
    for (const RecordedBox& box : boxes.boxes) out << box.text << "\n";
    return out.str();
  });

  EXPECT_EQ(result, "5\n4\n2\n\rAuf die Datei " + Target() + "/B/  ist kein Zugriff möglich.\n");
  chmod((dir / "target/B").c_str(), 0755);
  EXPECT_EQ(ListNames(dir / "target/B"), Lines{"b0"});
  EXPECT_EQ(dir.readFile("target/B/b0"), "already there");
}

// A real full disk: a small tmpfs as the target (needs root and mount permission).
class FullDiskCompletionTest : public CompletionTest {
 protected:
  void SetUp() override {
    CompletionTest::SetUp();
    if (!RunningAsRoot()) GTEST_SKIP() << "a full disk needs root to mount a small tmpfs";
    disk = std::make_unique<TmpfsMount>(Target(), "256k");
    if (!disk->mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk->failure();
  }
  void TearDown() override {
    disk.reset();
    CompletionTest::TearDown();
  }
  std::unique_ptr<TmpfsMount> disk;
};

TEST_F(FullDiskCompletionTest, DiskFullIsShownOnceAndKeepsTheFailedRow) {
  const std::string block(100 * 1024, 'x');
  for (int i = 0; i < 4; ++i) dir.writeFile("src/A/gross" + std::to_string(i), block);
  dir.writeFile("src/B/klein.txt", "x");
  AddRow("A");
  AddRow("B");
  check.RunCount();
  FillCompletion();

  completion.AutomaticRun();

  EXPECT_EQ(completion.CopyStatus, 112);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0],
            (RecordedBox{RecordedBox::Plain, "\r\rDer Datenträger ist voll.", false}));
  EXPECT_EQ(CountTexts(), (Lines{"4", "1"}));
  EXPECT_FALSE(fs::exists(dir / "target/B"));
}

}  // namespace
