// The trash: where an entry goes on which file system, which trash directories are
// refused, the names in the trash, the info files, and the trashes that walks leave out.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "shared/platform/textfile.h"
#include "shared/platform/trash.h"
#include "tests/support/environment.h"
#include "tests/support/filefixtures.h"
#include "tests/support/tempdir.h"

using namespace platform;

namespace fs = std::filesystem;

namespace {

class TrashTest : public ::testing::Test {
 protected:
  void SetUp() override { environment.set("XDG_DATA_HOME", (dir / "daten").c_str()); }

  // Moves dir/<relative> into the trash as a walk listed it.
  TrashResult Move(Trash& trash, const std::string& relative) {
    const std::string path = dir / relative;
    const std::string directory = path.substr(0, path.rfind('/'));
    const std::string name = path.substr(path.rfind('/') + 1);
    FileFinder finder(directory, "*.*", faAnyFile);
    FileEntry entry;
    while (finder.next(entry))
      if (entry.name == name) break;
    return trash.Move(finder.fd(), ResolvedPath(directory), name, ListedEntry::Of(entry, true));
  }
  std::string Info(const std::string& trash, const std::string& name) const {
    std::string text;
    ReadFileBytes(trash + "/info/" + name + ".trashinfo", text);
    return text;
  }

  ScopedEnvironment environment;
  TempDir dir;
};

// Two entries of one name get two names in the trash; so does a name that "files" holds
// without an info file. A name too long for its info file is cut.
TEST_F(TrashTest, EachEntryGetsANameOfItsOwnAndItsInfo) {
  std::string longName(250, 'x');
  for (const std::string& name :
       {std::string("a"), std::string("b/a"), std::string("c/a"), longName})
    dir.writeFile("baum/" + name, "inhalt " + name);
  dir.writeFile("daten/Trash/files/a.3", "ohne Info");
  Trash trash;
  for (const std::string& name :
       {std::string("a"), std::string("b/a"), std::string("c/a"), longName})
    EXPECT_EQ(Move(trash, "baum/" + name).outcome, TrashOutcome::kMoved) << name;

  const std::string home = dir / "daten/Trash";
  EXPECT_EQ(ListNames(home + "/files"),
            (std::vector<std::string>{"a", "a.2", "a.3", "a.4", longName.substr(0, 245)}));
  EXPECT_EQ(dir.readFile("daten/Trash/files/a.4"), "inhalt c/a");
  EXPECT_EQ(dir.readFile("daten/Trash/files/a.3"), "ohne Info");
  EXPECT_EQ(Info(home, "a.2").substr(0, 20 + ResolvedPath(dir.path()).size()),
            "[Trash Info]\nPath=" + ResolvedPath(dir.path()) + "/b");
  EXPECT_EQ(StatOf(home + "/info").st_mode & 0777, 0700u);  // made by the trash
}

// A move killed between its info file and its rename leaves the info file alone: the
// next move of that entry takes it over rather than leave it behind; one of another
// entry keeps its name.
TEST_F(TrashTest, AnInfoFileLeftByAKilledMoveOfTheSameEntryIsTakenOver) {
  dir.writeFile("baum/a", "a");
  dir.writeFile("baum/b", "b");
  const std::string base = ResolvedPath(dir / "baum");
  dir.writeFile("daten/Trash/info/a.trashinfo",
                "[Trash Info]\nPath=" + base + "/a\nDeletionDate=2020-01-01T00:00:00\n");
  dir.writeFile("daten/Trash/info/b.trashinfo",
                "[Trash Info]\nPath=" + base + "/anderes\nDeletionDate=2020-01-01T00:00:00\n");
  Trash trash;
  EXPECT_EQ(Move(trash, "baum/a").location, dir / "daten/Trash/files/a");
  EXPECT_EQ(Move(trash, "baum/b").location, dir / "daten/Trash/files/b.2");
  EXPECT_NE(Info(dir / "daten/Trash", "a"),
            "[Trash Info]\nPath=" + base + "/a\nDeletionDate=2020-01-01T00:00:00\n");
  EXPECT_EQ(ListNames(dir / "daten/Trash/info"),
            (std::vector<std::string>{"a.trashinfo", "b.2.trashinfo", "b.trashinfo"}));
}

// A move killed while it wrote the info file leaves a first part of it, or nothing in
// it: taken over as well; a part of another entry's keeps its name.
TEST_F(TrashTest, AnInfoFileCutShortByAKilledMoveIsTakenOver) {
  const std::string base = ResolvedPath(dir / "baum");
  const std::string infoOfA =
      "[Trash Info]\nPath=" + base + "/a\nDeletionDate=2020-01-01T00:00:00\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "daten/Trash/files/a"},
      {infoOfA.substr(0, 20), "daten/Trash/files/a"},
      {infoOfA.substr(0, infoOfA.find("Date=") + 7), "daten/Trash/files/a"},
      {"[Trash Info]\nPath=" + base + "/b", "daten/Trash/files/a.2"},
  };
  for (const auto& [left, expected] : cases) {
    fs::remove_all(dir / "daten");
    dir.writeFile("baum/a", "a");
    dir.writeFile("daten/Trash/info/a.trashinfo", left);
    Trash trash;
    EXPECT_EQ(Move(trash, "baum/a").location, dir / expected) << left;
    EXPECT_EQ(dir.readFile(expected), "a");
    const std::string info = Info(dir / "daten/Trash", expected.substr(expected.rfind('/') + 1));
    EXPECT_EQ(info.substr(0, info.find("DeletionDate=")), "[Trash Info]\nPath=" + base + "/a\n");
  }
}

