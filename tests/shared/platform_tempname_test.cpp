#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "shared/platform/fdguard.h"
#include "shared/platform/filetime.h"
#include "shared/platform/tempname.h"
#include "tests/support/childprocess.h"
#include "tests/support/filefixtures.h"
#include "tests/support/tempdir.h"

using namespace platform;

namespace {

TEST(TempSiblingName, AHiddenNameOnlyArkivoMakesBesideTheTarget) {
  const std::string temp = TempSiblingName("/ziel/Briefe/datei.txt");
  ASSERT_EQ(temp.size(), std::string("/ziel/Briefe/.datei.txt.~arkivoABCDEF").size());
  EXPECT_TRUE(temp.starts_with("/ziel/Briefe/.datei.txt.~arkivo")) << temp;
  EXPECT_EQ(TempSiblingOf(temp.substr(temp.rfind('/') + 1)), "datei.txt");
  EXPECT_NE(TempSiblingName("datei.txt"), TempSiblingName("datei.txt"));

  // A long name is cut, so that the temporary name still fits the 255 bytes of a name.
  const std::string longName(255, 'n');
  const std::string longTemp = TempSiblingName(longName);
  EXPECT_EQ(longTemp.size(), 255u);
  EXPECT_EQ(TempSiblingOf(longTemp), longName.substr(0, 240));
}

// Names that a user's files may carry, also those of earlier versions' temporary copies.
TEST(TempSiblingOf, OnlyNamesArkivoMakes) {
  for (const char* name :
       {".datei.txt.VUVGaP", "datei.txt.~arkivoVUVGaP", ".datei.txt.~arkivo",
        ".datei.txt.~arkivoVUVGa!", "..~arkivoVUVGaP", ".~arkivoVUVGaP", ".datei.txt~arkivoVUVGaP"})
    EXPECT_EQ(TempSiblingOf(name), "") << name;
  EXPECT_EQ(TempSiblingOf(".a.~arkivo123xyZ"), "a");
}

class SweepTest : public ::testing::Test {
 protected:
  int64_t StaleFromNow() { return FileStampClockAfterChangesIn(dir.path()); }
  int Sweep(int64_t staleBefore, int sourceFd = -1, TakenNames* taken = nullptr) {
    FdGuard fd(open((dir / "ziel").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return SweepTargetDirectory(fd.get(), staleBefore, sourceFd, taken);
  }

  TempDir dir;
};

// Left over: our names, changed before the run began, whatever their last-write time
// (a copy takes it from its source, 2099 included). A file or link of ours is removed;
// a folder of such a name, the user's files of similar names and an entry changed
// since the run began (a copy under way) stay.
TEST_F(SweepTest, RemovesOurStaleFilesAndLinksOnly) {
  dir.writeFile("ziel/.brief.txt.~arkivoAbCdEf", "left over");
  dir.writeFile("ziel/.zukunft.txt.~arkivoAbCdEf", "left over, from the future");
  SetTimes(dir / "ziel/.zukunft.txt.~arkivoAbCdEf", 4'070'908'800, 0);  // 01.01.2099
  ASSERT_EQ(symlink("irgendwo", (dir / "ziel/.verweis.~arkivo123456").c_str()), 0);
  dir.makeDir("ziel/.ordner.~arkivoAbCdEf");
  dir.writeFile("ziel/.brief.txt.VUVGaP", "the user's");
  dir.writeFile("ziel/brief.txt.~arkivoAbCdEf", "the user's");
  dir.writeFile("ziel/brief.txt", "the backup's");
  const int64_t runBegan = StaleFromNow();
  dir.writeFile("ziel/.unterwegs.txt.~arkivoXyZxyZ", "a copy under way");
  SetTimes(dir / "ziel/.unterwegs.txt.~arkivoXyZxyZ", 946'684'800, 0);  // 01.01.2000

  TakenNames taken;
  EXPECT_EQ(Sweep(runBegan, -1, &taken), 0);

  EXPECT_EQ(ListNames(dir / "ziel"),
            (std::vector<std::string>{".brief.txt.VUVGaP", ".ordner.~arkivoAbCdEf",
                                      ".unterwegs.txt.~arkivoXyZxyZ", "brief.txt",
                                      "brief.txt.~arkivoAbCdEf"}));
  // What stays, but folders, is taken.
  ASSERT_TRUE(taken.complete());
  for (const char* name : {".brief.txt.VUVGaP", ".unterwegs.txt.~arkivoXyZxyZ", "brief.txt",
                           "brief.txt.~arkivoAbCdEf"})
    EXPECT_TRUE(taken.Contains(name)) << name;
  for (const char* name :
       {".brief.txt.~arkivoAbCdEf", ".ordner.~arkivoAbCdEf", "brief", "", "brief.txt2", "a"})
    EXPECT_FALSE(taken.Contains(name)) << name;
}

// A source file of such a name is the user's, and so is its copy in the backup.
TEST_F(SweepTest, ANameTheSourceHoldsStays) {
  dir.writeFile("quelle/.a.~arkivoAbCdEf", "the user's");
  dir.writeFile("ziel/.a.~arkivoAbCdEf", "its copy");
  dir.writeFile("ziel/.b.~arkivoAbCdEf", "left over");
  const int64_t runBegan = StaleFromNow();
  FdGuard source(open((dir / "quelle").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

  EXPECT_EQ(Sweep(runBegan, source.get()), 0);

  EXPECT_EQ(ListNames(dir / "ziel"), std::vector<std::string>{".a.~arkivoAbCdEf"});
}

// A directory that cannot be listed tells no names; ours may be asked by name.
TEST_F(SweepTest, AListingThatFailsKnowsNoName) {
  dir.writeFile("ziel/brief.txt", "x");
  chmod(dir.path().c_str(), 0755);
  chmod((dir / "ziel").c_str(), 0311);
  const std::string seen = RunAsOrdinaryUser([&] {
    FdGuard fd(open((dir / "ziel").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    TakenNames taken;
    const int code = SweepTargetDirectory(fd.get(), FileStampClockNow(), -1, &taken);
    return std::to_string(code) + (taken.complete() ? " complete" : " unknown");
  });
  EXPECT_EQ(seen, "5 unknown");
}

// Data files: every temporary file of a name of ours, whatever its time, also under the
// names of earlier versions.
TEST(RemoveTempSiblings, RemovesTheTemporaryFilesOfNamesOfOurs) {
  TempDir dir;
  dir.writeFile(".arkivo.dat.~arkivoAbCdEf", "x");
  dir.writeFile(".arkivo.dat.AbCdEf", "x");
  dir.writeFile(".fremd.txt.~arkivoAbCdEf", "x");
  dir.writeFile(".fremd.txt.AbCdEf", "x");
  EXPECT_EQ(
      RemoveTempSiblings(dir.path(), [](std::string_view name) { return name == "arkivo.dat"; }),
      0);
  EXPECT_EQ(ListNames(dir.path()),
            (std::vector<std::string>{".fremd.txt.AbCdEf", ".fremd.txt.~arkivoAbCdEf"}));
  EXPECT_EQ(RemoveTempSiblings(dir / "fehlt", [](std::string_view) { return true; }), 0);
}

}  // namespace
