/*
 * Empties real directory trees and checks what is gone, what had to stay and what the list shows
 * about it. Tests call either DeleteDirectoryContents, which returns the number of files left, or
 * go through a listed row with AddDirectory and CleanAll, as the program does. Files in an outside
 * folder serve as witnesses that links and mounts do not lead the deletion astray. Anything that
 * changes the whole process, such as another user, a descriptor limit or a new root folder,
 * happens in a child that reports back with a string. Steps that need root are skipped where they
 * cannot be done, and the last tests cover the listing of subdirectories.
 */
#include "fegro/list/folders.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "fegro/list/directorylist.h"
#include "shared/platform/treewalk.h"
#include "tests/fegro/fixtures.h"
#include "tests/support/childprocess.h"
#include "tests/support/environment.h"
#include "tests/support/tempdir.h"

using namespace fegro;
using namespace platform;

namespace fs = std::filesystem;

namespace {

// Gives paths relative to the directory, sorted because the iterator promises no order. The
// iterator does not descend into linked directories, and it throws if the directory is missing, so
// an empty result also proves that the directory itself is still there.
std::vector<std::string> EntriesBelow(const std::string& directory) {
  std::vector<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(directory))
    entries.push_back(fs::relative(entry.path(), directory).string());
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Looks at the entry itself and does not follow a link.
fs::perms Permissions(const std::string& path) { return fs::symlink_status(path).permissions(); }

class CleaningTest : public ::testing::Test {
 protected:
  // An outside directory with files that no cleaning may touch.
  void MakeOutside() {
    temp.writeFile("outside/keep1", "1");
    temp.writeFile("outside/deep/keep2", "2");
    temp.writeFile("outside-file", "3");
  }
  void ExpectOutsideIntact() {
    EXPECT_EQ(temp.readFile("outside/keep1"), "1");
    EXPECT_EQ(temp.readFile("outside/deep/keep2"), "2");
    EXPECT_EQ(temp.readFile("outside-file"), "3");
  }
  // Cleans the one listed directory as the countdown's end does.
  ListRow CleanListed(const std::string& directory) {
    // The new entry goes into the first free row, but row 1 is what comes back. The result
    // therefore fits only if the test has listed nothing before.
    list.AddDirectory(directory);
    list.CleanAll();
    return list.Row(1);
  }

