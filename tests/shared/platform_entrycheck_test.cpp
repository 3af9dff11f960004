// The check of an entry against its listing, and the replacing copy that makes it right
// before its rename: a target changed since it was listed is never replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "shared/platform/entrycheck.h"
#include "shared/platform/errorcodes.h"
#include "shared/platform/filecopy.h"
#include "shared/platform/fileservices.h"
#include "tests/support/filefixtures.h"
#include "tests/support/tempdir.h"

using namespace platform;

namespace fs = std::filesystem;

namespace {

// The entry as a walk lists it.
ListedEntry Listed(const std::string& directory, const std::string& name) {
  FileFinder finder(directory, "*.*", faAnyFile);
  FileEntry entry;
  while (finder.next(entry))
    if (entry.name == name) return ListedEntry::Of(entry, true);
  ADD_FAILURE() << "not listed: " << name;
  return {};
}

bool StillThere(const std::string& directory, const std::string& name, const ListedEntry& listed) {
  FileFinder finder(directory, "*.*", faAnyFile);
  return StillAsListed(finder.fd(), name, listed);
}

TEST(StillAsListed, TellsEveryChangeOfAnEntry) {
  TempDir dir;
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> change;  // nothing: unchanged
    bool still;
  };
  const std::vector<Case> cases = {
      {"unberuehrt", nullptr, true},
      {"gleiche-groesse", [](const std::string& p) { std::ofstream(p) << "xyz"; }, false},
      {"nur-zeit", [](const std::string& p) { SetTimes(p, 1000, 0); }, false},
      // Content and time as before, written anew: its change time tells.
      {"zeit-zurueck",
       [](const std::string& p) {
         const struct stat before = StatOf(p);
         std::ofstream(p) << "abd";
         SetTimes(p, before.st_mtim.tv_sec, before.st_mtim.tv_nsec);
       },
       false},
      {"ersetzt",
       [](const std::string& p) {
         std::ofstream(p + ".neu") << "abc";
         const struct stat before = StatOf(p);
         SetTimes(p + ".neu", before.st_mtim.tv_sec, before.st_mtim.tv_nsec);
         fs::rename(p + ".neu", p);
       },
       false},
      {"geloescht", [](const std::string& p) { fs::remove(p); }, false},
      {"verweis",
       [](const std::string& p) {
         fs::remove(p);
         fs::create_symlink("abc", p);
       },
       false},
  };
  for (const Case& c : cases) {
    dir.writeFile(c.name, "abc");
    SetTimes(dir / c.name, 500, 7);
  }
  for (const Case& c : cases) {
    const ListedEntry listed = Listed(dir.path(), c.name);
    if (c.change) c.change(dir / c.name);
    EXPECT_EQ(StillThere(dir.path(), c.name, listed), c.still) << c.name;
  }
}

// The target is saved by its user while the newer copy is being written: the copy is
// not put over it, the user's version and nothing else stays.
TEST(ReplacingCopy, ATargetChangedWhileTheCopyIsWrittenStays) {
  TempDir dir;
  dir.writeFile("quelle/brief.txt", std::string(200000, 'n'));
  dir.writeFile("ziel/brief.txt", "alt");
  dir.writeFile("ziel/ruhig.txt", "alt");
  dir.writeFile("quelle/ruhig.txt", "neu");
  const ListedEntry listed = Listed(dir / "ziel", "brief.txt");
  const ListedEntry quiet = Listed(dir / "ziel", "ruhig.txt");
  bool saved = false;
  SetCopyStepHookForTesting([&] {
    if (saved) return;
    dir.writeFile("ziel/brief.txt", "vom Benutzer gespeichert");
    saved = true;
  });
  EXPECT_EQ(CopyFileBelowRoot(dir / "quelle/brief.txt", -1, dir / "ziel", "brief.txt", true, false,
                              &listed)
                .code,
            kErrorTargetChanged);
  SetCopyStepHookForTesting({});
  EXPECT_EQ(dir.readFile("ziel/brief.txt"), "vom Benutzer gespeichert");
  EXPECT_EQ(CopyFileBelowRoot(dir / "quelle/ruhig.txt", -1, dir / "ziel", "ruhig.txt", true, false,
                              &quiet)
                .code,
            0);
  EXPECT_EQ(dir.readFile("ziel/ruhig.txt"), "neu");
  EXPECT_EQ(ListNames(dir / "ziel"), (std::vector<std::string>{"brief.txt", "ruhig.txt"}));
}

// The same where the copy needs a hidden name from the start (a file system without
// unnamed files), and for a link.
TEST(ReplacingCopy, TheCheckHoldsWithoutUnnamedFilesAndForLinks) {
  if (!RunningAsRoot()) GTEST_SKIP() << "a ramfs needs root";
  TempDir dir;
  TmpfsMount ramfs(dir / "ziel", "1m", "ramfs");
  if (!ramfs.mounted()) GTEST_SKIP() << ramfs.failure();
  dir.writeFile("quelle/a.txt", "neu");
  fs::create_symlink("neues-ziel", dir / "quelle/verweis");
  dir.writeFile("ziel/a.txt", "alt");
  fs::create_symlink("altes-ziel", dir / "ziel/verweis");
  for (const char* name : {"a.txt", "verweis"}) {
    const ListedEntry listed = Listed(dir / "ziel", name);
    SetTimes(dir / ("ziel/" + std::string(name)), 1000, 0);  // touched since
    EXPECT_EQ(CopyFileBelowRoot(dir / ("quelle/" + std::string(name)), -1, dir / "ziel", name, true,
                                false, &listed)
                  .code,
              kErrorTargetChanged)
        << name;
  }
  EXPECT_EQ(dir.readFile("ziel/a.txt"), "alt");
  EXPECT_EQ(fs::read_symlink(dir / "ziel/verweis"), "altes-ziel");
  EXPECT_EQ(ListNames(dir / "ziel"), (std::vector<std::string>{"a.txt", "verweis"}));
}

}  // namespace
