#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "shared/platform/errorcodes.h"
#include "shared/platform/filecopy.h"
#include "shared/platform/fileservices.h"
#include "shared/platform/targetdirectory.h"
#include "shared/platform/textfile.h"
#include "tests/support/childprocess.h"
#include "tests/support/filefixtures.h"
#include "tests/support/tempdir.h"

using namespace platform;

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

TEST(CopyFileBelowRoot, CopiesContentPermissionBitsAndWriteTime) {
  TempDir dir;
  const struct {
    const char* name;
    size_t size;
    mode_t mode;
  } cases[] = {{"empty", 0, 0600},
               {"small", 5, 0640},
               {"readonly", 3000, 0444},
               {"large", (size_t{3} << 20) + 17, 0755},
               {"shared", 7, 0666}};  // bits that the usual umask would take away
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string content = PatternContent(c.size);
    dir.writeFile(std::string("src/") + c.name, content);
    const std::string source = dir / (std::string("src/") + c.name);
    ASSERT_EQ(chmod(source.c_str(), c.mode), 0);
    SetTimes(source, LocalTime(2019, 2, 28, 7, 6, 5), 123456789);

    ASSERT_EQ(CopyFileBelowRoot(source, -1, dir.path(), c.name, true, false).code, 0);
    EXPECT_EQ(dir.readFile(c.name), content);
    ExpectSameMetadata(StatOf(dir / c.name), StatOf(source));
  }
  EXPECT_EQ(ListNames(dir.path()),
            (std::vector<std::string>{"empty", "large", "readonly", "shared", "small", "src"}));
}

TEST(CopyFileBelowRoot, SetIdAndStickyBitsAreNotCarriedOver) {
  TempDir dir;
  dir.writeFile("tool", "#!/bin/sh");
  ASSERT_EQ(chmod((dir / "tool").c_str(), 07755), 0);
  ASSERT_EQ(CopyFileBelowRoot(dir / "tool", -1, dir.path(), "copy", true, false).code, 0);
  EXPECT_EQ(StatOf(dir / "copy").st_mode & 07777, 0755u);
}

TEST(CopyFileBelowRoot, ReplacesAnExistingTargetWhole) {
  TempDir dir;
  dir.writeFile("source", "new");
  dir.writeFile("target", PatternContent(100000));
  ASSERT_EQ(chmod((dir / "target").c_str(), 0444), 0);

  ASSERT_EQ(CopyFileBelowRoot(dir / "source", -1, dir.path(), "target", true, false).code, 0);
  EXPECT_EQ(dir.readFile("target"), "new");
  EXPECT_EQ(ListNames(dir.path()), (std::vector<std::string>{"source", "target"}));
}

TEST(CopyFileBelowRoot, ReplacesALinkAtTheTargetNotWhatItPointsTo) {
  TempDir dir;
  dir.writeFile("source", "new");
  dir.writeFile("elsewhere", "untouched");
  ASSERT_EQ(symlink("elsewhere", (dir / "target").c_str()), 0);

  ASSERT_EQ(CopyFileBelowRoot(dir / "source", -1, dir.path(), "target", true, false).code, 0);
  EXPECT_TRUE(S_ISREG(StatOf(dir / "target").st_mode));
  EXPECT_EQ(dir.readFile("target"), "new");
  EXPECT_EQ(dir.readFile("elsewhere"), "untouched");
}

TEST(CopyFileBelowRoot, CopyOntoItselfKeepsTheContent) {
  TempDir dir;
  dir.writeFile("file", "precious");
  EXPECT_EQ(CopyFileBelowRoot(dir / "file", -1, dir.path(), "file", true, false).code, 0);
  EXPECT_EQ(dir.readFile("file"), "precious");
}

TEST(CopyFileBelowRoot, KeepsALongestPossibleName) {
  TempDir dir;
  const std::string name(255, 'n');
  dir.writeFile("source", "x");
  ASSERT_EQ(CopyFileBelowRoot(dir / "source", -1, dir.path(), name, true, false).code, 0);
  EXPECT_EQ(dir.readFile(name), "x");
  EXPECT_EQ(CopyFileBelowRoot(dir / "source", -1, dir.path(), (name + "n"), true, false).code,
            kErrorFilenameTooLong);
  EXPECT_EQ(ListNames(dir.path()), (std::vector<std::string>{name, "source"}));
}

TEST(CopyFileBelowRoot, FileWithoutReportedSizeIsCopiedByReading) {
  std::string expected;
  ASSERT_TRUE(ReadFileBytes("/proc/version", expected));
  ASSERT_FALSE(expected.empty());
  ASSERT_EQ(StatOf("/proc/version").st_size, 0) << "fixture needs a file that reports size 0";
  TempDir dir;
  ASSERT_EQ(CopyFileBelowRoot("/proc/version", -1, dir.path(), "version", true, false).code, 0);
  EXPECT_EQ(dir.readFile("version"), expected);
}