  TempDir temp;
  WorkingDirectory cwd{temp.path()};
  DirectoryList list;
};

TEST_F(CleaningTest, EmptiesTheTreeAndKeepsTheListedDirectory) {
  temp.writeFile("list/readonly.txt", "r");
  fs::permissions(temp / "list/readonly.txt", fs::perms::owner_read | fs::perms::group_read);
  temp.writeFile("list/.hidden", "h");
  temp.writeFile("list/sub/one", "1");
  temp.writeFile("list/sub/deeper/.two", "2");
  temp.makeDir("list/sub/empty");
  temp.writeFile("list/lockedsub/inner", "i");  // a directory without write permission
  // Without write permission on the folder an ordinary user cannot remove what is in it, so the
  // walk has to change the permission first. The read-only file above needs no such step, because
  // deleting depends on the folder.
  fs::permissions(temp / "list/lockedsub", fs::perms::owner_read | fs::perms::owner_exec);
  ASSERT_EQ(mkfifo((temp / "list/fifo").c_str(), 0600), 0);  // must not block the walk

  ListRow row = CleanListed(temp / "list");
  EXPECT_EQ(row.marker, ">");
  EXPECT_EQ(row.count, "0");
  EXPECT_TRUE(fs::is_directory(temp / "list"));
  EXPECT_EQ(EntriesBelow(temp / "list"), std::vector<std::string>{});
}

TEST_F(CleaningTest, AReadOnlyListedDirectoryIsEmptiedAndKeepsItsPermissions) {
  temp.writeFile("list/f", "x");
  temp.writeFile("list/sub/g", "y");
  const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec;
  fs::permissions(temp / "list", readOnly);
  EXPECT_EQ(DeleteDirectoryContents(temp / "list"), 0);
  EXPECT_EQ(EntriesBelow(temp / "list"), std::vector<std::string>{});
  // Whatever permission the emptying adds for its work must be taken away again from a folder that
  // stays.
  EXPECT_EQ(Permissions(temp / "list"), readOnly);
}

TEST_F(CleaningTest, AFileThatCannotBeDeletedStaysAndIsCounted) {
  temp.writeFile("list/gone", "g");
  temp.writeFile("list/sub/stuck", "s");
  temp.writeFile("list/sub/alsogone", "a");
  // Declared in the test body, so its destructor clears the flag before the fixture's members,
  // temp among them, are destroyed.
  UndeletableFile stuck(temp / "list/sub/stuck");
  if (!stuck.active()) GTEST_SKIP() << "cannot make a file undeletable here (needs root)";
  const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec;
  fs::permissions(temp / "list/sub", readOnly);

  // Only the stuck file is counted. The folder sub has to stay as well because it is not empty,
  // but it does not add to the number.
  EXPECT_EQ(DeleteDirectoryContents(temp / "list"), 1);
  EXPECT_EQ(EntriesBelow(temp / "list"), (std::vector<std::string>{"sub", "sub/stuck"}));
  // The directory that had to stay has its permissions back.
  EXPECT_EQ(Permissions(temp / "list/sub"), readOnly);

  // A second cleaning of the same tree, this time through the list, finds the same file left over
  // and shows it as the count.
  ListRow row = CleanListed(temp / "list");
  EXPECT_EQ(row.count, "1");
}

TEST_F(CleaningTest, LinksAreDeletedThemselvesAndNothingOutsideIsTouched) {
  MakeOutside();
  temp.writeFile("list/mine", "m");
  fs::create_directory_symlink(temp / "outside", temp / "list/to-dir");
  fs::create_symlink(temp / "outside-file", temp / "list/to-file");
  temp.makeDir("list/sub");
  fs::create_directory_symlink(temp / "outside", temp / "list/sub/to-dir-below");
  // Resolved from list/sub, two levels up is the temporary folder, so this link reaches
  // outside/deep just as the absolute ones reach their targets.
  fs::create_symlink("../../outside/deep", temp / "list/sub/relative");
  fs::create_symlink(temp / "nothing-there", temp / "list/dangling");

  ListRow row = CleanListed(temp / "list");
  ExpectOutsideIntact();
  EXPECT_EQ(EntriesBelow(temp / "list"), std::vector<std::string>{});
  EXPECT_EQ(row.count, "0");
}

TEST_F(CleaningTest, AListedLinkToADirectoryIsNotEmptiedThroughTheLink) {
  MakeOutside();
  fs::create_directory_symlink(temp / "outside", temp / "link");
  // A closing slash or "/." makes the system resolve the link before it looks at the entry, so a
  // check of the path as written would see a directory. Each spelling has to be recognised as the
  // link.
  for (const std::string& spelling :
       {temp / "link", temp / "link/", temp / "link/.", temp / "link//"}) {
    // The result is 0 here because nothing was deleted and nothing counted, not because the folder
    // behind the link is empty.
    EXPECT_EQ(DeleteDirectoryContents(spelling), 0) << spelling;
    ExpectOutsideIntact();
  }
  ListRow row = CleanListed(temp / "link");
  ExpectOutsideIntact();
  EXPECT_TRUE(fs::is_symlink(temp / "link"));
  EXPECT_EQ(row.marker, kMarkerMissing);
  EXPECT_EQ(row.check, FolderCheck::kLink);
}

TEST_F(CleaningTest, OtherMountedFileSystemsBelowAreLeftAlone) {
  MakeOutside();
  temp.writeFile("list/mine", "m");
  temp.makeDir("list/tmpfs");
  temp.makeDir("list/bound");
  MountGuard tmpfs = MountGuard::Tmpfs(temp / "list/tmpfs");
  if (!tmpfs.mounted()) GTEST_SKIP() << "cannot mount here (needs root)";
  // The guards unmount in reverse order at the end of the test, before the temporary folder is
  // destroyed.
  MountGuard bound = MountGuard::Bind(temp / "outside", temp / "list/bound");
  ASSERT_TRUE(bound.mounted());
  // Written after the mount, so the file lies on the tmpfs and not in the folder beneath it.
  temp.writeFile("list/tmpfs/on-tmpfs", "t");

  DeleteDirectoryContents(temp / "list");
  EXPECT_FALSE(temp.exists("list/mine"));
  EXPECT_EQ(temp.readFile("list/tmpfs/on-tmpfs"), "t");
  // The bind mount shows the same files as outside, so a walk that entered list/bound would have
  // deleted them here.
  ExpectOutsideIntact();
}

TEST_F(CleaningTest, SocketsAndNamesThatAreNotUtf8AreDeleted) {
  temp.makeDir("list");
  // A single byte E9 at the end of a name is not valid UTF-8. File names are plain bytes to Linux,
  // so the walk must pass them on without converting them.
  temp.writeFile("list/caf\xe9", "latin-1 name");
  // A failed assertion inside a helper only ends the helper; this wrapper ends the test as well.
  ASSERT_NO_FATAL_FAILURE(MakeSocket(temp / "list/sock"));
  EXPECT_EQ(DeleteDirectoryContents(temp / "list"), 0);
  EXPECT_EQ(EntriesBelow(temp / "list"), std::vector<std::string>{});
}

TEST_F(CleaningTest, AMissingDirectoryIsMarkedCleanedWithCountZero) {
  ListRow row = CleanListed(temp / "missing");
  // Adding marks the missing directory with "?" and cleaning turns that into ">". Entries that are
  // refused, such as links or protected folders, keep their "?".
  EXPECT_EQ(row.marker, ">");
  EXPECT_EQ(row.count, "0");
  EXPECT_EQ(DeleteDirectoryContents(temp / "missing"), 0);
  EXPECT_EQ(DeleteDirectoryContents(""), 0);
}

// A folder that cannot be read whole keeps what it could not see, and its count says
// that it cannot tell how many files are left: a number would be too low. A listed
// folder that cannot be opened is neither emptied nor shown as emptied.
TEST_F(CleaningTest, WhatCannotBeReadStaysAndTheCountNeverShowsTooFew) {
  temp.writeFile("list/a", "a");
  temp.writeFile("list/closed/b", "b");
  temp.writeFile("list/closed/c", "c");
  temp.writeFile("shut/inner/d", "d");
  fs::permissions(temp / "list/closed", fs::perms::none);
  fs::permissions(temp / "shut", fs::perms::none);
  // The child runs as another user, who must be able to enter the temporary folder and to delete
  // entries from list.
  for (const std::string& open : {temp.path(), temp / "list"})
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
  // Permissions of 0 do not stop root, so the folders only count as unreadable for an ordinary
  // user.
  const std::string result = RunAsOrdinaryUser([&] {
    auto cells = [](const ListRow& row) {
      return row.marker + row.count + " " + std::to_string(row.error);
    };
    DirectoryList listed;
    listed.AddDirectory(temp / "list");
    listed.AddDirectory(temp / "shut/inner");
    const std::string added = cells(listed.Row(1)) + ", " + cells(listed.Row(2));
    listed.CleanAll();
    return added + " -> " + cells(listed.Row(1)) + ", " + cells(listed.Row(2));
  });
  // Each part is marker, count and error. The first folder goes from a blank with count "?" to ">"
  // with the count still "?", as its closed subfolder stays unread. The second cannot be opened at
  // all and shows "?" for both before and after.
  EXPECT_EQ(result, " ? 5, ?? 5 -> >? 5, ?? 5");
  EXPECT_FALSE(temp.exists("list/a"));
  for (const char* kept : {"list/closed/b", "list/closed/c", "shut/inner/d"})
    EXPECT_TRUE(temp.exists(kept)) << kept;
}

TEST_F(CleaningTest, CleanAllEmptiesEveryListedDirectoryInOrder) {
  temp.writeFile("one/a", "a");
  temp.writeFile("two/b/c", "c");
  list.AddDirectory(temp / "one");
  list.AddDirectory(temp / "missing");
  list.AddDirectory(temp / "two");
  list.CleanAll();
  for (int row = 1; row <= 3; ++row) {
    // The missing directory in row 2 does not stop the run; row 3 is emptied all the same.
    EXPECT_EQ(list.Row(row).marker, ">") << row;
    EXPECT_EQ(list.Row(row).count, "0") << row;
  }
  EXPECT_TRUE(list.IsFree(4));
  EXPECT_EQ(list.Row(4).marker, "");
  EXPECT_EQ(EntriesBelow(temp / "one"), std::vector<std::string>{});
  EXPECT_EQ(EntriesBelow(temp / "two"), std::vector<std::string>{});
}

TEST_F(CleaningTest, AnyDepthIsEmptiedWithFewDescriptorsAndTheCountIsWhatIsLeft) {
  // Deleting thousands of levels takes seconds on this disk and a fraction on a
  // tmpfs; without the right to mount, the tree goes on the disk.
  TmpfsMount fast(temp / "fast", "64m");
  const std::string deep = temp / "fast/deep";
  struct Case {
    int levels;
    bool stuckFile;  // an undeletable file one level down
  } cases[] = {{3000, false}, {3000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.levels) + (c.stuckFile ? " levels, one file stuck" : " levels"));
    fs::create_directory(deep);
    // Each level above the deepest holds one file, so 3000 levels mean 3000 files. The full path
    // takes two characters a level, about 6000, which is more than Linux accepts in one call.
    ASSERT_TRUE(MakeDeepTree(deep, c.levels));
    // Optional, so that the guard exists only in the second case and can be released before the
    // tree is removed.
    std::optional<UndeletableFile> stuck;
    if (c.stuckFile) {
      stuck.emplace(deep + "/d/f");
      if (!stuck->active()) {
        std::cout << "[ SKIPPED  ] the stuck file needs root (immutable flag)\n";
        // The whole tree goes before the next case, because fs::remove takes only an empty folder.
        DeleteDirectoryContents(deep);
        fs::remove(deep);
        continue;
      }
    }
    // The limit holds only in the child; the walk must make do with it.
    const std::string result = RunInChild([&] {
      // 64 descriptors for 3000 levels: a walk that kept one open for every level would fail long
      // before the bottom.
      const rlimit few{64, 64};
      if (setrlimit(RLIMIT_NOFILE, &few) != 0) return std::string("no limit");
      const FileCount counted = CountFilesBelow(deep, "*.*");
      DirectoryList listed;
      listed.AddDirectory(deep);
      const std::string before = listed.Row(1).count;
      listed.CleanAll();
      return std::to_string(counted.files) + (counted.error ? "?" : "") + " " + before + " -> " +
             listed.Row(1).marker + listed.Row(1).count;
    });
    const std::string all = std::to_string(c.levels);
    // The string reads "3000 3000 -> >0" without the stuck file and ends in 1 with it. A "?" after
    // the first number would mean that the counting met an error.
    EXPECT_EQ(result, all + " " + all + " -> >" + (c.stuckFile ? "1" : "0"));
    // The file one level down keeps its folder d in place, while everything deeper is gone.
    const std::vector<std::string> left =
        c.stuckFile ? std::vector<std::string>{"d", "d/f"} : std::vector<std::string>{};
    EXPECT_EQ(EntriesBelow(deep), left);
    // The flag has to be cleared first, or remove_all would fail on the stuck file.
    stuck.reset();
    fs::remove_all(deep);
  }
}

