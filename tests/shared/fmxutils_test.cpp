/*
 * Checks the attribute helpers and the two start functions against real files and a recording
 * launcher. The attribute tests build files in a temporary directory, take away their write bits
 * and read the outcome back through the permissions. The launching test starts nothing itself: it
 * compares what the launcher recorded with the arguments passed in.
 */
#include "shared/fmxutils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "shared/platform/fileservices.h"
#include "tests/support/doubles.h"
#include "tests/support/tempdir.h"

using namespace platform;

namespace fs = std::filesystem;

namespace {

// Takes the write bit from owner, group and others; with the remove option the read and execute
// bits stay as they were.
void MakeReadOnly(const std::string& path) {
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

bool OwnerMayWrite(const std::string& path) {
  return (fs::status(path).permissions() & fs::perms::owner_write) != fs::perms::none;
}

}  // namespace

TEST(FileAttributes, FileHasAttributeNeedsEveryBitOfTheMask) {
  TempDir dir;
  dir.writeFile("plain.txt", "x");
  dir.writeFile(".versteckt", "x");
  MakeReadOnly(dir / ".versteckt");
  EXPECT_FALSE(FileHasAttribute(dir / "fehlt.txt", faReadOnly));
  EXPECT_FALSE(FileHasAttribute(dir / "plain.txt", faReadOnly));
  EXPECT_TRUE(FileHasAttribute(dir / ".versteckt", faReadOnly));
  // No hidden flag is set anywhere in the fixture: the leading dot of the name is what makes the
  // file count as hidden.
  EXPECT_TRUE(FileHasAttribute(dir / ".versteckt", faReadOnly | faHidden));
  // The file has faArchive but not faReadOnly, so one matching bit of two gives false.
  EXPECT_FALSE(FileHasAttribute(dir / "plain.txt", faReadOnly | faArchive));
  EXPECT_TRUE(FileHasAttribute(dir / "plain.txt", faArchive));
}

TEST(FileAttributes, ClearFileAttributeWritesOnlyWhenABitIsSet) {
  TempDir dir;
  dir.writeFile("schreibgeschuetzt.txt", "x");
  dir.writeFile("plain.txt", "x");
  MakeReadOnly(dir / "schreibgeschuetzt.txt");

  EXPECT_FALSE(ClearFileAttribute(dir / "fehlt.txt", faReadOnly));
  // Nothing to clear counts as success, while the missing file above gives false.
  EXPECT_TRUE(ClearFileAttribute(dir / "plain.txt", faReadOnly));
  EXPECT_TRUE(OwnerMayWrite(dir / "plain.txt"));

  EXPECT_TRUE(ClearFileAttribute(dir / "schreibgeschuetzt.txt", faReadOnly));
  EXPECT_TRUE(OwnerMayWrite(dir / "schreibgeschuetzt.txt"));
  EXPECT_FALSE(FileHasAttribute(dir / "schreibgeschuetzt.txt", faReadOnly));
}

TEST(Launching, StartFileAndExploreFolderGoThroughTheLauncher) {
  RecordingLauncher launcher;
  // One result is queued for two starts: the first gets 31, the second is expected to get 42 with
  // the queue empty.
  launcher.results = {31};
  EXPECT_EQ(StartFile("notepad.exe", "/a b/c.log", "/tmp", 5), 31);
  EXPECT_EQ(StartFile("/a/c.log", "", "", 5), 42);
  ExploreFolder("/home/anna/Temp");
  const std::vector<RecordedStart> starts = {{"notepad.exe", "/a b/c.log", "/tmp", 5},
                                             {"/a/c.log", "", "", 5}};
  EXPECT_EQ(launcher.starts, starts);
  EXPECT_EQ(launcher.explored, std::vector<std::string>{"/home/anna/Temp"});
}
