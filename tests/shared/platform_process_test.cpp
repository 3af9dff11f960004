#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "shared/platform/fileservices.h"
#include "shared/platform/process.h"
#include "tests/support/filefixtures.h"
#include "tests/support/tempdir.h"

namespace {

TEST(ProgramFilePath, IsTheRunningTestProgram) {
  const std::string path = ProgramFilePath();
  ASSERT_TRUE(path.starts_with("/")) << path;
  EXPECT_TRUE(path.ends_with("/shared_tests")) << path;
  EXPECT_TRUE(FileExists(path));
}

// Points XDG_RUNTIME_DIR somewhere else while the object lives.
class RuntimeDirOverride {
 public:
  explicit RuntimeDirOverride(const char* value) {
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
    if (value)
      setenv("XDG_RUNTIME_DIR", value, 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
  }
  ~RuntimeDirOverride() {
    if (saved_)
      setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
  }

 private:
  std::optional<std::string> saved_;
};

TEST(SingleInstanceLock, SecondHolderIsToldAndLockEndsWithItsOwner) {
  TempDir dir;
  RuntimeDirOverride runtime(dir.path().c_str());
  {
    SingleInstanceLock first("arkivo");
    EXPECT_FALSE(first.alreadyExisted());
    EXPECT_EQ(StatOf(dir / "arkivo.lock").st_mode & 07777, 0600u);

    SingleInstanceLock second("arkivo");  // its own open file, as another process has
    EXPECT_TRUE(second.alreadyExisted());
    SingleInstanceLock other("fegro");
    EXPECT_FALSE(other.alreadyExisted());
  }
  SingleInstanceLock afterwards("arkivo");
  EXPECT_FALSE(afterwards.alreadyExisted());
}

TEST(SingleInstanceLock, WithoutRuntimeDirectoryUsesAUserFileInTmp) {
  const std::string name = "platform-test-" + std::to_string(getpid());
  const std::string path = "/tmp/" + name + "-" + std::to_string(getuid()) + ".lock";
  RuntimeDirOverride runtime(nullptr);
  {
    SingleInstanceLock first(name);
    EXPECT_FALSE(first.alreadyExisted());
    EXPECT_TRUE(FileExists(path));
    EXPECT_TRUE(SingleInstanceLock(name).alreadyExisted());
  }
  unlink(path.c_str());
}

TEST(SingleInstanceLock, NeverFollowsALinkPlantedAtTheLockFile) {
  TempDir dir;
  RuntimeDirOverride runtime(dir.path().c_str());
  ASSERT_EQ(symlink("victim", (dir / "arkivo.lock").c_str()), 0);
  SingleInstanceLock lock("arkivo");
  EXPECT_FALSE(lock.alreadyExisted());
  EXPECT_FALSE(dir.exists("victim"));
}

// A lock file of another user cannot keep the program from starting.
TEST(SingleInstanceLock, IgnoresALockFileOfAnotherUser) {
  if (!RunningAsRoot()) GTEST_SKIP() << "handing a file to another user needs root";
  TempDir dir;
  RuntimeDirOverride runtime(dir.path().c_str());
  const std::string path = dir / "arkivo.lock";
  const int planted = open(path.c_str(), O_RDWR | O_CREAT, 0666);
  ASSERT_GE(planted, 0);
  ASSERT_EQ(fchown(planted, 65534, 65534), 0);
  ASSERT_EQ(flock(planted, LOCK_EX), 0);

  SingleInstanceLock lock("arkivo");
  EXPECT_FALSE(lock.alreadyExisted());
  close(planted);
}

}  // namespace