TEST(CopyFileBelowRoot, WithoutOverwriteAnExistingTargetGives80) {
  TempDir dir;
  dir.writeFile("source", "new");
  dir.writeFile("target", "old");
  ASSERT_EQ(symlink("missing", (dir / "dangling").c_str()), 0);

  EXPECT_EQ(CopyFileBelowRoot(dir / "source", -1, dir.path(), "target", false, false).code,
            kErrorFileExists);
  EXPECT_EQ(CopyFileBelowRoot(dir / "source", -1, dir.path(), "dangling", false, false).code,
            kErrorFileExists);
  EXPECT_EQ(dir.readFile("target"), "old");
  EXPECT_EQ(CopyFileBelowRoot(dir / "source", -1, dir.path(), "fresh", false, false).code, 0);
  EXPECT_EQ(dir.readFile("fresh"), "new");
  EXPECT_EQ(ListNames(dir.path()),
            (std::vector<std::string>{"dangling", "fresh", "source", "target"}));
}

TEST(CopyFileBelowRoot, ReportsMissingSourceAndAnythingButADirectoryOnTheWay) {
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
        Case{"source", "plain/t", kErrorDirectory}, Case{"source", "../t", kErrorAccessDenied},
        Case{"source", "a/../../t", kErrorAccessDenied}}) {
    EXPECT_EQ(CopyFileBelowRoot(dir / c.source, -1, dir.path(), c.target, true, false).code, c.code)
        << c.source << " -> " << c.target;
  }
  EXPECT_EQ(ListNames(dir.path()), (std::vector<std::string>{"plain", "source"}));
  EXPECT_EQ(dir.readFile("plain"), "x");
}

TEST(CopyFileBelowRoot, MakesTheRootAndEveryMissingLevel) {
  TempDir dir;
  dir.writeFile("source", "x");
  ASSERT_EQ(
      CopyFileBelowRoot(dir / "source", -1, dir / "neu/wurzel", "a/./b//c/kopie", true, false).code,
      0);
  EXPECT_EQ(dir.readFile("neu/wurzel/a/b/c/kopie"), "x");
  // A file where the root should be: the root cannot be made.
  EXPECT_EQ(CopyFileBelowRoot(dir / "source", -1, dir / "source/wurzel", "kopie", true, false).code,
            kErrorDirectory);
}

TEST(CopyFileBelowRoot, ExistingDirectoryAtTheTargetIsRefused) {
  TempDir dir;
  dir.writeFile("source", "x");
  dir.writeFile("target/inside", "kept");
  EXPECT_EQ(CopyFileBelowRoot(dir / "source", -1, dir.path(), "target", true, false).code,
            kErrorAccessDenied);
  EXPECT_EQ(dir.readFile("target/inside"), "kept");
  EXPECT_EQ(ListNames(dir.path()), (std::vector<std::string>{"source", "target"}));
  EXPECT_EQ(CopyFileBelowRoot(dir / "target", -1, dir.path(), "copy", true, false).code,
            kErrorAccessDenied);
}

TEST(CopyFileBelowRoot, LinkIsCopiedAsLink) {
  TempDir dir;
  dir.writeFile("big", PatternContent(10000));
  ASSERT_EQ(symlink("big", (dir / "link").c_str()), 0);
  ASSERT_EQ(symlink("../nowhere/x", (dir / "dangling").c_str()), 0);
  SetTimes(dir / "link", LocalTime(2010, 1, 2, 3, 4, 5), 500);
  dir.makeDir("out");

  for (const char* name : {"link", "dangling"}) {
    SCOPED_TRACE(name);
    const std::string copy = dir / (std::string("out/") + name);
    ASSERT_EQ(
        CopyFileBelowRoot(dir / name, -1, dir.path(), std::string("out/") + name, true, false).code,
        0);
    ASSERT_TRUE(S_ISLNK(StatOf(copy).st_mode));
    char content[64] = {};
    ASSERT_GT(readlink(copy.c_str(), content, sizeof content - 1), 0);
    char original[64] = {};
    ASSERT_GT(readlink((dir / name).c_str(), original, sizeof original - 1), 0);
    EXPECT_STREQ(content, original);
  }
  ExpectSameMetadata(StatOf(dir / "out/link"), StatOf(dir / "link"));
}

// FIFOs, sockets and devices are never opened (a FIFO would hang the copy) and never
// made in a target.
TEST(CopyFileBelowRoot, FifoSocketAndDeviceAreRefusedWithoutOpeningThem) {
  TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  const std::string socketPath = dir / "socket";
  ASSERT_NO_FATAL_FAILURE(MakeSocket(socketPath));

  HangGuard guard;
  for (const std::string& special : {fifo, socketPath, std::string("/dev/null")})
    EXPECT_EQ(CopyFileBelowRoot(special, -1, dir / "out", "copy", true, false).code,
              kErrorAccessDenied)
        << special;
  EXPECT_EQ(ListNames(dir.path()), (std::vector<std::string>{"fifo", "socket"}));
}

