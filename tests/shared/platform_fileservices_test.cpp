/*
 * Checks the file services against real entries in temporary folders: listing, existence,
 * attributes, path resolution, and making and deleting. Listings are mostly drained into a map by
 * name, so that a test can look up one entry or compare the whole set of names. A finder reports
 * trouble in two places: its own error tells why a directory could not be opened or read on, and
 * an entry's error tells why that one entry could not be examined. Many expectations turn on links
 * being judged as themselves and not as what they point to.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "shared/platform/errorcodes.h"
#include "shared/platform/fileservices.h"
#include "shared/platform/filetime.h"
#include "tests/support/childprocess.h"
#include "tests/support/filefixtures.h"
#include "tests/support/tempdir.h"

using namespace platform;

namespace {

// Drains one finder into a map keyed by name. A name that comes twice fails the test, because
// emplace then inserts nothing and returns false; a directory that cannot be opened gives an empty
// map, as the finder's error is not looked at here.
std::map<std::string, FileEntry> Enumerate(
    const std::string& directory, const std::string& mask, uint16_t attributeMask,
    FileFinder::Details details = FileFinder::Details::Full) {
  std::map<std::string, FileEntry> entries;
  FileFinder finder(directory, mask, attributeMask, details);
  FileEntry entry;
  while (finder.next(entry)) {
    EXPECT_TRUE(entries.emplace(entry.name, entry).second) << "reported twice: " << entry.name;
  }
  return entries;
}

std::set<std::string> NamesOf(const std::map<std::string, FileEntry>& entries) {
  std::set<std::string> names;
  for (const auto& [name, entry] : entries) names.insert(name);
  return names;
}

// A directory with every kind of entry the enumerator must tell apart.
class FileFinderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.writeFile("a.txt", "abc");
    dir.writeFile(".hidden", "h");
    dir.writeFile("noext", "");
    dir.writeFile("sub/inner.txt", "inner");
    dir.makeDir(".hiddendir");
    dir.writeFile("ro.txt", "read only");
    ASSERT_EQ(chmod((dir / "ro.txt").c_str(), 0444), 0);
    // A link's text is resolved from the folder that holds the link, so "sub" leads to the
    // directory made above, while "missing" leads nowhere.
    ASSERT_EQ(symlink("sub", (dir / "link").c_str()), 0);
    ASSERT_EQ(symlink("missing", (dir / "dangling").c_str()), 0);
  }
  TempDir dir;
};

TEST_F(FileFinderTest, AllAttributesReturnEveryEntryWithItsAttributeWord) {
  const auto entries = Enumerate(dir.path(), "*.*", faAnyFile);
  ASSERT_EQ(NamesOf(entries), (std::set<std::string>{".hidden", ".hiddendir", "a.txt", "dangling",
                                                     "link", "noext", "ro.txt", "sub"}));
  const std::map<std::string, int> expected = {
      {"a.txt", faArchive},
      {".hidden", faArchive | faHidden},
      {"noext", faArchive},
      {"sub", faDirectory},
      {".hiddendir", faDirectory | faHidden},
      {"ro.txt", faArchive | faReadOnly},
      {"link", 0},  // a link to a directory is no directory
      {"dangling", 0},
  };
  for (const auto& [name, attributes] : expected)
    EXPECT_EQ(entries.at(name).attributes, attributes) << name;
  EXPECT_EQ(entries.at("a.txt").size, 3u);
  EXPECT_EQ(entries.at("noext").size, 0u);
}

// Kinds only: the same entries and kinds, directories examined in full, files not.
TEST_F(FileFinderTest, KindsOnlyGiveTheSameEntriesAndKinds) {
  ASSERT_EQ(mkfifo((dir / "rohr").c_str(), 0644), 0);
  // Both listings are taken from the same unchanged folder, so the full one can serve as the
  // yardstick for the quicker one.
  const auto full = Enumerate(dir.path(), "*.*", faAnyFile);
  const auto kinds = Enumerate(dir.path(), "*.*", faAnyFile, FileFinder::Details::KindsOnly);
  ASSERT_EQ(NamesOf(kinds), NamesOf(full));
  for (const auto& [name, entry] : kinds) {
    EXPECT_EQ(entry.kind, full.at(name).kind) << name;
    // Only the directory and hidden bits are compared, because files are not examined in this
    // mode. The read-only bit of ro.txt, for instance, comes from its permissions, which the name
    // and kind do not tell.
    EXPECT_EQ(entry.attributes & (faDirectory | faHidden),
              full.at(name).attributes & (faDirectory | faHidden))
        << name;
  }
  EXPECT_EQ(kinds.at("rohr").kind, EntryKind::Special);
  EXPECT_EQ(kinds.at("dangling").kind, EntryKind::Link);
  EXPECT_EQ(kinds.at("sub").identity, full.at("sub").identity);
  // Without this check the comparison above would also pass if both listings had left the identity
  // at its default.
  EXPECT_NE(kinds.at("sub").identity, FileIdentity{});
  // Directories only (the scanner's mask) leave out hidden entries here too.
  EXPECT_EQ(NamesOf(Enumerate(dir.path(), "*.*", faDirectory, FileFinder::Details::KindsOnly)),
            (std::set<std::string>{"a.txt", "dangling", "link", "noext", "ro.txt", "rohr", "sub"}));
}

TEST_F(FileFinderTest, DirectoryMaskLeavesOutHiddenEntries) {
  EXPECT_EQ(NamesOf(Enumerate(dir.path(), "*.*", faDirectory)),
            (std::set<std::string>{"a.txt", "dangling", "link", "noext", "ro.txt", "sub"}));
}

TEST_F(FileFinderTest, MaskWithoutDirectoryBitLeavesOutDirectories) {
  // The mask lacks the hidden bit as well, so .hidden is missing beside the two directories. The
  // links stay although one leads to a directory, since their attribute word has no directory bit.
  EXPECT_EQ(NamesOf(Enumerate(dir.path(), "*.*", faReadOnly | faArchive)),
            (std::set<std::string>{"a.txt", "dangling", "link", "noext", "ro.txt"}));
}

TEST_F(FileFinderTest, OtherMasksAreShellPatterns) {
  // "*.txt" needs the dot and the ending, whereas "*.*" in the tests above also returns names
  // without a dot, such as noext and sub.
  EXPECT_EQ(NamesOf(Enumerate(dir.path(), "*.txt", faAnyFile)),
            (std::set<std::string>{"a.txt", "ro.txt"}));
  EXPECT_EQ(NamesOf(Enumerate(dir.path(), ".h*", faAnyFile)),
            (std::set<std::string>{".hidden", ".hiddendir"}));
}

TEST_F(FileFinderTest, MissingDirectoryOrFileYieldsNothing) {
  EXPECT_TRUE(Enumerate(dir / "missing", "*.*", faAnyFile).empty());
  EXPECT_TRUE(Enumerate(dir / "a.txt", "*.*", faAnyFile).empty());
}

TEST(FileFinderTime, EntryCarriesItsChangeTime) {
  TempDir dir;
  dir.writeFile("moved", "x");
  // Setting a file's times makes the system stamp its change time with the present, and that stamp
  // cannot be set by hand. The two times therefore lie years apart, and mixing them up would show.
  SetTimes(dir / "moved", LocalTime(2001, 1, 1, 0, 0, 0), 0);  // an old write time, a new change
  const FileEntry entry = Enumerate(dir.path(), "*.*", faAnyFile).at("moved");
  EXPECT_EQ(entry.writeTimeNs,
            static_cast<int64_t>(LocalTime(2001, 1, 1, 0, 0, 0)) * 1'000'000'000);
  EXPECT_GT(entry.changeTimeNs, entry.writeTimeNs);
}

// A time after 2262 does not fit 64 bits of nanoseconds: it is the largest instant,
// never one that wrapped round into the past.
TEST(FileFinderTime, ATimeBeyondTheRangeIsTheLargestInstant) {
  TempDir dir;
  dir.writeFile("fern", "x");
  constexpr std::time_t kYear2300 = 10'413'792'000;
  // 10,413,792,000 seconds are about 1.04e19 nanoseconds, more than the 9.22e18 that a signed
  // 64-bit number holds.
  SetTimes(dir / "fern", kYear2300, 0);
  // The time is read back first, because a file system may store a smaller one, and the
  // expectation below would then test nothing.
  if (StatOf(dir / "fern").st_mtime != kYear2300)
    GTEST_SKIP() << "the file system here does not keep times after 2262";
  EXPECT_EQ(Enumerate(dir.path(), "*.*", faAnyFile).at("fern").writeTimeNs,
            std::numeric_limits<int64_t>::max());
}

// The exact times, to the nanosecond; a link's are its own.
TEST(FileFinderTime, EntryCarriesBothTimesToTheNanosecond) {
  TempDir dir;
  dir.writeFile("datei", "x");
  ASSERT_EQ(symlink("datei", (dir / "link").c_str()), 0);
  SetTimes(dir / "datei", 1'600'000'000, 123456789);
  // The link gets times unlike those of its target, so a listing that followed it would report
  // 1'600'000'000 seconds instead of 1'500'000'000. The 7 nanoseconds must arrive as the last
  // digit and not be scaled or dropped.
  SetTimes(dir / "link", 1'500'000'000, 7);
  const auto entries = Enumerate(dir.path(), "*.*", faAnyFile);
  EXPECT_EQ(entries.at("datei").writeTimeNs, 1'600'000'000'123'456'789);
  EXPECT_EQ(entries.at("link").writeTimeNs, 1'500'000'000'000'000'007);
  const struct stat st = StatOf(dir / "datei");
  EXPECT_EQ(entries.at("datei").changeTimeNs,
            static_cast<int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec);
  // The file clock runs with the file systems' stamps.
  EXPECT_GE(FileClockNow(), entries.at("datei").changeTimeNs);
}

// Levels below a root are opened from their parent: whatever took a listed directory's
// place is no way in, and a failure says why rather than look like an empty folder.
TEST(FileFinderLevels, OpenEachLevelFromItsParentWithoutFollowingALink) {
  TempDir dir;
  dir.writeFile("root/a/b/inner.txt", "x");
  dir.writeFile("elsewhere/secret.txt", "x");
  ASSERT_EQ(symlink("root", (dir / "rootlink").c_str()), 0);
  // The link leads to a directory that exists and can be read, so a refusal comes from its being a
  // link and not from a missing target.
  ASSERT_EQ(symlink("../elsewhere", (dir / "root/a/swapped").c_str()), 0);
  dir.writeFile("root/a/file", "x");

  struct Case {
    const char* root;
    const char* relative;
    int32_t error;
  };
  // The root itself may be a link, but a link below it is refused. "." and a trailing slash do no
  // harm, while ".." is refused even where it leads back to a directory that exists, as in
  // "a/../a/b". A missing level and a missing root both give the path code.
  for (const Case& c :
       {Case{"root", "a/b/", 0}, Case{"rootlink", "a/./b", 0},
        Case{"root", "a/swapped/", kErrorAccessDenied}, Case{"root", "a/file/", kErrorAccessDenied},
        Case{"root", "a/../a/b", kErrorAccessDenied},
        Case{"root", "a/missing/", kErrorPathNotFound}, Case{"missing", "", kErrorPathNotFound}}) {
    FileFinder finder = FileFinder::Below(dir / c.root, c.relative, "*.*", faAnyFile);
    EXPECT_EQ(finder.error(), c.error) << c.root << " " << c.relative;
    EXPECT_EQ(finder.opened(), c.error == 0) << c.root << " " << c.relative;
    FileEntry entry;
    // A finder that failed to open must yield no entry, and one that opened must yield inner.txt,
    // the one file in that folder.
    EXPECT_EQ(finder.next(entry), c.error == 0) << c.root << " " << c.relative;
    if (c.error == 0) {
      EXPECT_EQ(entry.name, "inner.txt");
    }
  }
}

TEST(FileFinderLevels, ADirectorySwappedForALinkAfterTheListingIsNotEntered) {
  TempDir dir;
  dir.writeFile("root/sub/own.txt", "x");
  dir.writeFile("elsewhere/secret.txt", "x");
  FileFinder root(dir / "root", "*.*", faAnyFile);
  FileEntry entry;
  // The root holds nothing but sub, so the first entry is the directory that is swapped below.
  ASSERT_TRUE(root.next(entry));
  ASSERT_EQ(entry.kind, EntryKind::Directory);
  // The real directory is moved aside and a link takes its name after the listing has called it a
  // directory. What the entry said is out of date by now, so the check has to happen when the next
  // level is opened.
  ASSERT_EQ(rename((dir / "root/sub").c_str(), (dir / "moved").c_str()), 0);
  ASSERT_EQ(symlink("../elsewhere", (dir / "root/sub").c_str()), 0);

  FileFinder swapped(root, entry.name, "*.*", faAnyFile);
  EXPECT_FALSE(swapped.opened());
  EXPECT_EQ(swapped.error(), kErrorAccessDenied);
  EXPECT_FALSE(swapped.next(entry));
  // A level below one that failed fails too, with the same code.
  EXPECT_EQ(FileFinder(swapped, "deeper", "*.*", faAnyFile).error(), kErrorAccessDenied);
}

// A folder that may be read but not searched lists its names, but no entry can be
// examined: each says so instead of passing for an old, empty file.
TEST(FileFinderLevels, AnEntryThatCannotBeExaminedCarriesItsError) {
  TempDir dir;
  dir.writeFile("listonly/neu.txt", "x");
  // The ordinary user needs search permission on the temporary folder to reach the folder inside
  // it.
  chmod(dir.path().c_str(), 0755);
  // Mode 0444 has read permission without search permission: the names can be read, but looking at
  // an entry behind them fails with EACCES. Root is not held back by this, so the listing runs as
  // an ordinary user.
  chmod((dir / "listonly").c_str(), 0444);
  const std::string seen = RunAsOrdinaryUser([&] {
    std::string text;
    FileFinder finder(dir / "listonly", "*.*", faAnyFile);
    FileEntry entry;
    while (finder.next(entry))
      text += entry.name + " " + std::to_string(entry.error) + " " +
              std::to_string(entry.writeTimeNs) + ";";
    return text + "end " + std::to_string(finder.error());
  });
  // Error 5 and a write time of 0 belong to the entry, while the finder ends with 0, since reading
  // the names themselves went well.
  EXPECT_EQ(seen, "neu.txt 5 0;end 0");
}

// A read error in the middle of a listing ends it with its code: the folder does not
// pass for one that held only the entries before it.
TEST(FileFinderLevels, AListingThatBreaksOffSaysWhy) {
  TempDir dir;
  for (int i = 0; i < 8; ++i) dir.writeFile("d/f" + std::to_string(i), "x");
  int reads = 0;
  // The hook returns the errno that a read is to fail with, or 0 to let it go on. It counts its
  // calls and fails the fifth, before the eight files can all have been listed.
  SetListingFaultForTesting([&] { return ++reads == 5 ? EIO : 0; });
  FileFinder finder(dir / "d", "*.*", faAnyFile);
  std::set<std::string> names;
  FileEntry entry;
  while (finder.next(entry)) names.insert(entry.name);
  // Asking once more after the break must neither bring an entry nor read again, which is why the
  // count below is still 5.
  const bool more = finder.next(entry);
  // The hook outlives the finder, so it is emptied here to keep the fault out of later listings in
  // the same process.
  SetListingFaultForTesting({});

  EXPECT_TRUE(finder.opened());
  EXPECT_EQ(finder.error(), kErrorNotReady);
  EXPECT_FALSE(more);
  EXPECT_LT(names.size(), 8u);
  EXPECT_EQ(reads, 5);
}

TEST(FileExistence, TellsFilesLinksAndDirectoriesApart) {
  TempDir dir;
  dir.writeFile("file", "x");
  dir.makeDir("dir");
  ASSERT_EQ(symlink("dir", (dir / "dirlink").c_str()), 0);
  ASSERT_EQ(symlink("missing", (dir / "dangling").c_str()), 0);
  struct Case {
    const char* name;
    bool file;
    bool directory;
  };
  // A link counts as a file whether it leads to a directory or nowhere, so the two answers are
  // never both true. A path that runs through a file is neither.
  for (const Case& c : {Case{"file", true, false}, Case{"dir", false, true},
                        Case{"dirlink", true, false}, Case{"dangling", true, false},
                        Case{"missing", false, false}, Case{"file/below", false, false}}) {
    EXPECT_EQ(FileExists(dir / c.name), c.file) << c.name;
    EXPECT_EQ(DirectoryExists(dir / c.name), c.directory) << c.name;
  }
}

// The folder of a mount point while its disk is not mounted: empty, on the file system
// of the folder above it. A link to one leads there; a mounted file system's root is no
// bare folder, however empty.
TEST(IsBareFolder, AnEmptyFolderOnItsParentsFileSystem) {
  TempDir dir;
  dir.makeDir("leer");
  // A name with a leading dot fills the folder as much as any other, and so does the empty folder
  // inside unterordner.
  dir.writeFile("versteckt/.x", "x");
  dir.makeDir("unterordner/leer");
  dir.writeFile("datei", "x");
  ASSERT_EQ(symlink("leer", (dir / "verweis").c_str()), 0);
  struct Case {
    const char* name;
    bool bare;
  };
  for (const Case& c : {Case{"leer", true}, Case{"verweis", true}, Case{"versteckt", false},
                        Case{"unterordner", false}, Case{"datei", false}, Case{"fehlt", false}})
    EXPECT_EQ(IsBareFolder(dir / c.name), c.bare) << c.name;

  const TmpfsMount disk(dir / "platte", "64k");
  // The cases above have been checked by the time the test is skipped for want of a mount.
  if (!disk.mounted()) GTEST_SKIP() << disk.failure();
  EXPECT_FALSE(IsBareFolder(dir / "platte"));
}

TEST(FileAttributes, AreReadFromTheEntryItself) {
  TempDir dir;
  dir.writeFile(".profile", "x");
  dir.makeDir(".config");
  dir.writeFile("locked", "x");
  ASSERT_EQ(chmod((dir / "locked").c_str(), 0444), 0);
  ASSERT_EQ(symlink("locked", (dir / "link").c_str()), 0);

  EXPECT_EQ(GetFileAttributes(dir / ".profile"), faArchive | faHidden);
  // The trailing slash must not hide the leading dot of the last name.
  EXPECT_EQ(GetFileAttributes(dir / ".config/"), faDirectory | faHidden);
  EXPECT_EQ(GetFileAttributes(dir / "locked"), faArchive | faReadOnly);
  EXPECT_EQ(GetFileAttributes(dir / "link"), 0);
  // A missing entry gives -1, because 0 is already the answer for a link.
  EXPECT_EQ(GetFileAttributes(dir / "missing"), -1);
}

TEST(FileAttributes, ReadOnlyBitChangesOnlyWritePermissions) {
  TempDir dir;
  dir.writeFile("f", "x");
  const std::string file = dir / "f";
  // Group write is set at the start so that its loss shows later: 0664 without its write bits is
  // 0444, and giving write back to the owner makes 0644, not 0664 again.
  ASSERT_EQ(chmod(file.c_str(), 0664), 0);

  ASSERT_TRUE(SetFileAttributes(file, faReadOnly | faArchive));
  EXPECT_EQ(StatOf(file).st_mode & 07777, 0444u);
  EXPECT_EQ(GetFileAttributes(file), faArchive | faReadOnly);

  ASSERT_TRUE(SetFileAttributes(file, faArchive));
  EXPECT_EQ(StatOf(file).st_mode & 07777, 0644u);  // only the owner gets write back
  EXPECT_EQ(GetFileAttributes(file), faArchive);

  EXPECT_FALSE(SetFileAttributes(dir / "missing", 0));
}

TEST(FileAttributes, ClearingOnALinkLeavesItsTargetAlone) {
  TempDir dir;
  dir.writeFile("locked", "x");
  ASSERT_EQ(chmod((dir / "locked").c_str(), 0444), 0);
  ASSERT_EQ(symlink("locked", (dir / "link").c_str()), 0);

  // Clearing succeeds on a link without doing anything to the target, which stays at 0444 although
  // it had a read-only state to clear. Setting the bit on a link is reported as a failure.
  EXPECT_TRUE(SetFileAttributes(dir / "link", 0));
  EXPECT_FALSE(SetFileAttributes(dir / "link", faReadOnly));
  EXPECT_EQ(StatOf(dir / "locked").st_mode & 07777, 0444u);
}

// Two paths to one place give one text: links, "." and ".." resolved where the path
// exists, the rest in its plain form.
TEST(ResolvedPath, GivesOneTextForOnePlace) {
  TempDir dir;
  dir.makeDir("echt/unter");
  std::filesystem::create_directory_symlink(dir / "echt", dir / "verweis");
  const std::string real = ResolvedPath(dir.path());  // the temporary folder may pass links
  // The part of a path that exists is resolved even when the rest does not: "verweis/fehlt/noch"
  // becomes "echt/fehlt/noch" below the real folder. Doubled and trailing slashes vanish, except
  // that "/" stays as it is.
  struct Case {
    std::string path, resolved;
  } cases[] = {
      {dir / "echt", real + "/echt"},
      {dir / "echt/", real + "/echt"},
      {dir / "verweis/unter", real + "/echt/unter"},
      {dir / "verweis/./unter/../unter//", real + "/echt/unter"},
      {dir / "verweis/fehlt/noch", real + "/echt/fehlt/noch"},
      {dir / "fehlt/../echt", real + "/echt"},
      {"/", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolvedPath(c.path), c.resolved) << c.path;
  // Only the start is checked, since the rest depends on the working directory of the test run.
  EXPECT_TRUE(ResolvedPath("relativ").starts_with("/"));
}

TEST(CreateDirectories, CreatesEveryMissingLevel) {
  TempDir dir;
  EXPECT_EQ(CreateDirectories(dir / "a/b/c"), 0);
  EXPECT_TRUE(DirectoryExists(dir / "a/b/c"));
  EXPECT_EQ(CreateDirectories(dir / "a/b/c"), 0) << "an existing directory is success";
  // The level a is there already, and neither the doubled nor the trailing slash stands for a
  // level of its own.
  EXPECT_EQ(CreateDirectories(dir / "a/x//y/"), 0);
  EXPECT_TRUE(DirectoryExists(dir / "a/x/y"));
}

TEST(CreateDirectories, FollowsALinkToADirectoryOnTheWay) {
  TempDir dir;
  dir.makeDir("real");
  ASSERT_EQ(symlink("real", (dir / "link").c_str()), 0);
  // A link to a directory as the last name counts as an existing directory, and so does one on the
  // way to new levels.
  EXPECT_EQ(CreateDirectories(dir / "link"), 0);
  EXPECT_EQ(CreateDirectories(dir / "link/new/deeper"), 0);
  EXPECT_TRUE(DirectoryExists(dir / "real/new/deeper"));
}

TEST(CreateDirectories, FailsWhenAFileIsInTheWay) {
  TempDir dir;
  dir.writeFile("file", "keep");
  // An existing file is no success here, unlike an existing directory, whether it is the last name
  // or a level on the way. Its content must survive both attempts.
  EXPECT_EQ(CreateDirectories(dir / "file"), kErrorPathNotFound);
  EXPECT_EQ(CreateDirectories(dir / "file/sub/deeper"), kErrorPathNotFound);
  EXPECT_EQ(dir.readFile("file"), "keep");
}

TEST(DeleteFileAt, DeletesFilesAndLinksButNotDirectories) {
  TempDir dir;
  dir.writeFile("file", "x");
  dir.writeFile("target", "x");
  dir.makeDir("dir");
  ASSERT_EQ(symlink("target", (dir / "link").c_str()), 0);

  EXPECT_EQ(DeleteFileAt(dir / "file"), 0);
  EXPECT_EQ(DeleteFileAt(dir / "link"), 0);
  // The target is still listed, so deleting the link removed the link alone.
  EXPECT_EQ(ListNames(dir.path()), (std::vector<std::string>{"dir", "target"}));
  EXPECT_EQ(DeleteFileAt(dir / "file"), kErrorFileNotFound);
  EXPECT_EQ(DeleteFileAt(dir / "dir"), kErrorAccessDenied);
}

TEST(RemoveEmptyDirectory, RemovesOnlyEmptyDirectories) {
  TempDir dir;
  dir.makeDir("empty");
  dir.writeFile("full/file", "x");

  EXPECT_EQ(RemoveEmptyDirectory(dir / "empty"), 0);
  EXPECT_FALSE(dir.exists("empty"));
  // A full directory is refused with its content left in place, so the caller need not look inside
  // first.
  EXPECT_EQ(RemoveEmptyDirectory(dir / "full"), 145);  // directory not empty
  EXPECT_TRUE(dir.exists("full/file"));
  EXPECT_EQ(RemoveEmptyDirectory(dir / "empty"), kErrorFileNotFound);
}

}  // namespace