TEST_F(CleaningTest, TheHomeFolderAndEveryFolderAboveItAreNeverEmptied) {
  temp.makeDir("home/user");
  fs::create_directory_symlink(temp / "home", temp / "to-home");
  // HOME as it is, and reached through a link.
  for (const std::string& home : {temp / "home/user", temp / "to-home/user"}) {
    SCOPED_TRACE("HOME=" + home);
    ScopedEnvironment environment;
    environment.set("HOME", home.c_str());
    // Written anew in each pass, since the first one empties the neighbour's folder.
    temp.writeFile("home/user/mine", "m");
    temp.writeFile("home/neighbour/theirs", "t");
    temp.writeFile("beside", "b");
    // The same home with a closing slash, a doubled slash and through a link, and two folders
    // above it. In the second pass HOME itself goes through the link, so comparing the texts of
    // the paths would miss most of these.
    const std::vector<std::string> guarded = {temp / "home/user",  temp / "home/user/",
                                              temp / "home//user", temp / "home",
                                              temp.path(),         temp / "to-home/user"};
    DirectoryList listed;
    for (const std::string& directory : guarded) listed.AddDirectory(directory);
    listed.AddDirectory(temp / "home/neighbour");
    listed.CleanAll();
    for (int row = 1; row <= static_cast<int>(guarded.size()); ++row) {
      EXPECT_EQ(listed.Row(row).marker, kMarkerMissing) << guarded[row - 1];
      EXPECT_EQ(listed.Row(row).check, FolderCheck::kProtected) << guarded[row - 1];
      EXPECT_EQ(listed.Row(row).count, "") << guarded[row - 1];
    }
    // Row 7 follows the six guarded ones. It is a folder beside the home, which shows that the
    // protection covers the way up from the home and not everything below the parent.
    EXPECT_EQ(listed.Row(7).marker, kMarkerCleaned);
    EXPECT_TRUE(temp.exists("home/user/mine"));
    EXPECT_TRUE(temp.exists("beside"));
    EXPECT_FALSE(temp.exists("home/neighbour/theirs"));
  }
}