// A real failure in the middle of the content: the file size limit of the process.
// A copy replacing a target and one under a new name (made differently) alike.
TEST(CopyFileBelowRoot, FailedCopyLeavesTheOldTargetAndNoTemporaryFile) {
  TempDir dir;
  dir.writeFile("source", PatternContent(1 << 20));
  dir.writeFile("target", "old good copy");

  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit limited = saved;
  limited.rlim_cur = 64 * 1024;
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const int code = CopyFileBelowRoot(dir / "source", -1, dir.path(), "target", true, false).code;
  const int fresh = CopyFileBelowRoot(dir / "source", -1, dir.path(), "fresh", true, false).code;
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(code, 223);  // file too large
  EXPECT_EQ(fresh, 223);
  EXPECT_EQ(dir.readFile("target"), "old good copy");
  EXPECT_EQ(ListNames(dir.path()), (std::vector<std::string>{"source", "target"}));
}

TEST(CopyFileBelowRoot, FullDiskGives112AndKeepsTheOldTarget) {
  TempDir dir;
  TmpfsMount small(dir / "small", "64k");
  if (!small.mounted()) GTEST_SKIP() << small.failure();
  dir.writeFile("source", PatternContent(256 * 1024));
  dir.writeFile("small/target", "old good copy");

  EXPECT_EQ(CopyFileBelowRoot(dir / "source", -1, dir.path(), "small/target", true, false).code,
            kErrorDiskFull);
  EXPECT_EQ(dir.readFile("small/target"), "old good copy");
  EXPECT_EQ(ListNames(dir / "small"), (std::vector<std::string>{"target"}));
}

TEST(CopyFileBelowRoot, CopiesAcrossFileSystems) {
  TempDir dir;
  TmpfsMount other(dir / "other", "16m");
  if (!other.mounted()) GTEST_SKIP() << other.failure();
  const std::string content = PatternContent((size_t{5} << 20) / 2);
  dir.writeFile("other/source", content);
  SetTimes(dir / "other/source", LocalTime(2022, 12, 24, 18, 0, 0), 42);

  ASSERT_EQ(CopyFileBelowRoot(dir / "other/source", -1, dir.path(), "copy", true, false).code, 0);
  EXPECT_EQ(dir.readFile("copy"), content);
  ExpectSameMetadata(StatOf(dir / "copy"), StatOf(dir / "other/source"));
  ASSERT_EQ(CopyFileBelowRoot(dir / "copy", -1, dir.path(), "other/back", true, false).code, 0);
  EXPECT_EQ(dir.readFile("other/back"), content);
}

// A link where a level below the root is expected is never written through, wherever
// it stands and wherever it points; the root itself may be reached through links.
TEST(CopyFileBelowRoot, NothingIsWrittenThroughALinkBelowTheRoot) {
  TempDir dir;
  dir.writeFile("source", "new");
  dir.writeFile("outside/current/datei", "outside, must stay");
  dir.makeDir("root/daten/tief");
  ASSERT_EQ(symlink((dir / "outside/current").c_str(), (dir / "root/current").c_str()), 0);
  ASSERT_EQ(symlink("../../outside", (dir / "root/daten/hoch").c_str()), 0);
  ASSERT_EQ(symlink("tief", (dir / "root/daten/nah").c_str()), 0);  // even inside the root
  const std::vector<std::string> outside = TreeListing(dir / "outside");

  for (const char* relative : {"current/datei", "current/neu", "daten/hoch/current/datei",
                               "daten/hoch/x/neu", "daten/nah/datei"}) {
    EXPECT_EQ(CopyFileBelowRoot(dir / "source", -1, dir / "root", relative, true, false).code,
              kErrorAccessDenied)
        << relative;
  }
  EXPECT_EQ(TreeListing(dir / "outside"), outside);
  EXPECT_TRUE(ListNames(dir / "root/daten/tief").empty());

  ASSERT_EQ(symlink("root", (dir / "link-to-root").c_str()), 0);
  ASSERT_EQ(symlink(".", (dir / "on-the-way").c_str()), 0);
  EXPECT_EQ(CopyFileBelowRoot(dir / "source", -1, dir / "on-the-way/link-to-root",
                              "daten/tief/kopie", true, false)
                .code,
            0);
  EXPECT_EQ(dir.readFile("root/daten/tief/kopie"), "new");
}

// Reached from its open directory, a source is never found through a link: not when
// its folder was swapped for a link to elsewhere, nor when the file itself was.
TEST(CopyFileBelowRoot, ASourceReachedFromItsDirectoryFollowsNoLinkOnTheWay) {
  TempDir dir;
  dir.writeFile("src/sub/datei", "own");
  dir.writeFile("src/sub/wird-link", "own too");
  dir.writeFile("elsewhere/datei", "outside");
  dir.writeFile("elsewhere/geheim", "outside");
  FileFinder sub(dir / "src/sub", "*.*", faAnyFile);
  ASSERT_TRUE(sub.opened());
  ASSERT_EQ(rename((dir / "src/sub").c_str(), (dir / "src/alt").c_str()), 0);
  ASSERT_EQ(symlink("../elsewhere", (dir / "src/sub").c_str()), 0);
  ASSERT_EQ(unlink((dir / "src/alt/wird-link").c_str()), 0);
  ASSERT_EQ(symlink("../../elsewhere/geheim", (dir / "src/alt/wird-link").c_str()), 0);

  EXPECT_EQ(
      CopyFileBelowRoot(dir / "src/sub/datei", sub.fd(), dir / "ziel", "datei", true, false).code,
      0);
  EXPECT_EQ(dir.readFile("ziel/datei"), "own");
  EXPECT_EQ(
      CopyFileBelowRoot(dir / "src/sub/wird-link", sub.fd(), dir / "ziel", "wird-link", true, false)
          .code,
      0);
  EXPECT_EQ(std::filesystem::read_symlink(dir / "ziel/wird-link"), "../../elsewhere/geheim");
  EXPECT_EQ(
      CopyFileBelowRoot(dir / "src/sub/fehlt", sub.fd(), dir / "ziel", "fehlt", true, false).code,
      kErrorFileNotFound);
}

