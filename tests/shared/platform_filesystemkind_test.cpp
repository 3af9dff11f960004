// What a file system keeps of its entries from one mount to the next, and where a
// mounted file system begins.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "shared/platform/filesystemkind.h"
#include "tests/support/filefixtures.h"
#include "tests/support/tempdir.h"

using namespace platform;

namespace fs = std::filesystem;

namespace {

struct KindCase {
  const char* name;
  int64_t type;  // statfs's f_type
  bool keeps;
};

// FAT and exFAT number their entries anew at every mount; a file system in user space
// numbers them as it likes. The others keep inode numbers and change times.
TEST(FileSystemKind, OnlyFatExfatAndUserSpaceLoseTheirEntriesIdentity) {
  const KindCase cases[] = {
      {"vfat", 0x4d44, false},     {"exfat", 0x2011BAB0, false}, {"fuse", 0x65735546, false},
      {"ext4", 0xEF53, true},      {"btrfs", 0x9123683E, true},  {"xfs", 0x58465342, true},
      {"tmpfs", 0x01021994, true}, {"nfs", 0x6969, true},
  };
  for (const KindCase& c : cases) EXPECT_EQ(KeepsIdentityAcrossMounts(c.type), c.keeps) << c.name;
}

class OpenDirectory {
 public:
  explicit OpenDirectory(const std::string& path)
      : fd_(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~OpenDirectory() {
    if (fd_ >= 0) close(fd_);
  }
  OpenDirectory(const OpenDirectory&) = delete;
  OpenDirectory& operator=(const OpenDirectory&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

TEST(FileSystemKind, TellsTheFileSystemOfAnOpenDirectory) {
  TempDir dir;
  OpenDirectory open(dir.path());
  ASSERT_GE(open.fd(), 0);
  struct statfs fs;
  ASSERT_EQ(fstatfs(open.fd(), &fs), 0);
  bool keeps = !KeepsIdentityAcrossMounts(static_cast<int64_t>(fs.f_type));
  EXPECT_EQ(KeepsIdentityAcrossMountsAt(open.fd(), keeps), 0);
  EXPECT_EQ(keeps, KeepsIdentityAcrossMounts(static_cast<int64_t>(fs.f_type)));
  EXPECT_NE(KeepsIdentityAcrossMountsAt(-1, keeps), 0);
}

// "/" is its own parent; a directory below a mount is no top until something is
// mounted on it.
TEST(FileSystemKind, MountTopsAreTheRootAndMountedDirectories) {
  TempDir dir;
  fs::create_directory(dir / "stick");
  {
    OpenDirectory root("/");
    OpenDirectory below(dir / "stick");
    EXPECT_TRUE(IsMountTop(root.fd()));
    EXPECT_FALSE(IsMountTop(below.fd()));
  }
  if (!RunningAsRoot()) GTEST_SKIP() << "mounting a tmpfs needs root";
  TmpfsMount stick(dir / "stick", "1m");
  if (!stick.mounted()) GTEST_SKIP() << stick.failure();
  OpenDirectory mounted(dir / "stick");
  EXPECT_TRUE(IsMountTop(mounted.fd()));
  fs::create_directory(dir / "stick/innen");
  OpenDirectory inside(dir / "stick/innen");
  EXPECT_FALSE(IsMountTop(inside.fd()));
}

}  // namespace
