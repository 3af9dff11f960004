/*
 * Checks that the running program finds the path of its own executable and that a directory has
 * one lock holder at a time. The lock tests read two flags together: held() tells that the claim
 * succeeded, alreadyExisted() that another holder was in the way. Both false means that the
 * directory could not be opened.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "shared/platform/fileservices.h"
#include "shared/platform/process.h"
#include "tests/support/filefixtures.h"
#include "tests/support/tempdir.h"

using namespace platform;

namespace {

TEST(ProgramFilePath, IsTheRunningTestProgram) {
  const std::string path = ProgramFilePath();
  ASSERT_TRUE(path.starts_with("/")) << path;
  EXPECT_TRUE(path.ends_with("/shared_tests")) << path;
  EXPECT_TRUE(FileExists(path));
}

TEST(SingleInstanceLock, OneHolderPerDirectoryWhateverThePathAndLockEndsWithItsOwner) {
  TempDir dir;
  dir.makeDir("daten");
  dir.makeDir("andere");
  ASSERT_EQ(symlink("daten", (dir / "verweis").c_str()), 0);
  {
    // Held until the inner block closes; the claim after the block succeeds only because this
    // object is gone by then.
    SingleInstanceLock first(dir / "daten");
    EXPECT_TRUE(first.held());
    EXPECT_FALSE(first.alreadyExisted());
    // Each its own open file, as another process has.
    for (const std::string& same : {dir / "daten", dir / "verweis", dir / "daten/."}) {
      // Three spellings of one directory, a link among them, must all meet the lock that first
      // holds.
      SingleInstanceLock second(same);
      EXPECT_FALSE(second.held()) << same;
      EXPECT_TRUE(second.alreadyExisted()) << same;
    }
    SingleInstanceLock other(dir / "andere");
    EXPECT_TRUE(other.held());
  }
  SingleInstanceLock afterwards(dir / "daten");
  EXPECT_TRUE(afterwards.held());
  // Nothing besides the directories: the lock needs no file.
  EXPECT_EQ(ListNames(dir.path()), (std::vector<std::string>{"andere", "daten", "verweis"}));
  EXPECT_TRUE(ListNames(dir / "daten").empty());
}

TEST(SingleInstanceLock, ADirectoryThatCannotBeOpenedIsNoLockAndNoOtherCopy) {
  TempDir dir;
  dir.writeFile("datei", "x");
  for (const std::string& path : {dir / "fehlt", dir / "datei"}) {
    SingleInstanceLock lock(path);
    EXPECT_FALSE(lock.held()) << path;
    EXPECT_FALSE(lock.alreadyExisted()) << path;
  }
}

}  // namespace
