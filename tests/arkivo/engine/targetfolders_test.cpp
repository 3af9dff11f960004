// The folders of a backup: a folder the run or the completion makes is never wider than
// its source folder, one the backup holds is narrowed when its source was closed since,
// and none is ever widened. Where a folder's bits cannot be set, no file goes into it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "shared/platform/targetdirectory.h"
#include "tests/arkivo/engine/checkfixture.h"
#include "tests/arkivo/engine/runfixture.h"
#include "tests/support/childprocess.h"
#include "tests/support/filefixtures.h"

using namespace platform;

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

std::string Octal(mode_t mode) {
  char text[16];
  std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(mode & 07777));
  return text;
}

void ChangeMode(const std::string& path, mode_t mode) {
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

// A source folder with a file the backup lacks, and the backup's folder of that name
// (below the target folder t), each with its bits.
void FolderInBackup(TempDir& d, const std::string& t, const std::string& name, mode_t source,
                    mode_t backup) {
  d.writeFile("src/Daten/" + name + "/neu.txt", "neu");
  ChangeMode(d / ("src/Daten/" + name), source);
  fs::create_directories(t + name);
  ChangeMode(t + name, backup);
}

struct FolderCase {
  std::string name;
  // Makes the source below src/Daten and what the backup already holds below the
  // target's Daten (the target folder given with a trailing "/").
  std::function<void(TempDir& dir, const std::string& target)> arrange;
  // Folders below Daten in the target and their bits afterwards.
  std::vector<std::pair<std::string, std::string>> bits;
  // A folder whose group is another one at the source (root only), which it keeps.
  std::string keepsGroup;
};

// Each case lists a file the backup lacks, so that the completion visits its folder.
std::vector<FolderCase> FolderCases() {
  return {
      {"a private folder with a private folder below",
       [](TempDir& d, const std::string&) {
         d.writeFile("src/Daten/profil/cookies.txt", "sitzung");
         d.writeFile("src/Daten/profil/tief/known_hosts", "schlüssel");
         ChangeMode(d / "src/Daten/profil/tief", 0700);
         ChangeMode(d / "src/Daten/profil", 0700);
       },
       {{"profil", "700"}, {"profil/tief", "700"}},
       ""},
      {"a folder made private after its backup",
       [](TempDir& d, const std::string& t) {
         d.writeFile("src/Daten/offen/brief.txt", "brief");
         FolderInBackup(d, t, "offen", 0700, 0755);
       },
       {{"offen", "700"}},
       ""},
      {"a folder open to its group",
       [](TempDir& d, const std::string&) {
         d.writeFile("src/Daten/gruppe/plan.txt", "plan");
         ChangeMode(d / "src/Daten/gruppe", 0750);
         if (RunningAsRoot()) {
           ASSERT_EQ(chown((d / "src/Daten/gruppe").c_str(), 0, kOtherUid), 0);
         }
       },
       {{"gruppe", "750"}},
       "gruppe"},
      {"a backup folder narrower than its source stays so",
       [](TempDir& d, const std::string& t) { FolderInBackup(d, t, "weit", 0755, 0700); },
       {{"weit", "700"}},
       ""},
  };
}

void ExpectFolders(const FolderCase& c, const std::string& target) {
  for (const auto& [folder, bits] : c.bits)
    EXPECT_EQ(Octal(StatOf(target + folder).st_mode), bits) << folder;
  if (!c.keepsGroup.empty() && RunningAsRoot()) {
    EXPECT_EQ(StatOf(target + c.keepsGroup).st_gid, kOtherUid);
  }
}

// Stands for fchmod on directories while it lives, failing for the bits 0700 (a private
// folder) with EIO.
class PrivateFoldersFail {
 public:
  PrivateFoldersFail() {
    SetDirectoryModeChangeForTesting([](int fd, mode_t mode) {
      if ((mode & 0777) == 0700) return EIO;
      return fchmod(fd, mode) == 0 ? 0 : errno;
    });
  }
  ~PrivateFoldersFail() { SetDirectoryModeChangeForTesting({}); }
  PrivateFoldersFail(const PrivateFoldersFail&) = delete;
  PrivateFoldersFail& operator=(const PrivateFoldersFail&) = delete;
};

class RunFoldersTest : public RunFixture {};

// A supplementary run with nothing changed since its cut-off: it copies the folders the
// backup lacks and narrows those it holds.
TEST_F(RunFoldersTest, FoldersAreNeverWiderThanTheirSources) {
  AddRow(dir / "src/Daten");
  for (const FolderCase& c : FolderCases()) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "src/Daten");
    fs::remove_all(Target() + "/Daten");
    dir.makeDir("src/Daten");
    fs::create_directories(Target() + "/Anderes");  // the target root is no bare folder
    c.arrange(dir, Target() + "/Daten/");
    run.FullBackup = false;
    run.CutOff = FileStampClockAfterChangesIn(dir.path());

    run.RunBackup();

    EXPECT_EQ(Messages(), Lines{});
    ExpectFolders(c, Target() + "/Daten/");
  }
}

