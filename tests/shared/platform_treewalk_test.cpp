#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "shared/platform/fdguard.h"
#include "shared/platform/treewalk.h"
#include "tests/support/childprocess.h"
#include "tests/support/tempdir.h"

using namespace platform;

namespace fs = std::filesystem;

namespace {

TEST(CountFilesBelow, CountsEveryFileBelowTheDirectoryButNoDirectories) {
  TempDir dir;
  for (const char* file :
       {"a.txt", "b", ".versteckt", "sub/c.txt", "sub/.d", "sub/tief/e", ".cache/f"}) {
    dir.writeFile(file, "x");
  }
  dir.makeDir("leer");
  for (const std::string& path : {dir.path(), dir.path() + "/"}) {
    const FileCount count = CountFilesBelow(path, "*.*");
    EXPECT_EQ(count.files, 7) << path;
    EXPECT_EQ(count.error, 0) << path;
  }
}

TEST(CountFilesBelow, CountsALinkAsOneEntryAndNeverFollowsIt) {
  TempDir dir;
  TempDir outside;
  outside.writeFile("1", "x");
  outside.writeFile("2", "x");
  dir.writeFile("sub/a", "x");
  fs::create_directory_symlink(outside.path(), dir / "nach-draussen");
  fs::create_directory_symlink(dir.path(), dir / "sub/schleife");
  fs::create_symlink(dir / "fehlt", dir / "kaputt");
  EXPECT_EQ(CountFilesBelow(dir.path(), "*.*").files, 4);  // a and the three links themselves
}

TEST(CountFilesBelow, AppliesTheMaskAtEveryLevel) {
  TempDir dir;
  for (const char* file : {"a.txt", "b.log", "sub.txt/c.txt", "sub.txt/d.log", "sub/e.txt"}) {
    dir.writeFile(file, "x");
  }
  // a.txt and sub.txt/c.txt; "sub" is not entered
  EXPECT_EQ(CountFilesBelow(dir.path(), "*.txt").files, 2);
}

std::string Text(const FileCount& count) {
  return std::to_string(count.files) + (count.error ? " error " + std::to_string(count.error) : "");
}

// An unreadable directory adds nothing, and the count says that it is not whole.
TEST(CountFilesBelow, AMissingOrUnreadableDirectoryAddsNothingAndIsTheCountsError) {
  TempDir dir;
  EXPECT_EQ(Text(CountFilesBelow(dir / "fehlt", "*.*")), "0 error " + std::to_string(ENOENT));
  dir.writeFile("a", "x");
  dir.writeFile("gesperrt/b", "x");
  fs::permissions(dir / "gesperrt", fs::perms::none);
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string counts = RunAsOrdinaryUser([&] {
    return Text(CountFilesBelow(dir.path(), "*.*")) + ", " +
           Text(CountFilesBelow(dir / "gesperrt", "*.*"));
  });
  const std::string denied = " error " + std::to_string(EACCES);
  EXPECT_EQ(counts, "1" + denied + ", 0" + denied);
}

// A subdirectory that cannot be entered stays with what is in it, and the deletion
// says that it could not see everything; the rest is deleted all the same.
TEST(DeleteEntriesBelow, GoesOnPastAnUnreadableDirectoryAndGivesItsError) {
  TempDir dir;
  for (const char* file : {"a", "gesperrt/b", "z/c"}) dir.writeFile(file, "x");
  dir.makeDir("leer-gesperrt");
  fs::permissions(dir / "gesperrt", fs::perms::none);
  fs::permissions(dir / "leer-gesperrt", fs::perms::none);
  for (const std::string& open : {dir.path(), dir / "z"}) ASSERT_EQ(chmod(open.c_str(), 0777), 0);
  const std::string result = RunAsOrdinaryUser([&] {
    FdGuard fd(open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const Deletion deletion = DeleteEntriesBelow(fd.get());
    return std::to_string(deletion.failed) + " error " + std::to_string(deletion.error);
  });
  EXPECT_EQ(result, "0 error " + std::to_string(EACCES));
  // An empty directory that cannot be read is removed all the same.
  EXPECT_FALSE(fs::exists(dir / "leer-gesperrt"));
  EXPECT_FALSE(fs::exists(dir / "a"));
  EXPECT_FALSE(fs::exists(dir / "z"));
  EXPECT_TRUE(fs::exists(dir / "gesperrt/b"));
}

}  // namespace
