#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shared/platform/errorcodes.h"
#include "shared/platform/targetlevel.h"
#include "tests/support/childprocess.h"
#include "tests/support/tempdir.h"

using namespace platform;

namespace {

using Presence = TargetLevel::Presence;

// "P" present, "M" missing, "?" unknown.
std::string Letters(TargetLevel& level, std::initializer_list<const char*> names) {
  std::string letters;
  for (const char* name : names) {
    const Presence presence = level.Find(name);
    letters += presence == Presence::Present ? 'P' : presence == Presence::Missing ? 'M' : '?';
  }
  return letters;
}

TEST(TargetLevel, FindsFilesAndLinksButNotDirectories) {
  TempDir dir;
  dir.writeFile("ziel/A/datei", "x");
  dir.makeDir("ziel/A/ordner");
  ASSERT_EQ(symlink("nirgends", (dir / "ziel/A/verweis").c_str()), 0);

  TargetLevel level(dir / "ziel", dir / "ziel/A/");
  ASSERT_TRUE(level.present());
  EXPECT_EQ(Letters(level, {"datei", "verweis", "ordner", "fehlt"}), "PPMM");
  EXPECT_EQ(level.error(), 0);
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
  EXPECT_EQ(Letters(row, {"eine.txt"}), "P");
  TargetLevel below(row, "aktuell");
  EXPECT_FALSE(below.present());
  TargetLevel deeper(below, "tief");
  EXPECT_EQ(Letters(deeper, {"datei"}), "M");
  TargetLevel byPath(dir / "ziel", dir / "ziel/A/aktuell/tief");
  EXPECT_EQ(Letters(byPath, {"datei"}), "M");
  EXPECT_EQ(row.error() + below.error() + deeper.error() + byPath.error(), 0);
}

TEST(TargetLevel, MissingLevelsFilesInTheWayDotDotAndPathsElsewhereAreAbsent) {
  TempDir dir;
  dir.writeFile("ziel/datei", "x");
  dir.writeFile("ziel/A/x", "x");
  dir.writeFile("zielneben/x", "x");
  for (const char* directory :
       {"ziel/fehlt", "ziel/datei", "ziel/A/..", "ziel/../ziel", "zielneben", "anderswo/ziel"}) {
    SCOPED_TRACE(directory);
    TargetLevel level(dir / "ziel", dir / directory);
    EXPECT_FALSE(level.present());
    EXPECT_EQ(Letters(level, {"x"}), "M");
    EXPECT_EQ(level.error(), 0);
  }
  EXPECT_FALSE(TargetLevel(dir / "fehlt", dir / "fehlt").present());
  TargetLevel root(dir / "ziel/", dir / "ziel");
  EXPECT_EQ(Letters(root, {"datei"}), "P");
  TargetLevel slash(dir / "ziel", dir / "ziel/");
  EXPECT_EQ(Letters(slash, {"datei"}), "P");
  TargetLevel below(root, "A");
  EXPECT_EQ(Letters(below, {"x"}), "P");
  // The root "/" takes every absolute path.
  TargetLevel fromTop("/", dir / "ziel/A");
  EXPECT_EQ(Letters(fromTop, {"x"}), "P");
}

// Without read permission the level cannot be listed; its names are asked one by one.
// Without leave to search it, its listing still tells.
TEST(TargetLevel, LevelThatMayBeSearchedOrListedStillTells) {
  TempDir dir;
  dir.writeFile("ziel/A/datei", "x");
  dir.makeDir("ziel/A/ordner");
  dir.writeFile("ziel/B/datei", "x");
  dir.makeDir("ziel/B/ordner");
  chmod(dir.path().c_str(), 0755);
  chmod((dir / "ziel/A").c_str(), 0311);
  chmod((dir / "ziel/B").c_str(), 0444);
  const std::string result = RunAsOrdinaryUser([&] {
    std::string text;
    for (const char* level : {"ziel/A", "ziel/B"}) {
      TargetLevel opened(dir / "ziel", dir / level);
      text += std::to_string(opened.present()) + Letters(opened, {"datei", "ordner", "fehlt"}) +
              std::to_string(opened.error()) + " ";
    }
    return text;
  });
  EXPECT_EQ(result, "1PMM0 1PMM0 ");
}

// A level that may be neither listed nor searched cannot tell: its names are neither
// present nor missing, and it says why. A level below it inherits that, and the
// failure stays with the level that cannot be read; a level whose own place cannot be
// reached from the root is the one that cannot be read.
TEST(TargetLevel, LevelThatCannotBeReadCannotTell) {
  TempDir dir;
  dir.writeFile("ziel/A/datei", "x");
  dir.writeFile("ziel/A/sub/tief", "x");
  chmod(dir.path().c_str(), 0755);
  chmod((dir / "ziel/A").c_str(), 0);
  const std::string result = RunAsOrdinaryUser([&] {
    auto state = [](TargetLevel& level, std::initializer_list<const char*> names) {
      return Letters(level, names) + std::to_string(level.error()) +
             (level.errorIsInherited() ? "i" : "") + " ";
    };
    TargetLevel a(dir / "ziel", dir / "ziel/A");
    TargetLevel sub(a, "sub");
    std::string text = state(sub, {"tief"}) + state(a, {}) + state(a, {"datei"});
    TargetLevel subByPath(dir / "ziel", dir / "ziel/A/sub");
    text += state(subByPath, {"tief"});
    // A level below an absent one is absent, not unknown.
    TargetLevel missing(dir / "ziel", dir / "ziel/fehlt");
    TargetLevel belowMissing(missing, "sub");
    return text + state(belowMissing, {"tief"});
  });
  EXPECT_EQ(result, "?5i 5 ?5 ?5 M0 ");
}

}  // namespace