// Where a level below the root must go, a link is never written through (5); a file,
// a FIFO or a socket means that the level cannot be made (267), which ends a run.
TEST(CopyFileBelowRoot, AnythingButALinkWhereALevelMustGoGives267) {
  TempDir dir;
  dir.writeFile("source", "new");
  dir.writeFile("root/datei", "a file");
  dir.makeDir("root/tief");
  ASSERT_EQ(mkfifo((dir / "root/tief/rohr").c_str(), 0600), 0);
  ASSERT_NO_FATAL_FAILURE(MakeSocket(dir / "root/steckdose"));
  ASSERT_EQ(symlink("tief", (dir / "root/verweis").c_str()), 0);
  struct Case {
    const char* relative;
    int code;
  };
  HangGuard guard;
  for (const Case& c :
       {Case{"datei/kopie", kErrorDirectory}, Case{"datei/a/b/kopie", kErrorDirectory},
        Case{"tief/rohr/kopie", kErrorDirectory}, Case{"steckdose/kopie", kErrorDirectory},
        Case{"verweis/kopie", kErrorAccessDenied}}) {
    EXPECT_EQ(CopyFileBelowRoot(dir / "source", -1, dir / "root", c.relative, true, false).code,
              c.code)
        << c.relative;
  }
  EXPECT_EQ(ListNames(dir / "root"),
            (std::vector<std::string>{"datei", "steckdose", "tief", "verweis"}));
  EXPECT_EQ(ListNames(dir / "root/tief"), std::vector<std::string>{"rohr"});
  EXPECT_EQ(dir.readFile("root/datei"), "a file");
}

// A copy that replaces a file is an unnamed file until it is complete: a process
// killed while it copies leaves nothing behind under any name. Seen from the copy's
// own steps, the directory holds the old file alone.
TEST(CopyFileBelowRoot, AReplacingCopyHasNoNameWhileItIsWritten) {
  TempDir dir;
  dir.writeFile("source", PatternContent(3 << 20));
  dir.writeFile("target/copy", "previous good copy");
  std::vector<std::vector<std::string>> seen;
  SetCopyStepHookForTesting([&] { seen.push_back(ListNames(dir / "target")); });
  const int code = CopyFileBelowRoot(dir / "source", -1, dir / "target", "copy", true, false).code;
  SetCopyStepHookForTesting({});

  ASSERT_EQ(code, 0);
  ASSERT_FALSE(seen.empty());
  for (const std::vector<std::string>& names : seen)
    EXPECT_EQ(names, std::vector<std::string>{"copy"});
  EXPECT_EQ(dir.readFile("target/copy"), PatternContent(3 << 20));
  EXPECT_EQ(ListNames(dir / "target"), std::vector<std::string>{"copy"});
}

// A kept target directory that is removed between two copies is made afresh.
TEST(CopyFileBelowRoot, DirectoryRemovedWithinASessionIsMadeAgain) {
  TempDir dir;
  dir.writeFile("source", "x");
  const CopySession session;
  ASSERT_EQ(CopyFileBelowRoot(dir / "source", -1, dir / "root", "a/eins", true, false).code, 0);
  std::filesystem::remove_all(dir / "root/a");
  ASSERT_EQ(CopyFileBelowRoot(dir / "source", -1, dir / "root", "a/zwei", true, false).code, 0);
  EXPECT_EQ(ListNames(dir / "root/a"), std::vector<std::string>{"zwei"});
}