TEST(TrashInfoPath, EscapesEveryByteButTheUnreservedAndTheSlash) {
  EXPECT_EQ(TrashInfoPathText("/home/anna/Brief an Jörg (2)%.odt"),
            "/home/anna/Brief%20an%20J%C3%B6rg%20%282%29%25.odt");
  EXPECT_EQ(TrashInfoPathText(std::string("a\xFF\n-._~z", 8)), "a%FF%0A-._~z");
}

// An entry changed since it was listed stays where it is, and leaves no info file.
TEST_F(TrashTest, AnEntryChangedSinceItWasListedStays) {
  dir.writeFile("baum/a", "vorher");
  FileFinder finder(dir / "baum", "*.*", faAnyFile);
  FileEntry entry;
  ASSERT_TRUE(finder.next(entry));
  std::ofstream(dir / "baum/a") << "nachher, länger";
  Trash trash;
  EXPECT_EQ(trash.Move(finder.fd(), dir / "baum", "a", ListedEntry::Of(entry, true)).outcome,
            TrashOutcome::kChanged);
  EXPECT_EQ(dir.readFile("baum/a"), "nachher, länger");
  EXPECT_TRUE(ListNames(dir / "daten/Trash/info").empty());
}

// On another file system: $topdir/.Trash/$uid only when .Trash is a real directory with
// the sticky bit, else $topdir/.Trash-$uid; one that is a link or somebody else's is
// never used, and nothing is written through it.
TEST_F(TrashTest, TopDirectoryTrashesAreUsedOnlyWhenSafe) {
  if (!RunningAsRoot()) GTEST_SKIP() << "another file system needs root to mount a tmpfs";
  const std::string uid = std::to_string(geteuid());
  struct Case {
    const char* name;
    std::function<void(const std::string& top)> prepare;
    const char* trash;  // where the entry goes below the top; nullptr: it stays
  };
  const std::vector<Case> cases = {
      {"nichts", [](const std::string&) {}, ".Trash-"},
      {"klebrig",
       [](const std::string& top) {
         fs::create_directory(top + "/.Trash");
         chmod((top + "/.Trash").c_str(), 01777);
       },
       ".Trash/"},
      {"ohne-klebebit", [](const std::string& top) { fs::create_directory(top + "/.Trash"); },
       ".Trash-"},
      {"verweis",
       [&](const std::string& top) {
         fs::create_directory(dir / "anderswo");
         fs::create_directory_symlink(dir / "anderswo", top + "/.Trash-" + uid);
       },
       nullptr},
      {"fremd",
       [&](const std::string& top) {
         fs::create_directory(top + "/.Trash-" + uid);
         chown((top + "/.Trash-" + uid).c_str(), 65534, 65534);
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string top = dir / c.name;
    TmpfsMount mounted(top, "1m");
    if (!mounted.mounted()) GTEST_SKIP() << mounted.failure();
    c.prepare(top);
    dir.writeFile(std::string(c.name) + "/sub/weg.txt", "w");
    Trash trash;
    const TrashResult result = Move(trash, std::string(c.name) + "/sub/weg.txt");
    if (!c.trash) {
      EXPECT_EQ(result.outcome, TrashOutcome::kNoTrash);
      EXPECT_TRUE(fs::exists(top + "/sub/weg.txt"));
      EXPECT_FALSE(fs::exists(dir / "anderswo/files"));
      continue;
    }
    const std::string where = top + "/" + c.trash + uid;
    ASSERT_EQ(result.outcome, TrashOutcome::kMoved);
    EXPECT_EQ(result.location, where + "/files/weg.txt");
    EXPECT_EQ(Info(where, "weg.txt").substr(0, 30), "[Trash Info]\nPath=sub/weg.txt\n");
    EXPECT_EQ(trash.UsedDirectories(), std::vector<std::string>{where});
  }
}

// Walks leave out the home trash wherever they meet it, and ".Trash" and ".Trash-<n>"
// in the top directory of a file system, nowhere else.
TEST_F(TrashTest, WalksLeaveOutTrashDirectories) {
  dir.writeFile("daten/Trash/files/x", "x");
  dir.makeDir("baum/.Trash-0");
  Trash trash;
  FileIdentity home, below;
  ASSERT_TRUE(IdentityOf(dir / "daten/Trash", false, home));
  ASSERT_TRUE(IdentityOf(dir / "baum/.Trash-0", false, below));
  FileFinder data(dir / "daten", "*.*", faAnyFile);
  FileFinder tree(dir / "baum", "*.*", faAnyFile);
  EXPECT_TRUE(trash.IsTrashDirectory(data.fd(), "Trash", home));
  EXPECT_FALSE(trash.IsTrashDirectory(tree.fd(), ".Trash-0", below));
  if (!RunningAsRoot()) GTEST_SKIP() << "a top directory of its own needs root to mount a tmpfs";
  TmpfsMount stick(dir / "stick", "1m");
  if (!stick.mounted()) GTEST_SKIP() << stick.failure();
  FileFinder top(dir / "stick", "*.*", faAnyFile);
  for (const char* name : {".Trash", ".Trash-1000"})
    EXPECT_TRUE(trash.IsTrashDirectory(top.fd(), name, below)) << name;
  for (const char* name : {".Trash-", ".Trash-x", "Trash"})
    EXPECT_FALSE(trash.IsTrashDirectory(top.fd(), name, below)) << name;
  EXPECT_EQ(MountTopOf(ResolvedPath(dir / "stick") + "/a/b", 0), ResolvedPath(dir / "stick"));
}

}  // namespace