// "/" and "/home" for real, inside a root folder of the child's own.
TEST_F(CleaningTest, RootAndTheFoldersOfHomeAreNeverEmptied) {
  if (!RunningAsRoot()) GTEST_SKIP() << "a root folder of its own (chroot) needs root";
  for (const char* kept : {"root/kept", "root/home/kept", "root/home/user/kept"})
    temp.writeFile(kept, "k");
  temp.writeFile("root/tmp/scratch/gone", "g");
  // The link text is absolute, so inside the child's root folder it leads to that folder's own
  // home and not to the real one.
  fs::create_directory_symlink("/home", temp / "root/tmp/to-home");
  const std::string result = RunInChild([&] {
    // chroot does not move the working directory, so chdir has to follow, or relative paths would
    // still start outside the new root. Both last until the process ends, hence the child.
    if (chroot((temp / "root").c_str()) != 0 || chdir("/") != 0) return std::string("no chroot");
    setenv("HOME", "/home/user", 1);
    DirectoryList listed;
    for (const char* directory :
         {"/", "//", "/home", "/home/", "/home/user", "/tmp/to-home/user", "/tmp/scratch"})
      listed.AddDirectory(directory);
    listed.CleanAll();
    std::string markers;
    for (int row = 1; row <= listed.FilledCount(); ++row) markers += listed.Row(row).marker;
    return markers;
  });
  // The six spellings of the root, the home and the folder above it keep "?"; only the scratch
  // folder at the end is marked cleaned.
  EXPECT_EQ(result, "??????" + std::string(kMarkerCleaned));
  for (const char* kept : {"root/kept", "root/home/kept", "root/home/user/kept"})
    EXPECT_EQ(temp.readFile(kept), "k") << kept;
  EXPECT_FALSE(temp.exists("root/tmp/scratch/gone"));
}