// A source that changes while it is copied (the copy step's hook changes it after its
// first piece) gives 32: the previous copy stays and nothing else is left.
TEST(CopyFileBelowRoot, SourceChangedDuringItsCopyGives32AndKeepsTheOldCopy) {
  const std::string content = PatternContent(3 << 20);
  struct Case {
    const char* change;
    std::function<void(const std::string&)> apply;
  };
  const std::vector<Case> cases = {
      {"grows", [](const std::string& path) { std::ofstream(path, std::ios::app) << "appended"; }},
      {"is truncated", [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 100), 0); }},
      {"gets a new time",
       [](const std::string& path) { SetTimes(path, LocalTime(2030, 1, 1, 0, 0, 0), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    TempDir dir;
    dir.writeFile("source", content);
    SetTimes(dir / "source", LocalTime(2020, 1, 1, 0, 0, 0), 0);
    dir.writeFile("target/copy", "previous good copy");
    int steps = 0;
    SetCopyStepHookForTesting([&] {
      if (steps++ == 0) c.apply(dir / "source");
    });
    EXPECT_EQ(CopyFileBelowRoot(dir / "source", -1, dir / "target", "copy", true, false).code,
              kErrorSharingViolation);
    SetCopyStepHookForTesting({});
    EXPECT_GE(steps, 1);
    EXPECT_EQ(dir.readFile("target/copy"), "previous good copy");
    EXPECT_EQ(ListNames(dir / "target"), std::vector<std::string>{"copy"});
  }
}

// A sparse file keeps its holes: the copy allocates no more than the source.
TEST(CopyFileBelowRoot, SparseFileStaysSparse) {
  TempDir dir;
  const std::string source = dir / "sparse";
  {
    std::ofstream out(source, std::ios::binary);
    out.seekp(16 << 20);
    out << "data in the middle";
  }
  ASSERT_EQ(truncate(source.c_str(), 32 << 20), 0);
  const struct stat original = StatOf(source);
  if (original.st_blocks * 512 >= original.st_size)
    GTEST_SKIP() << "the file system of " << dir.path() << " keeps no holes";

  ASSERT_EQ(CopyFileBelowRoot(source, -1, dir / "out", "copy", true, false).code, 0);
  const struct stat copy = StatOf(dir / "out/copy");
  EXPECT_EQ(copy.st_size, original.st_size);
  EXPECT_LE(copy.st_blocks, original.st_blocks);
  EXPECT_EQ(dir.readFile("out/copy"), dir.readFile("sparse"));
}

// ------------------------------------------------------ extended attributes and ACLs

// A POSIX ACL as the kernel stores it: version 2, then (tag, permissions, id) entries
// sorted by tag and id.
std::string AclValue(std::initializer_list<std::tuple<uint16_t, uint16_t, uint32_t>> entries) {
  std::string value = {2, 0, 0, 0};
  for (const auto& [tag, permissions, id] : entries) {
    for (uint16_t part : {tag, permissions}) value.append({char(part & 0xFF), char(part >> 8)});
    for (int shift = 0; shift < 32; shift += 8) value.push_back(char((id >> shift) & 0xFF));
  }
  return value;
}

constexpr uint16_t kUserObj = 1, kUser = 2, kGroupObj = 4, kMask = 0x10, kOther = 0x20;
constexpr uint32_t kNoId = 0xFFFFFFFF;
// user::rw-, user:65534:r--, group::---, mask::r--, other::---: the group may not read,
// although the mode's group bits (the mask) say r--.
const std::string kAcl = AclValue({{kUserObj, 6, kNoId},
                                   {kUser, 4, 65534},
                                   {kGroupObj, 0, kNoId},
                                   {kMask, 4, kNoId},
                                   {kOther, 0, kNoId}});

std::string Attribute(const std::string& path, const char* name) {
  std::string value(4096, '\0');
  const ssize_t size = lgetxattr(path.c_str(), name, value.data(), value.size());
  return size < 0 ? "<none>" : value.substr(0, static_cast<size_t>(size));
}

// Sets an attribute; false (the reason in `why`) when the file system has none of that kind.
bool SetAttribute(const std::string& path, const char* name, const std::string& value,
                  std::string& why) {
  if (setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0) return true;
  why = std::string(name) + " on " + path + ": " + std::strerror(errno);
  return false;
}

TEST(CopyFileBelowRoot, KeepsUserAttributesAndAclsOfFilesAndMadeDirectories) {
  TempDir dir;
  dir.writeFile("src/Daten/brief.txt", "geheim");
  const std::string file = dir / "src/Daten/brief.txt";
  std::string why;
  if (!SetAttribute(file, "user.herkunft", "scanner", why) ||
      !SetAttribute(file, "system.posix_acl_access", kAcl, why) ||
      !SetAttribute(dir / "src/Daten", "system.posix_acl_default", kAcl, why) ||
      !SetAttribute(dir / "src/Daten", "user.ordner", "ja", why))
    GTEST_SKIP() << "the file system of the test directory has no such attributes: " << why;
  // A namespace of the system the file lies on (root may set it) is not carried over.
  const bool trusted = setxattr(file.c_str(), "trusted.intern", "x", 1, 0) == 0;

  ASSERT_EQ(CopyFileBelowRoot(file, -1, dir / "ziel", "Daten/brief.txt", true, false).code, 0);
  const std::string copy = dir / "ziel/Daten/brief.txt";
  EXPECT_EQ(Attribute(copy, "user.herkunft"), "scanner");
  EXPECT_EQ(Attribute(copy, "system.posix_acl_access"), kAcl);
  if (trusted) {
    EXPECT_EQ(Attribute(copy, "trusted.intern"), "<none>");
  }
  EXPECT_EQ(StatOf(copy).st_mode & 0777, StatOf(file).st_mode & 0777);
  // The level made for the source directory takes its attributes.
  EXPECT_EQ(Attribute(dir / "ziel/Daten", "system.posix_acl_default"), kAcl);
  EXPECT_EQ(Attribute(dir / "ziel/Daten", "user.ordner"), "ja");
}

// A directory made below a root as a copy makes the levels of its file: with its
// source's attributes, and never through a link below the root.
TEST(MakeDirectoryBelowRoot, MakesEveryLevelWithTheSourcesAttributesAndNoLink) {
  TempDir dir;
  dir.makeDir("src/a/b");
  dir.makeDir("draussen");
  std::filesystem::create_directory_symlink(dir / "draussen", dir / "ziel-mit-verweis");
  dir.makeDir("ziel");
  std::filesystem::create_directory_symlink(dir / "draussen", dir / "ziel/verweis");
  std::string why;
  const bool attributes = SetAttribute(dir / "src/a/b", "user.ordner", "b", why);

  EXPECT_EQ(MakeDirectoryBelowRoot(dir / "ziel", "a/b", dir / "src/a/b"), 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "ziel/a/b"));
  if (attributes) {
    EXPECT_EQ(Attribute(dir / "ziel/a/b", "user.ordner"), "b");
  }
  EXPECT_EQ(MakeDirectoryBelowRoot(dir / "ziel", "a/b", dir / "src/a/b"), 0);  // there already
  EXPECT_EQ(MakeDirectoryBelowRoot(dir / "ziel", "verweis/neu", dir / "src/verweis/neu"),
            kErrorAccessDenied);
  // The root the user entered may be a link.
  EXPECT_EQ(MakeDirectoryBelowRoot(dir / "ziel-mit-verweis", "c", dir / "src/c"), 0);
  EXPECT_EQ(ListNames(dir / "draussen"), std::vector<std::string>{"c"});
}