// Where the bits of a folder cannot be set, the run says so and puts no file into it:
// a folder to make is not made, a folder to narrow gets none of its files.
TEST_F(RunFoldersTest, AFolderWhoseBitsCannotBeSetGetsNoFile) {
  dir.writeFile("src/Daten/privat/geheim.txt", "geheim");
  ChangeMode(dir / "src/Daten/privat", 0700);
  dir.writeFile("src/Daten/offen/brief.txt", "brief");
  ChangeMode(dir / "src/Daten/offen", 0700);
  dir.writeFile("src/Daten/frei.txt", "frei");
  const std::string target = Target() + "/Daten/";
  fs::create_directories(target + "offen");
  ChangeMode(target + "offen", 0755);
  AddRow(dir / "src/Daten");
  const PrivateFoldersFail failing;

  run.RunBackup();

  EXPECT_EQ(Messages(),  // sorted
            (Lines{target + "privat/geheim.txt", "Das Gerät ist nicht bereit.",
                   "Das Verzeichnis " + target +
                       "offen/ ist weiter geöffnet als sein Quellverzeichnis und konnte nicht "
                       "eingeschränkt werden (Fehlercode 21). Es wurden keine Dateien "
                       "hineinkopiert."}));
  EXPECT_EQ(TreeListing(target), (Lines{"frei.txt = frei", "offen"}));
  EXPECT_EQ(StoredDate(), "30.12.1899");
}

class CompletionFoldersTest : public CheckFixture {
 protected:
  void SetUp() override {
    CheckFixture::SetUp();
    dir.makeDir("target");
  }
  void Complete() {
    display.rows.clear();
    AddRow("Daten");
    check.RunCount();
    FillCompletion();
    completion.AutomaticRun();
  }
};

TEST_F(CompletionFoldersTest, FoldersAreNeverWiderThanTheirSources) {
  for (const FolderCase& c : FolderCases()) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "src/Daten");
    fs::remove_all(Target() + "/Daten");
    dir.makeDir("src/Daten");
    c.arrange(dir, Target() + "/Daten/");

    Complete();

    EXPECT_EQ(completion.CopyStatus, 0);
    EXPECT_TRUE(boxes.boxes.empty());
    ExpectFolders(c, Target() + "/Daten/");
  }
}

TEST_F(CompletionFoldersTest, AFolderWhoseBitsCannotBeSetGetsNoFile) {
  struct Case {
    std::string folder;
    bool inBackup;  // the backup holds the folder, 0755
    std::string box;
  };
  const std::string target = Target() + "/Daten/";
  const PrivateFoldersFail failing;
  for (const Case& c : {Case{"privat", false, "\r\rDas Gerät ist nicht bereit."},
                        Case{"offen", true, "\r\rDas Gerät ist nicht bereit."}}) {
    SCOPED_TRACE(c.folder);
    fs::remove_all(dir / "src/Daten");
    fs::remove_all(Target() + "/Daten");
    dir.writeFile("src/Daten/" + c.folder + "/geheim.txt", "geheim");
    ChangeMode(dir / ("src/Daten/" + c.folder), 0700);
    if (c.inBackup) {
      fs::create_directories(target + c.folder);
      ChangeMode(target + c.folder, 0755);
    }
    boxes.boxes.clear();

    Complete();

    EXPECT_EQ(completion.CopyStatus, 21);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, c.box);
    EXPECT_FALSE(fs::exists(target + c.folder + "/geheim.txt"));
  }
}

}  // namespace