TEST_F(CleaningTest, ALinkOfAnotherUserOnTheWayIsNotFollowed) {
  // The target does not exist yet; the link dangles until the loop writes the file below victim.
  fs::create_directory_symlink(temp / "victim", temp / "shared");
  // Belongs to the user in every case, so row 2 can only be refused because of the second link in
  // the chain.
  fs::create_directory_symlink("shared", temp / "mine");  // leads through "shared"
  fs::create_directory_symlink(temp / "victim/cache", temp / "direct");
  struct Case {
    const char* owner;
    uid_t uid;
    bool followed;
  } cases[] = {
      {"the user", geteuid(), true}, {"root", 0, true}, {"another user", kOtherUid, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("link of ") + c.owner);
    // Written again for each case, because the cases whose link is followed delete it.
    temp.writeFile("victim/cache/precious", "p");
    // lchown changes the owner of the link and not of the folder it points to.
    if (lchown((temp / "shared").c_str(), c.uid, static_cast<gid_t>(-1)) != 0) {
      std::cout << "[ SKIPPED  ] handing a link to " << c.owner << " needs root\n";
      continue;
    }
    DirectoryList listed;
    listed.AddDirectory(temp / "shared/cache");
    listed.AddDirectory(temp / "mine/cache");
    listed.AddDirectory(temp / "direct");
    const FolderCheck expected = c.followed ? FolderCheck::kCleanable : FolderCheck::kForeignLink;
    for (int row : {1, 2}) {
      EXPECT_EQ(listed.Row(row).check, expected) << row;
      EXPECT_EQ(listed.Row(row).marker, c.followed ? " " : kMarkerMissing) << row;
      EXPECT_EQ(listed.Row(row).count, c.followed ? "1" : "") << row;
    }
    EXPECT_EQ(listed.Row(3).check, FolderCheck::kLink);  // a listed link is never followed
    listed.CleanAll();
    // The file disappears exactly when the link on the way was followed. Row 3 leads to the same
    // folder but adds nothing, as its last part is itself a link.
    EXPECT_EQ(temp.exists("victim/cache/precious"), !c.followed);
    EXPECT_EQ(listed.Row(1).marker, c.followed ? kMarkerCleaned : kMarkerMissing);
    EXPECT_EQ(listed.Row(3).marker, kMarkerMissing);
  }
}