// A copy made in a target directory with a default ACL would inherit an ACL that its
// source does not have: it gets none, like its source.
TEST(CopyFileBelowRoot, ACopyDoesNotInheritAnAclItsSourceHasNot) {
  TempDir dir;
  dir.writeFile("source", "x");
  ASSERT_EQ(chmod((dir / "source").c_str(), 0600), 0);
  dir.makeDir("ziel");
  std::string why;
  if (!SetAttribute(dir / "ziel", "system.posix_acl_default", kAcl, why))
    GTEST_SKIP() << "the file system of the test directory has no ACLs: " << why;

  ASSERT_EQ(CopyFileBelowRoot(dir / "source", -1, dir / "ziel", "kopie", true, false).code, 0);
  EXPECT_EQ(Attribute(dir / "ziel/kopie", "system.posix_acl_access"), "<none>");
  EXPECT_EQ(StatOf(dir / "ziel/kopie").st_mode & 0777, 0600u);
}

// Where the target keeps no extended attributes, the copy goes on without them.
TEST(CopyFileBelowRoot, TargetWithoutExtendedAttributesGetsTheCopyWithoutThem) {
  TempDir dir;
  dir.writeFile("source", "inhalt");
  std::string why;
  if (!SetAttribute(dir / "source", "user.herkunft", "scanner", why) ||
      !SetAttribute(dir / "source", "system.posix_acl_access", kAcl, why))
    GTEST_SKIP() << "the test directory has no such attributes: " << why;
  TmpfsMount plain(dir / "plain", "1m", "ramfs");
  if (!plain.mounted()) GTEST_SKIP() << plain.failure();

  ASSERT_EQ(CopyFileBelowRoot(dir / "source", -1, dir / "plain", "a/kopie", true, false).code, 0);
  EXPECT_EQ(dir.readFile("plain/a/kopie"), "inhalt");
  EXPECT_EQ(StatOf(dir / "plain/a/kopie").st_mode & 0777, StatOf(dir / "source").st_mode & 0777);
}

// ------------------------------------------------------------- folders and owners

std::string Octal(mode_t mode) {
  char text[16];
  std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(mode));
  return text;
}

// Stands for fchmod on directories while it lives: records the bits a directory has
// when its bits are set, and fails with `failure` when that is not 0.
class DirectoryModeChanges {
 public:
  explicit DirectoryModeChanges(int failure = 0) {
    SetDirectoryModeChangeForTesting([this, failure](int fd, mode_t mode) {
      struct stat st;
      if (fstat(fd, &st) == 0) before.push_back(Octal(st.st_mode & 07777));
      if (failure != 0) return failure;
      return fchmod(fd, mode) == 0 ? 0 : errno;
    });
  }
  ~DirectoryModeChanges() { SetDirectoryModeChangeForTesting({}); }
  DirectoryModeChanges(const DirectoryModeChanges&) = delete;
  DirectoryModeChanges& operator=(const DirectoryModeChanges&) = delete;

  std::vector<std::string> before;
};

// A folder made for a file mirrors its source folder: closed to all but its owner until
// everything else is set, then the source's bits for group and others. The owner keeps
// read, write and enter; set-user-ID, set-group-ID and sticky are dropped.
TEST(CopyFileBelowRoot, AMadeFolderTakesItsSourcesBitsForGroupAndOthersOnlyAtTheEnd) {
  struct Case {
    mode_t source;
    mode_t made;
  };
  const std::vector<Case> cases = {{0700, 0700}, {0750, 0750}, {0755, 0755}, {0705, 0705},
                                   {0500, 0700}, {0777, 0777}, {07775, 0775}};
  TempDir dir;
  DirectoryModeChanges changes;
  for (const Case& c : cases) {
    const std::string name = "ordner" + Octal(c.source);
    SCOPED_TRACE(name);
    dir.writeFile("src/" + name + "/datei", "x");
    ASSERT_EQ(chmod((dir / ("src/" + name)).c_str(), c.source), 0);
    ASSERT_EQ(CopyFileBelowRoot(dir / ("src/" + name + "/datei"), -1, dir / "ziel", name + "/datei",
                                true, false)
                  .code,
              0);
    EXPECT_EQ(Octal(StatOf(dir / ("ziel/" + name)).st_mode & 07777), Octal(c.made));
  }
  EXPECT_EQ(changes.before, std::vector<std::string>(cases.size(), "700"));
}

