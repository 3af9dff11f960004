// arkivo.dat at byte level: records built by hand, read and written by the store.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "arkivo/store/backups.h"
#include "tests/arkivo/store/store_fixture.h"

namespace {

// A text field: length byte, the code page 1252 bytes, filler up to the capacity.
std::string Field(const std::string& cp1252, size_t capacity, char filler) {
  std::string field(1, static_cast<char>(cp1252.size()));
  field += cp1252;
  field += std::string(capacity - cp1252.size(), filler);
  return field;
}

struct HandRecord {
  std::string name, lstFile, extFile, datFile, target;  // code page 1252 bytes
  std::string lastDate, lastTime;                       // 8 bytes each, little-endian

  // filler: the meaningless bytes behind each text and in the padding.
  std::string Bytes(char filler) const {
    return Field(name, 20, filler) + Field(lstFile, 20, filler) + Field(extFile, 20, filler) +
           Field(datFile, 20, filler) + Field(target, 255, filler) + std::string(4, filler) +
           lastDate + lastTime;
  }
};

// 37674.0 is 22.02.2003, 0.75 is 18:00.
const HandRecord kBriefe = {"Briefe",
                            "Briefe.lst",
                            "Briefe.ext",
                            "Briefe.dat",
                            "/media/sicherung",
                            std::string("\x00\x00\x00\x00\x40\x65\xE2\x40", 8),
                            std::string("\x00\x00\x00\x00\x00\x00\xE8\x3F", 8)};
// Umlauts and ß in code page 1252; 38000.5 and 0.3125 (07:30).
const HandRecord kGruesse = {
    "Gr\xFC\xDF"
    "e & Fotos",
    "Gr\xFC\xDF"
    "e&Fo.lst",
    "Gr\xFC\xDF"
    "e&Fo.ext",
    "Gr\xFC\xDF"
    "e&Fo.dat",
    "/home/j\xF6rg/Sicherung",
    std::string("\x00\x00\x00\x00\x10\x8E\xE2\x40", 8),
    std::string("\x00\x00\x00\x00\x00\x00\xD4\x3F", 8)};

const tBackup kBriefeInMemory = {"Briefe",           "Briefe.lst", "Briefe.ext", "Briefe.dat",
                                 "/media/sicherung", 37674.0,      0.75};
const tBackup kGruesseInMemory = {"Grüße & Fotos", "Grüße&Fo.lst",         "Grüße&Fo.ext",
                                  "Grüße&Fo.dat",  "/home/jörg/Sicherung", 38000.5,
                                  0.3125};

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

}  // namespace
