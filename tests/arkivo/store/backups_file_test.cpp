// arkivo.dat at byte level: records built by hand, read and written by the store.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "arkivo/store/backups.h"
#include "tests/arkivo/store/handrecord.h"
#include "tests/arkivo/store/store_fixture.h"
#include "tests/support/childprocess.h"

namespace {

using namespace handrecord;

using DefinitionsFileTest = StoreTest;

TEST_F(DefinitionsFileTest, HandBuiltFileOf721BytesLoadsTwoRecordsExactly) {
  const std::string file = kBriefe.Bytes('x') + kGruesse.Bytes('\x7F') + "y";
  ASSERT_EQ(file.size(), 721u);
  ASSERT_EQ(kBriefe.Bytes('x').size(), kBackupRecordSize);
  WriteDataFile("arkivo.dat", file);

  ASSERT_TRUE(backups.LoadBackups());
  ASSERT_EQ(backups.Count(), 2);
  tBackup first, second;
  ASSERT_TRUE(backups.GetBackup(0, first));
  ASSERT_TRUE(backups.GetBackup(1, second));
  EXPECT_EQ(first, kBriefeInMemory);
  EXPECT_EQ(second, kGruesseInMemory);
}

TEST_F(DefinitionsFileTest, SaveWritesTheRecordsByteForByte) {
  backups.SetBackupTime(backups.AddBackup("Briefe", "/media/sicherung", 0.0, 0.0), 37674.0, 0.75);
  const int32_t index = backups.AddBackup("Grüße & Fotos", "/home/jörg/Sicherung", 0.0, 0.0);
  backups.SetBackupTime(index, 38000.5, 0.3125);

  ASSERT_EQ(backups.SaveBackups(), 0);
  EXPECT_EQ(ReadDataFile("arkivo.dat"), kBriefe.Bytes('\0') + kGruesse.Bytes('\0'));
}

TEST_F(DefinitionsFileTest, ShortFileLoadsNothingAndMissingFileIsNoError) {
  EXPECT_TRUE(backups.LoadBackups());
  EXPECT_EQ(backups.Count(), 0);

  WriteDataFile("arkivo.dat", kBriefe.Bytes('\0').substr(0, 359));
  EXPECT_TRUE(backups.LoadBackups());
  EXPECT_EQ(backups.Count(), 0);
}

TEST_F(DefinitionsFileTest, RecordsWithBlankNamesAreNotWritten) {
  backups.AddBackup("Erste", "/ziel", 0.0, 0.0);
  backups.AddBackup("   ", "/ziel", 0.0, 0.0);
  backups.AddBackup(" \t\r", "/ziel", 0.0, 0.0);
  backups.AddBackup("Letzte", "/ziel", 0.0, 0.0);
  ASSERT_EQ(backups.SaveBackups(), 0);

  tBackups reloaded;
  ASSERT_TRUE(reloaded.LoadBackups());
  EXPECT_EQ(reloaded.GetNames(), "Erste\rLetzte");
}

TEST_F(DefinitionsFileTest, EmptyListDeletesTheFile) {
  WriteDataFile("arkivo.dat", kBriefe.Bytes('\0'));
  ASSERT_TRUE(backups.LoadBackups());
  backups.DeleteBackup(0);

  EXPECT_EQ(backups.SaveBackups(), 0);
  EXPECT_FALSE(DataFileExists("arkivo.dat"));
  EXPECT_EQ(backups.SaveBackups(), 0);  // nothing left to delete is no error
}

TEST_F(DefinitionsFileTest, FileThatExistsButCannotBeReadIsReported) {
  temp.makeDir("elsewhere");
  DataDir();
  std::filesystem::create_symlink(temp / "elsewhere", dataDir + "arkivo.dat");

  EXPECT_FALSE(backups.LoadBackups());
  EXPECT_EQ(backups.Count(), 0);
}

// A data directory that may be read but not searched: arkivo.dat is listed there, yet
// it cannot be examined. Taken for a missing file, the start would load no definition
// and the end would delete the file.
TEST_F(DefinitionsFileTest, FileThatCannotBeExaminedIsNeitherLoadedAsNoneNorDeleted) {
  WriteDataFile("arkivo.dat", kBriefe.Bytes('\0'));
  ASSERT_EQ(chmod(temp.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(dataDir.c_str(), 0744), 0);
  const std::string result = RunAsOrdinaryUser([&] {
    tBackups store;
    // Saving no definitions deletes the file: a failure that leaves it must show.
    return std::string(store.LoadBackups() ? "loaded" : "refused") + " " +
           (store.SaveBackups() == 0 ? "saved" : "failed");
  });
  ASSERT_EQ(chmod(dataDir.c_str(), 0755), 0);
  EXPECT_EQ(result, "refused failed");
  EXPECT_EQ(ReadDataFile("arkivo.dat"), kBriefe.Bytes('\0'));
}

TEST_F(DefinitionsFileTest, FailedWriteIsReportedAndLeavesNoPartialFile) {
  WriteDataFile("arkivo.dat/kept", "inhalt");  // a directory stands where the file goes
  backups.AddBackup("Briefe", "/ziel", 0.0, 0.0);

  EXPECT_NE(backups.SaveBackups(), 0);
  EXPECT_EQ(ReadDataFile("arkivo.dat/kept"), "inhalt");
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dataDir)) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1) << "a temporary file was left behind";
}

TEST_F(DefinitionsFileTest, SaveReplacesTheWholeFile) {
  WriteDataFile("arkivo.dat", kBriefe.Bytes('\0') + kGruesse.Bytes('\0'));
  ASSERT_TRUE(backups.LoadBackups());
  backups.DeleteBackup(0);

  ASSERT_EQ(backups.SaveBackups(), 0);
  EXPECT_EQ(ReadDataFile("arkivo.dat"), kGruesse.Bytes('\0'));
}

// An arkivo.dat kept elsewhere through a link (a synchronised folder, say) stays a link:
// the file it names gets the records.
TEST_F(DefinitionsFileTest, LinkedFileStaysALinkAndItsTargetGetsTheRecords) {
  temp.writeFile("sync/arkivo.dat", kBriefe.Bytes('\0'));
  DataDir();
  std::filesystem::create_symlink(temp / "sync/arkivo.dat", dataDir + "arkivo.dat");
  ASSERT_TRUE(backups.LoadBackups());
  backups.SetBackupTime(backups.AddBackup("Grüße & Fotos", "/home/jörg/Sicherung", 0.0, 0.0),
                        38000.5, 0.3125);

  ASSERT_EQ(backups.SaveBackups(), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dataDir + "arkivo.dat"));
  EXPECT_EQ(temp.readFile("sync/arkivo.dat"), kBriefe.Bytes('\0') + kGruesse.Bytes('\0'));
}

}  // namespace