// Where the bits of a folder that keeps them cannot be set, the folder is an error of
// the copy: it is removed again, and the file does not go into a folder that could be
// wider than its source.
TEST(CopyFileBelowRoot, AFolderWhoseBitsCannotBeSetFailsAndNoFileGoesIn) {
  TempDir dir;
  dir.writeFile("src/privat/unter/datei", "geheim");
  ASSERT_EQ(chmod((dir / "src/privat").c_str(), 0700), 0);
  const DirectoryModeChanges failing(EIO);

  const CopyResult result = CopyFileBelowRoot(dir / "src/privat/unter/datei", -1, dir / "ziel",
                                              "privat/unter/datei", true, false);

  EXPECT_EQ(result.code, kErrorNotReady);
  EXPECT_EQ(result.side, CopySide::kTarget);
  EXPECT_EQ(ListNames(dir / "ziel"), std::vector<std::string>{});
  EXPECT_EQ(MakeDirectoryBelowRoot(dir / "ziel", "privat", dir / "src/privat"), kErrorNotReady);
  EXPECT_FALSE(dir.exists("ziel/privat"));
}

// A folder made in a target folder with a default ACL takes its source's ACLs and
// nothing that it would inherit there.
TEST(MakeDirectoryBelowRoot, AMadeFolderDropsTheAclsItWouldInherit) {
  TempDir dir;
  dir.makeDir("src/privat");
  ASSERT_EQ(chmod((dir / "src/privat").c_str(), 0700), 0);
  dir.makeDir("ziel");
  std::string why;
  if (!SetAttribute(dir / "ziel", "system.posix_acl_default", kAcl, why))
    GTEST_SKIP() << "the file system of the test directory has no ACLs: " << why;

  ASSERT_EQ(MakeDirectoryBelowRoot(dir / "ziel", "privat", dir / "src/privat"), 0);
  EXPECT_EQ(Attribute(dir / "ziel/privat", "system.posix_acl_access"), "<none>");
  EXPECT_EQ(Attribute(dir / "ziel/privat", "system.posix_acl_default"), "<none>");
  EXPECT_EQ(Octal(StatOf(dir / "ziel/privat").st_mode & 07777), "700");
}

// Run as root, copies, links and folders keep their source's owner and group.
TEST(CopyFileBelowRoot, AsRootCopiesKeepTheirSourcesOwnerAndGroup) {
  if (!RunningAsRoot()) GTEST_SKIP() << "only root may give a copy another owner";
  TempDir dir;
  dir.writeFile("src/Daten/brief.txt", "brief");
  std::filesystem::create_symlink("brief.txt", dir / "src/Daten/verweis");
  for (const char* entry : {"src/Daten", "src/Daten/brief.txt", "src/Daten/verweis"})
    ASSERT_EQ(lchown((dir / entry).c_str(), kOtherUid, kOtherUid), 0) << entry;

  for (const char* name : {"brief.txt", "verweis"})
    ASSERT_EQ(CopyFileBelowRoot(dir / ("src/Daten/" + std::string(name)), -1, dir / "ziel",
                                "Daten/" + std::string(name), true, false)
                  .code,
              0)
        << name;
  for (const char* entry : {"ziel/Daten", "ziel/Daten/brief.txt", "ziel/Daten/verweis"}) {
    EXPECT_EQ(StatOf(dir / entry).st_uid, kOtherUid) << entry;
    EXPECT_EQ(StatOf(dir / entry).st_gid, kOtherUid) << entry;
  }
  EXPECT_EQ(StatOf(dir / "ziel").st_uid, 0u);  // the root is the user's own
}

