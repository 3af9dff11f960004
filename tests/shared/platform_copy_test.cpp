#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "shared/platform/errorcodes.h"
#include "shared/platform/fileservices.h"
#include "shared/platform/textfile.h"
#include "tests/support/filefixtures.h"
#include "tests/support/tempdir.h"

namespace {

// Content that differs at every offset, so a shifted or partial copy shows.
std::string PatternContent(size_t size) {
  std::string content(size, '\0');
  for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
  return content;
}

void ExpectSameMetadata(const struct stat& copy, const struct stat& original) {
  EXPECT_EQ(copy.st_mode & 07777, original.st_mode & 07777);
  EXPECT_EQ(copy.st_mtim.tv_sec, original.st_mtim.tv_sec);
  EXPECT_EQ(copy.st_mtim.tv_nsec, original.st_mtim.tv_nsec);
}

// Ends the process instead of letting a copy that opens a FIFO hang the suite.
class HangGuard {
 public:
  HangGuard() { alarm(20); }
  ~HangGuard() { alarm(0); }
};

TEST(CopyFileContents, CopiesContentPermissionBitsAndWriteTime) {
  TempDir dir;
  const struct {
    const char* name;
    size_t size;
    mode_t mode;
  } cases[] = {{"empty", 0, 0600},
               {"small", 5, 0640},
               {"readonly", 3000, 0444},
               {"large", (size_t{3} << 20) + 17, 0755}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string content = PatternContent(c.size);
    dir.writeFile(std::string("src/") + c.name, content);
    const std::string source = dir / (std::string("src/") + c.name);
    ASSERT_EQ(chmod(source.c_str(), c.mode), 0);
    SetTimes(source, LocalTime(2019, 2, 28, 7, 6, 5), 123456789);

    ASSERT_EQ(CopyFileContents(source, dir / c.name, true), 0);
    EXPECT_EQ(dir.readFile(c.name), content);
    ExpectSameMetadata(StatOf(dir / c.name), StatOf(source));
  }
  EXPECT_EQ(ListNames(dir.path()),
            (std::vector<std::string>{"empty", "large", "readonly", "small", "src"}));
}

TEST(CopyFileContents, SetIdAndStickyBitsAreNotCarriedOver) {
  TempDir dir;
  dir.writeFile("tool", "#!/bin/sh");
  ASSERT_EQ(chmod((dir / "tool").c_str(), 07755), 0);
  ASSERT_EQ(CopyFileContents(dir / "tool", dir / "copy", true), 0);
  EXPECT_EQ(StatOf(dir / "copy").st_mode & 07777, 0755u);
}

TEST(CopyFileContents, ReplacesAnExistingTargetWhole) {
  TempDir dir;
  dir.writeFile("source", "new");
  dir.writeFile("target", PatternContent(100000));
  ASSERT_EQ(chmod((dir / "target").c_str(), 0444), 0);

  ASSERT_EQ(CopyFileContents(dir / "source", dir / "target", true), 0);
  EXPECT_EQ(dir.readFile("target"), "new");
  EXPECT_EQ(ListNames(dir.path()), (std::vector<std::string>{"source", "target"}));
}

TEST(CopyFileContents, ReplacesALinkAtTheTargetNotWhatItPointsTo) {
  TempDir dir;
  dir.writeFile("source", "new");
  dir.writeFile("elsewhere", "untouched");
  ASSERT_EQ(symlink("elsewhere", (dir / "target").c_str()), 0);

  ASSERT_EQ(CopyFileContents(dir / "source", dir / "target", true), 0);
  EXPECT_TRUE(S_ISREG(StatOf(dir / "target").st_mode));
  EXPECT_EQ(dir.readFile("target"), "new");
  EXPECT_EQ(dir.readFile("elsewhere"), "untouched");
}

TEST(CopyFileContents, CopyOntoItselfKeepsTheContent) {
  TempDir dir;
  dir.writeFile("file", "precious");
  EXPECT_EQ(CopyFileContents(dir / "file", dir / "file", true), 0);
  EXPECT_EQ(dir.readFile("file"), "precious");
}

TEST(CopyFileContents, KeepsALongestPossibleName) {
  TempDir dir;
  const std::string name(255, 'n');
  dir.writeFile("source", "x");
  ASSERT_EQ(CopyFileContents(dir / "source", dir / name, true), 0);
  EXPECT_EQ(dir.readFile(name), "x");
  EXPECT_EQ(CopyFileContents(dir / "source", dir / (name + "n"), true), kErrorFilenameTooLong);
  EXPECT_EQ(ListNames(dir.path()), (std::vector<std::string>{name, "source"}));
}

TEST(CopyFileContents, FileWithoutReportedSizeIsCopiedByReading) {
  std::string expected;
  ASSERT_TRUE(ReadFileBytes("/proc/version", expected));
  ASSERT_FALSE(expected.empty());
  ASSERT_EQ(StatOf("/proc/version").st_size, 0) << "fixture needs a file that reports size 0";
  TempDir dir;
  ASSERT_EQ(CopyFileContents("/proc/version", dir / "version", true), 0);
  EXPECT_EQ(dir.readFile("version"), expected);
}

TEST(CopyFileContents, WithoutOverwriteAnExistingTargetGives80) {
  TempDir dir;
  dir.writeFile("source", "new");
  dir.writeFile("target", "old");
  ASSERT_EQ(symlink("missing", (dir / "dangling").c_str()), 0);

  EXPECT_EQ(CopyFileContents(dir / "source", dir / "target", false), kErrorFileExists);
  EXPECT_EQ(CopyFileContents(dir / "source", dir / "dangling", false), kErrorFileExists);
  EXPECT_EQ(dir.readFile("target"), "old");
  EXPECT_EQ(CopyFileContents(dir / "source", dir / "fresh", false), 0);
  EXPECT_EQ(dir.readFile("fresh"), "new");
  EXPECT_EQ(ListNames(dir.path()),
            (std::vector<std::string>{"dangling", "fresh", "source", "target"}));
}

TEST(CopyFileContents, ReportsMissingSourceAndMissingTargetDirectory) {
  TempDir dir;
  dir.writeFile("source", "x");
  dir.writeFile("plain", "x");
  struct Case {
    const char* source;
    const char* target;
    int code;
  };
  for (const Case& c :
       {Case{"missing", "t", kErrorFileNotFound}, Case{"nodir/missing", "t", kErrorPathNotFound},
        Case{"source", "nodir/t", kErrorPathNotFound},
        Case{"source", "plain/t", kErrorPathNotFound}}) {
    EXPECT_EQ(CopyFileContents(dir / c.source, dir / c.target, true), c.code)
        << c.source << " -> " << c.target;
  }
  EXPECT_EQ(ListNames(dir.path()), (std::vector<std::string>{"plain", "source"}));
}

TEST(CopyFileContents, ExistingDirectoryAtTheTargetIsRefused) {
  TempDir dir;
  dir.writeFile("source", "x");
  dir.writeFile("target/inside", "kept");
  EXPECT_EQ(CopyFileContents(dir / "source", dir / "target", true), kErrorAccessDenied);
  EXPECT_EQ(dir.readFile("target/inside"), "kept");
  EXPECT_EQ(ListNames(dir.path()), (std::vector<std::string>{"source", "target"}));
  EXPECT_EQ(CopyFileContents(dir / "target", dir / "copy", true), kErrorAccessDenied);
}

TEST(CopyFileContents, LinkIsCopiedAsLink) {
  TempDir dir;
  dir.writeFile("big", PatternContent(10000));
  ASSERT_EQ(symlink("big", (dir / "link").c_str()), 0);
  ASSERT_EQ(symlink("../nowhere/x", (dir / "dangling").c_str()), 0);
  SetTimes(dir / "link", LocalTime(2010, 1, 2, 3, 4, 5), 500);
  dir.makeDir("out");

  for (const char* name : {"link", "dangling"}) {
    SCOPED_TRACE(name);
    const std::string copy = dir / (std::string("out/") + name);
    ASSERT_EQ(CopyFileContents(dir / name, copy, true), 0);
    ASSERT_TRUE(S_ISLNK(StatOf(copy).st_mode));
    char content[64] = {};
    ASSERT_GT(readlink(copy.c_str(), content, sizeof content - 1), 0);
    char original[64] = {};
    ASSERT_GT(readlink((dir / name).c_str(), original, sizeof original - 1), 0);
    EXPECT_STREQ(content, original);
  }
  ExpectSameMetadata(StatOf(dir / "out/link"), StatOf(dir / "link"));
}

TEST(CopyFileContents, FifoAndSocketAreRecreatedWithoutOpeningThem) {
  TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(chmod(fifo.c_str(), 0640), 0);
  SetTimes(fifo, LocalTime(2015, 5, 5, 5, 5, 4), 0);

  const std::string socketPath = dir / "socket";
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(sock);

  HangGuard guard;
  ASSERT_EQ(CopyFileContents(fifo, dir / "fifo.copy", true), 0);
  ASSERT_EQ(CopyFileContents(socketPath, dir / "socket.copy", true), 0);
  EXPECT_TRUE(S_ISFIFO(StatOf(dir / "fifo.copy").st_mode));
  ExpectSameMetadata(StatOf(dir / "fifo.copy"), StatOf(fifo));
  EXPECT_TRUE(S_ISSOCK(StatOf(dir / "socket.copy").st_mode));
}

TEST(CopyFileContents, DeviceIsRecreatedOrRefusedCleanly) {
  TempDir dir;
  const int code = CopyFileContents("/dev/null", dir / "null", true);
  if (code == 0) {
    const struct stat copy = StatOf(dir / "null");
    EXPECT_TRUE(S_ISCHR(copy.st_mode));
    EXPECT_EQ(copy.st_rdev, StatOf("/dev/null").st_rdev);
  } else {
    EXPECT_EQ(code, kErrorAccessDenied) << "creating a device needs the privilege";
    EXPECT_TRUE(ListNames(dir.path()).empty());
  }
}

// A real failure in the middle of the content: the file size limit of the process.
TEST(CopyFileContents, FailedCopyLeavesTheOldTargetAndNoTemporaryFile) {
  TempDir dir;
  dir.writeFile("source", PatternContent(1 << 20));
  dir.writeFile("target", "old good copy");

  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit limited = saved;
  limited.rlim_cur = 64 * 1024;
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const int code = CopyFileContents(dir / "source", dir / "target", true);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(code, 223);  // file too large
  EXPECT_EQ(dir.readFile("target"), "old good copy");
  EXPECT_EQ(ListNames(dir.path()), (std::vector<std::string>{"source", "target"}));
}

TEST(CopyFileContents, FullDiskGives112AndKeepsTheOldTarget) {
  TempDir dir;
  TmpfsMount small(dir / "small", "64k");
  if (!small.mounted()) GTEST_SKIP() << small.failure();
  dir.writeFile("source", PatternContent(256 * 1024));
  dir.writeFile("small/target", "old good copy");

  EXPECT_EQ(CopyFileContents(dir / "source", dir / "small/target", true), kErrorDiskFull);
  EXPECT_EQ(dir.readFile("small/target"), "old good copy");
  EXPECT_EQ(ListNames(dir / "small"), (std::vector<std::string>{"target"}));
}

TEST(CopyFileContents, CopiesAcrossFileSystems) {
  TempDir dir;
  TmpfsMount other(dir / "other", "16m");
  if (!other.mounted()) GTEST_SKIP() << other.failure();
  const std::string content = PatternContent((size_t{5} << 20) / 2);
  dir.writeFile("other/source", content);
  SetTimes(dir / "other/source", LocalTime(2022, 12, 24, 18, 0, 0), 42);

  ASSERT_EQ(CopyFileContents(dir / "other/source", dir / "copy", true), 0);
  EXPECT_EQ(dir.readFile("copy"), content);
  ExpectSameMetadata(StatOf(dir / "copy"), StatOf(dir / "other/source"));
  ASSERT_EQ(CopyFileContents(dir / "copy", dir / "other/back", true), 0);
  EXPECT_EQ(dir.readFile("other/back"), content);
}

}  // namespace
