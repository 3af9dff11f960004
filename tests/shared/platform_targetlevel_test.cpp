#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shared/platform/targetlevel.h"
#include "tests/support/childprocess.h"
#include "tests/support/tempdir.h"

using namespace platform;

namespace {

TEST(TargetLevel, FindsFilesAndLinksButNotDirectories) {
  TempDir dir;
  dir.writeFile("ziel/A/datei", "x");
  dir.makeDir("ziel/A/ordner");
  ASSERT_EQ(symlink("nirgends", (dir / "ziel/A/verweis").c_str()), 0);

  TargetLevel level(dir / "ziel", dir / "ziel/A/");
  ASSERT_TRUE(level.present());
  EXPECT_TRUE(level.HoldsFile("datei"));
  EXPECT_TRUE(level.HoldsFile("verweis"));
  EXPECT_FALSE(level.HoldsFile("ordner"));
  EXPECT_FALSE(level.HoldsFile("fehlt"));
}

// Only the root may be reached through a link; a link below it is an absent level.
TEST(TargetLevel, NoLinkBelowTheRootIsFollowed) {
  TempDir dir;
  dir.writeFile("anderswo/tief/datei", "x");
  dir.makeDir("wirklich/A");
  ASSERT_EQ(symlink((dir / "wirklich").c_str(), (dir / "ziel").c_str()), 0);
  ASSERT_EQ(symlink((dir / "anderswo").c_str(), (dir / "wirklich/A/aktuell").c_str()), 0);
  dir.writeFile("wirklich/A/eine.txt", "x");

  TargetLevel row(dir / "ziel", dir / "ziel/A");
  ASSERT_TRUE(row.present());
  EXPECT_TRUE(row.HoldsFile("eine.txt"));
  TargetLevel below(row, "aktuell");
  EXPECT_FALSE(below.present());
  EXPECT_FALSE(TargetLevel(below, "tief").HoldsFile("datei"));
  EXPECT_FALSE(TargetLevel(dir / "ziel", dir / "ziel/A/aktuell/tief").HoldsFile("datei"));
}

TEST(TargetLevel, MissingLevelsFilesInTheWayDotDotAndPathsElsewhereAreAbsent) {
  TempDir dir;
  dir.writeFile("ziel/datei", "x");
  dir.writeFile("ziel/A/x", "x");
  dir.writeFile("zielneben/x", "x");
  for (const char* directory :
       {"ziel/fehlt", "ziel/datei", "ziel/A/..", "ziel/../ziel", "zielneben", "anderswo/ziel"}) {
    SCOPED_TRACE(directory);
    EXPECT_FALSE(TargetLevel(dir / "ziel", dir / directory).present());
  }
  EXPECT_FALSE(TargetLevel(dir / "fehlt", dir / "fehlt").present());
  EXPECT_TRUE(TargetLevel(dir / "ziel/", dir / "ziel").HoldsFile("datei"));
  EXPECT_TRUE(TargetLevel(dir / "ziel", dir / "ziel/").HoldsFile("datei"));
  EXPECT_TRUE(TargetLevel(TargetLevel(dir / "ziel", dir / "ziel"), "A").HoldsFile("x"));
  // The root "/" takes every absolute path.
  EXPECT_TRUE(TargetLevel("/", dir / "ziel/A").HoldsFile("x"));
}

// Without read permission the level cannot be listed; its names are asked one by one.
TEST(TargetLevel, LevelThatMayBeSearchedButNotReadIsAskedNameByName) {
  TempDir dir;
  dir.writeFile("ziel/A/datei", "x");
  dir.makeDir("ziel/A/ordner");
  chmod(dir.path().c_str(), 0755);
  chmod((dir / "ziel/A").c_str(), 0311);
  const std::string result = RunAsOrdinaryUser([&] {
    TargetLevel level(dir / "ziel", dir / "ziel/A");
    return std::to_string(level.present()) + std::to_string(level.HoldsFile("datei")) +
           std::to_string(level.HoldsFile("ordner")) + std::to_string(level.HoldsFile("fehlt"));
  });
  EXPECT_EQ(result, "1100");
}

}  // namespace