// An existing folder of the target loses the bits its source does not give; one that
// is narrower keeps its bits: nothing is ever widened.
TEST(NarrowDirectoryBelowRoot, TakesAwayWhatTheSourceDoesNotGiveAndNeverWidens) {
  struct Case {
    mode_t target;
    mode_t source;
    mode_t narrowed;
  };
  const std::vector<Case> cases = {{0755, 0700, 0700}, {0777, 0750, 0750}, {0700, 0755, 0700},
                                   {0750, 0705, 0700}, {0755, 0755, 0755}, {02775, 0750, 02750},
                                   {0711, 0701, 0701}};
  TempDir dir;
  const DirectoryModeChanges changes;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string name = std::to_string(i);
    SCOPED_TRACE(Octal(c.target) + " over " + Octal(c.source));
    dir.makeDir("ziel/a/" + name);
    dir.makeDir("src/" + name);
    ASSERT_EQ(chmod((dir / ("ziel/a/" + name)).c_str(), c.target), 0);
    ASSERT_EQ(chmod((dir / ("src/" + name)).c_str(), c.source), 0);
    FileFinder source(dir / ("src/" + name), "*.*", faAnyFile);
    ASSERT_TRUE(source.opened());

    EXPECT_EQ(NarrowDirectoryBelowRoot(dir / "ziel", "a/" + name, source.fd()), 0);
    EXPECT_EQ(Octal(StatOf(dir / ("ziel/a/" + name)).st_mode & 07777), Octal(c.narrowed));
  }
  // Nothing to narrow where nothing is, nor through a link below the root.
  dir.makeDir("draussen");
  ASSERT_EQ(chmod((dir / "draussen").c_str(), 0777), 0);
  std::filesystem::create_directory_symlink(dir / "draussen", dir / "ziel/verweis");
  FileFinder source(dir / "src/0", "*.*", faAnyFile);
  EXPECT_EQ(NarrowDirectoryBelowRoot(dir / "ziel", "fehlt", source.fd()), 0);
  EXPECT_EQ(NarrowDirectoryBelowRoot(dir / "ziel", "verweis", source.fd()), 0);
  EXPECT_EQ(Octal(StatOf(dir / "draussen").st_mode & 07777), "777");
  // Where narrowing fails, the caller hears of it.
  const DirectoryModeChanges failing(EPERM);
  ASSERT_EQ(chmod((dir / "ziel/a/0").c_str(), 0755), 0);
  EXPECT_EQ(NarrowDirectoryBelowRoot(dir / "ziel", "a/0", source.fd()), kErrorAccessDenied);
}

// ------------------------------------------------------------------ which side failed

// A file larger than the target takes (the file size limit stands for FAT's 4 GiB) is
// the target's failure, in words of its own; the previous copy stays.
TEST(CopyFileBelowRoot, AFileTooLargeForTheTargetGives223AndKeepsTheOldCopy) {
  TempDir dir;
  dir.writeFile("source", PatternContent(size_t{64} << 10));
  dir.writeFile("ziel/kopie", "alt");
  const std::string outcome = RunInChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no limit");
    const CopyResult result =
        CopyFileBelowRoot(dir / "source", -1, dir / "ziel", "kopie", true, false);
    return std::to_string(result.code) +
           (result.side == CopySide::kTarget ? " on the target" : " on the source");
  });
  EXPECT_EQ(outcome, "223 on the target");
  EXPECT_EQ(dir.readFile("ziel/kopie"), "alt");
  EXPECT_EQ(ListNames(dir / "ziel"), std::vector<std::string>{"kopie"});
}

// A source that cannot be read is the source's failure, one that cannot be written the
// target's.
TEST(CopyFileBelowRoot, TellsWhichSideFailed) {
  TempDir dir;
  dir.writeFile("src/lesbar", "x");
  dir.writeFile("src/gesperrt", "x");
  ASSERT_EQ(chmod((dir / "src/gesperrt").c_str(), 0), 0);
  dir.makeDir("ziel/gesperrt");
  ASSERT_EQ(chmod((dir / "ziel/gesperrt").c_str(), 0555), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);  // for the ordinary user

  const std::string outcome = RunAsOrdinaryUser([&] {
    std::string text;
    for (const auto& [source, target] :
         {std::pair{"src/gesperrt", "kopie"}, std::pair{"src/lesbar", "gesperrt/kopie"}}) {
      const CopyResult result =
          CopyFileBelowRoot(dir / source, -1, dir / "ziel", target, true, false);
      text += std::to_string(result.code) +
              (result.side == CopySide::kTarget ? " on the target; " : " on the source; ");
    }
    return text;
  });
  if (outcome == "no ordinary user") GTEST_SKIP() << outcome;
  EXPECT_EQ(outcome, "5 on the source; 5 on the target; ");
}

TEST(FlushFileSystems, FlushesEachFileSystemOnceAndReportsTheFirstFailure) {
  TempDir dir;
  dir.makeDir("a");
  dir.makeDir("b");
  std::string failed = "none";
  // The real flush, once.
  EXPECT_EQ(FlushFileSystems({dir / "a"}, failed), 0);
  EXPECT_EQ(failed, "none");

  std::vector<dev_t> devices;
  SetFileSystemFlushForTesting([&](int fd) {
    struct stat st {};
    fstat(fd, &st);
    devices.push_back(st.st_dev);
    return devices.size() == 2 ? EIO : 0;
  });
  EXPECT_EQ(FlushFileSystems({dir / "a", dir / "b", dir / "a"}, failed), 0);
  EXPECT_EQ(devices.size(), 1u);
  devices.clear();
  EXPECT_EQ(FlushFileSystems({dir / "b", "/proc", dir / "a"}, failed), kErrorNotReady);
  EXPECT_EQ(failed, "/proc");
  EXPECT_EQ(FlushFileSystems({dir / "fehlt"}, failed), kErrorPathNotFound);
  EXPECT_EQ(failed, dir / "fehlt");
  SetFileSystemFlushForTesting({});
}

}  // namespace
