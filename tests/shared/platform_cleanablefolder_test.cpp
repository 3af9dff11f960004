/*
 * Checks which paths OpenCleanableFolder opens and which reason it gives for the others. The test
 * builds a small tree with real folders, links and a link loop. Good paths must lead to the same
 * folder by different routes; the refused ones must give their exact check value and no open
 * folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "shared/platform/cleanablefolder.h"
#include "tests/support/environment.h"
#include "tests/support/tempdir.h"

using namespace platform;

namespace fs = std::filesystem;

namespace {

TEST(OpenCleanableFolder, FollowsTrustedLinksToTheRightFolderAndStopsAtLoops) {
  TempDir dir;
  ScopedEnvironment environment;
  environment.set("HOME", (dir / "home").c_str());
  dir.makeDir("data/real/inner");
  dir.writeFile("data/file", "f");
  dir.makeDir("links");
  fs::create_directory_symlink("../data/real", dir / "links/up");  // relative, with ".."
  fs::create_directory_symlink("up", dir / "links/chain");
  // The two links point at each other, so following them would never end; such a path is expected
  // to count as missing.
  fs::create_directory_symlink(dir / "links/loop2", dir / "links/loop1");
  fs::create_directory_symlink(dir / "links/loop1", dir / "links/loop2");
  struct stat inner;
  ASSERT_EQ(stat((dir / "data/real/inner").c_str(), &inner), 0);
  for (const std::string& path : {dir / "links/up/inner", dir / "links/chain/inner",
                                  dir / "links/chain/inner/", dir / "links//up/inner"}) {
    const CleanableFolder folder = OpenCleanableFolder(path);
    ASSERT_EQ(folder.check, FolderCheck::kCleanable) << path;
    struct stat opened;
    ASSERT_EQ(fstat(folder.folder->get(), &opened), 0);
    // The inode of the opened descriptor is compared with that of the real folder, since the path
    // text alone would not show where the links led.
    EXPECT_EQ(opened.st_ino, inner.st_ino) << path;
  }
  // A link on the way is followed, but one as the last level is not: "links/up/inner" opens above,
  // while "links/up" gives kLink. A "." level makes even a path from the root count as not
  // absolute.
  struct Case {
    std::string path;
    FolderCheck check;
  } cases[] = {{dir / "links/loop1/x", FolderCheck::kMissing},
               {dir / "data/file/x", FolderCheck::kMissing},
               {dir / "data/file", FolderCheck::kMissing},
               {dir / "data/nothing", FolderCheck::kMissing},
               // The system calls would stop at the NUL and name data/real.
               {dir / "data/real" + std::string(1, '\0') + "x", FolderCheck::kMissing},
               {dir / "data/real" + std::string(1, '\0'), FolderCheck::kMissing},
               {dir / "links/up", FolderCheck::kLink},
               {dir / "data/./real", FolderCheck::kNotAbsolute},
               {"data/real", FolderCheck::kNotAbsolute},
               {"", FolderCheck::kNotAbsolute}};
  for (const Case& c : cases) {
    const CleanableFolder folder = OpenCleanableFolder(c.path);
    EXPECT_EQ(folder.check, c.check) << c.path;
    EXPECT_EQ(folder.folder, nullptr) << c.path;
  }
}

}  // namespace
