#include "arkivo/engine/walkrule.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/filefixtures.h"
#include "tests/support/tempdir.h"

using namespace engine;
using namespace platform;

namespace {

// The entries of a directory as the enumerator gives them, by name.
std::map<std::string, FileEntry> Entries(const std::string& directory) {
  std::map<std::string, FileEntry> entries;
  FileFinder finder(directory, "*.*", faAnyFile);
  for (FileEntry entry; finder.next(entry);) entries[entry.name] = entry;
  return entries;
}

TEST(TargetRootOf, IsTheRowTargetWithoutItsLastLevel) {
  EXPECT_EQ(TargetRootOf("/media/sicherung/Daten"), "/media/sicherung");
  EXPECT_EQ(TargetRootOf("/media/sicherung/"), "/media/sicherung");  // a source "/"
  EXPECT_EQ(TargetRootOf("/Daten"), "/");
}

TEST(WalkRule, FilesLinksAndDirectoriesTakePartSpecialFilesAndTheTargetDoNot) {
  TempDir dir;
  dir.writeFile("quelle/datei", "x");
  dir.makeDir("quelle/ordner");
  std::filesystem::create_directory_symlink(dir / "quelle/ordner", dir / "quelle/verweis");
  ASSERT_EQ(mkfifo((dir / "quelle/fifo").c_str(), 0600), 0);
  ASSERT_NO_FATAL_FAILURE(MakeSocket(dir / "quelle/socket"));
  dir.makeDir("quelle/Sicherung/quelle");
  // A link to the target root is a link like any other: taken as itself, not followed.
  std::filesystem::create_directory_symlink(dir / "quelle/Sicherung", dir / "quelle/zum-ziel");

  WalkRule rule(dir / "quelle/Sicherung/quelle");
  EXPECT_EQ(rule.TargetRoot(), dir / "quelle/Sicherung");
  const std::map<std::string, bool> expected = {
      {"datei", true},   {"ordner", true},     {"verweis", true}, {"fifo", false},
      {"socket", false}, {"Sicherung", false}, {"zum-ziel", true}};
  std::map<std::string, bool> taken;
  for (const auto& [name, entry] : Entries(dir / "quelle")) taken[name] = rule.TakesPart(entry);
  EXPECT_EQ(taken, expected);

  // The row's own target directory, where the walk meets it.
  EXPECT_FALSE(rule.TakesPart(Entries(dir / "quelle/Sicherung").at("quelle")));
}

// The run makes a missing target with its first copy: the rule finds it then.
TEST(WalkRule, ATargetMadeDuringTheWalkIsFoundWhenItExists) {
  TempDir dir;
  dir.makeDir("quelle/vorher");
  WalkRule rule(dir / "quelle/Sicherung/quelle");
  EXPECT_TRUE(rule.TakesPart(Entries(dir / "quelle").at("vorher")));
  dir.makeDir("quelle/Sicherung/quelle");
  const auto entries = Entries(dir / "quelle");
  EXPECT_TRUE(rule.TakesPart(entries.at("vorher")));
  EXPECT_FALSE(rule.TakesPart(entries.at("Sicherung")));
}

// The target root the user entered may be a link; the directory it leads to is the
// target. The row's target directory counts only as a real directory: a link there
// never hides a source directory from the walk.
TEST(WalkRule, TargetRootThroughALinkAndRowTargetOnlyAsARealDirectory) {
  TempDir dir;
  dir.makeDir("quelle/platte");
  dir.makeDir("quelle/andere");
  std::filesystem::create_directory_symlink(dir / "quelle/platte", dir / "ziel");
  std::filesystem::create_directory_symlink(dir / "quelle/andere", dir / "ziel/quelle");

  WalkRule rule(dir / "ziel/quelle");
  const auto entries = Entries(dir / "quelle");
  EXPECT_FALSE(rule.TakesPart(entries.at("platte")));
  EXPECT_TRUE(rule.TakesPart(entries.at("andere")));
}

}  // namespace
