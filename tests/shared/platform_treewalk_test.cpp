#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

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
  EXPECT_EQ(CountFilesBelow(dir.path(), "*.*"), 7);
  EXPECT_EQ(CountFilesBelow(dir.path() + "/", "*.*"), 7);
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
  EXPECT_EQ(CountFilesBelow(dir.path(), "*.*"), 4);  // a and the three links themselves
}

TEST(CountFilesBelow, AppliesTheMaskAtEveryLevel) {
  TempDir dir;
  for (const char* file : {"a.txt", "b.log", "sub.txt/c.txt", "sub.txt/d.log", "sub/e.txt"}) {
    dir.writeFile(file, "x");
  }
  // a.txt and sub.txt/c.txt; "sub" is not entered
  EXPECT_EQ(CountFilesBelow(dir.path(), "*.txt"), 2);
}

TEST(CountFilesBelow, AMissingOrUnreadableDirectoryAddsNothing) {
  TempDir dir;
  EXPECT_EQ(CountFilesBelow(dir / "fehlt", "*.*"), 0);
  dir.writeFile("a", "x");
  dir.writeFile("gesperrt/b", "x");
  fs::permissions(dir / "gesperrt", fs::perms::none);
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string counts = RunAsOrdinaryUser([&] {
    return std::to_string(CountFilesBelow(dir.path(), "*.*")) + " " +
           std::to_string(CountFilesBelow(dir / "gesperrt", "*.*"));
  });
  EXPECT_EQ(counts, "1 0");
}

}  // namespace