TEST(ListSubdirectoriesTest, GivesFullPathsOfRealSubdirectoriesOnly) {
  TempDir temp;
  temp.makeDir("top/alpha");
  temp.makeDir("top/.hidden");
  temp.makeDir("top/alpha/nested");
  temp.writeFile("top/file", "f");
  fs::create_directory_symlink(temp / "top/alpha", temp / "top/link");

  // Both spellings must give the same paths, so a closing slash may not end up doubled in the
  // result.
  for (const std::string& top : {temp / "top", temp / "top/"}) {
    std::vector<std::string> found;
    EXPECT_TRUE(ListSubdirectories(top, found)) << top;
    std::sort(found.begin(), found.end());
    // The nested folder is missing because only one level is listed, the link because it is no
    // real directory. The hidden folder does count.
    EXPECT_EQ(found, (std::vector<std::string>{temp / "top/.hidden", temp / "top/alpha"})) << top;
  }
}

TEST(ListSubdirectoriesTest, ResultTellsWhetherTheListHoldsAnything) {
  TempDir temp;
  temp.writeFile("leaf/file", "f");
  std::vector<std::string> list;
  EXPECT_FALSE(ListSubdirectories(temp / "leaf", list));
  EXPECT_FALSE(ListSubdirectories(temp / "missing", list));
  list.push_back("earlier");
  // leaf still has no subdirectory, yet the answer is now true: it tells whether the list is
  // non-empty after the call, not whether something was found. Entries already in the list are
  // kept, so a caller that reuses one has to clear it first.
  EXPECT_TRUE(ListSubdirectories(temp / "leaf", list));
  EXPECT_EQ(list, std::vector<std::string>{"earlier"});
}

}  // namespace
