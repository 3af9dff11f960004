/*
 * Checks how backup definitions are held in memory and tied to their files in the data directory.
 * A definition is added, gets file names that no entry there uses yet, and is then read, changed
 * or deleted by its index. Adding only picks the names, so the tests write the files themselves
 * before they look at clashes, reading or deletion. The global CurrentBackup is shared with the
 * code under test, while the aliases of StoreTest just give each group its own suite name.
 */
#include "arkivo/store/backups.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shared/datevalue.h"
#include "tests/arkivo/store/store_fixture.h"
#include "tests/support/childprocess.h"

using namespace shared;

namespace {

TEST(DataDir, CreatesTheDirectoryWithItsMissingLevels) {
  TempDir temp;
  SetDataDirForTesting(temp / "a/b/AKDaten/");
  EXPECT_EQ(DataDir(), temp / "a/b/AKDaten/");
  EXPECT_TRUE(std::filesystem::is_directory(temp / "a/b/AKDaten"));
  // No fixture restores the setting here, and temp goes away at the end of the test. Left in
  // place, the setting could hand later tests a path that is gone.
  SetDataDirForTesting(std::string());
}

struct NameCase {
  std::string name;
  std::vector<std::string> existing;  // entries already in the data directory
  std::string expected;
};

using MakeListFileNameTest = StoreTest;

// The name loses its spaces and is cut to 8 characters, counted as characters and not as bytes: "
// Grüße an alle" becomes "Grüßeana". If the name with its extension is taken, a counter from 1
// follows the cut stem, so the result can be longer than 8. A slash turns into an underscore, a
// character outside code page 1252 into a question mark.
TEST_F(MakeListFileNameTest, StemCounterAndUnsafeCharacters) {
  const NameCase cases[] = {
      {"Meine Daten", {}, "MeineDat.lst"},
      {"Meine Daten", {"MeineDat.lst"}, "MeineDat1.lst"},
      {"Meine Daten", {"MeineDat.lst", "MeineDat1.lst"}, "MeineDat2.lst"},
      {"Meine Daten", {"MeineDat.ext"}, "MeineDat.lst"},  // another extension is no clash
      {"Fotos 2003", {}, "Fotos200.lst"},
      {"A B", {}, "AB.lst"},
      {"  Grüße an alle", {}, "Grüßeana.lst"},
      {"X",
       {"X.lst", "X1.lst", "X2.lst", "X3.lst", "X4.lst", "X5.lst", "X6.lst", "X7.lst", "X8.lst",
        "X9.lst"},
       "X10.lst"},
      {"Ordner", {"Ordner.lst/"}, "Ordner1.lst"},  // a directory of that name is taken too
      {"../../etc/x", {}, ".._.._et.lst"},         // never a path out of the data directory
      {"日本 語", {}, "???.lst"},
  };
  for (const NameCase& c : cases) {
    // Leftovers would count as clashes: the files of the third case would turn the fourth result
    // into MeineDat2.lst.
    std::filesystem::remove_all(dataDir);
    for (const std::string& entry : c.existing) {
      if (entry.ends_with('/'))
        temp.makeDir("AKDaten/" + entry);
      else
        WriteDataFile(entry);
    }
    EXPECT_EQ(MakeListFileName(c.name, "lst"), c.expected) << c.name;
  }
}

using BackupsTest = StoreTest;

// AddBackup returns the index of the new record. The name is cut to 20 characters, so the second
// one ends after "mit", and its three files share the stem "EineBeze".
TEST_F(BackupsTest, AddBackupAppendsWithFileNamesAndCreatesNoFile) {
  EXPECT_EQ(backups.AddBackup("Meine Daten", "/ziel", 0.0, 0.0), 0);
  EXPECT_EQ(backups.AddBackup("Eine Bezeichnung mit 25 Z", "/ziel2", 1.0, 0.5), 1);

  tBackup second;
  ASSERT_TRUE(backups.GetBackup(1, second));
  const tBackup expected = {
      "Eine Bezeichnung mit", "EineBeze.lst", "EineBeze.ext", "EineBeze.dat", "/ziel2", 1.0, 0.5};
  EXPECT_EQ(second, expected);
  EXPECT_EQ(backups.GetDirListName(0), "MeineDat.lst");
  EXPECT_EQ(backups.GetExtListName(0), "MeineDat.ext");
  EXPECT_EQ(backups.GetExclListName(0), "MeineDat.dat");
  EXPECT_TRUE(std::filesystem::is_empty(dataDir));
}

// The clash is looked for on disk, so the first definition's files must be written before the
// second AddBackup; only then does the counter step in.
TEST_F(BackupsTest, SameNameGetsOtherFilesOnceTheFirstOnesExist) {
  backups.AddBackup("Fotos", "/ziel", 0.0, 0.0);
  for (const std::string& file :
       {backups.GetDirListName(0), backups.GetExtListName(0), backups.GetExclListName(0)})
    WriteDataFile(file);  // as the definition dialog does right after adding

  backups.AddBackup("Fotos", "/ziel", 0.0, 0.0);
  EXPECT_EQ(backups.GetDirListName(1), "Fotos1.lst");
  EXPECT_EQ(backups.GetExtListName(1), "Fotos1.ext");
  EXPECT_EQ(backups.GetExclListName(1), "Fotos1.dat");
}

// The record has room for 20 bytes of name and 255 of target in code page 1252. Both are cut and
// converted when they are set, by AddBackup and ChangeBackup alike, so memory holds what the file
// can hold.
TEST_F(BackupsTest, NameAndTargetAreStoredAsTheRecordHoldsThem) {
  backups.AddBackup("Daten 日本", std::string(300, 'T'), 0.0, 0.0);
  tBackup backup;
  ASSERT_TRUE(backups.GetBackup(0, backup));
  EXPECT_EQ(backup.Name, "Daten ??");
  EXPECT_EQ(backup.Target, std::string(255, 'T'));

  backups.ChangeBackup(0, "Sehr lange neue Bezeichnung", "/neu", 0.0, 0.0);
  ASSERT_TRUE(backups.GetBackup(0, backup));
  EXPECT_EQ(backup.Name, "Sehr lange neue Beze");
}

TEST_F(BackupsTest, ChangeBackupKeepsTheFileNames) {
  backups.AddBackup("Alt", "/alt", 0.0, 0.0);
  // Lists already on disk are found by the three file names, so a new definition name must leave
  // them alone. 37674.0 is 22.02.2003 and 0.75 is 18:00.
  backups.ChangeBackup(0, "Neu", "/neu", 37674.0, 0.75);

  tBackup backup;
  ASSERT_TRUE(backups.GetBackup(0, backup));
  const tBackup expected = {"Neu", "Alt.lst", "Alt.ext", "Alt.dat", "/neu", 37674.0, 0.75};
  EXPECT_EQ(backup, expected);
}

TEST_F(BackupsTest, SetBackupTimeChangesOnlyTheTimes) {
  backups.AddBackup("Alt", "/alt", 1.0, 0.25);
  backups.SetBackupTime(0, 37674.0, 0.75);

  tBackup backup;
  ASSERT_TRUE(backups.GetBackup(0, backup));
  const tBackup expected = {"Alt", "Alt.lst", "Alt.ext", "Alt.dat", "/alt", 37674.0, 0.75};
  EXPECT_EQ(backup, expected);
}

TEST_F(BackupsTest, NoRecordGivesEmptyTextsAndFalseAndChangesNothing) {
  backups.AddBackup("Einzig", "/ziel", 0.0, 0.0);
  // -1 lies before the only record, and 1 is the first index past it.
  for (int32_t index : {-1, 1, 1000}) {
    tBackup untouched = {"vorher", "", "", "", "", 3.0, 0.5};
    EXPECT_FALSE(backups.GetBackup(index, untouched));
    EXPECT_EQ(untouched.Name, "vorher");
    EXPECT_EQ(backups.GetDirListName(index), "");
    EXPECT_EQ(backups.GetExtListName(index), "");
    EXPECT_EQ(backups.GetExclListName(index), "");
    EXPECT_EQ(backups.GetLogName(index), "");
    EXPECT_EQ(backups.GetCountName(index), "");
    EXPECT_EQ(backups.GetLastDateText(index), "");
    EXPECT_EQ(backups.GetLastTimeText(index), "");
    // Without a record the text is empty, not std::nullopt, which stands for a list that is there
    // but cannot be read.
    EXPECT_EQ(backups.ReadListText(index, kExtensionListKind), "");

    backups.ChangeBackup(index, "x", "/x", 1.0, 1.0);
    backups.SetBackupTime(index, 1.0, 1.0);
    backups.DeleteBackup(index);
  }
  EXPECT_EQ(backups.Count(), 1);
  EXPECT_EQ(backups.GetNames(), "Einzig");
  // A deletion that takes effect sets CurrentBackup to -1, so the 0 shows that these calls of
  // DeleteBackup left it alone.
  EXPECT_EQ(CurrentBackup, 0);
}

// Both names come from the .lst name by replacing each ".lst" in it, not just the extension.
// "x.lst" has the list file x.lst.lst and therefore the log x.log.log; "A.LST" has A.LST.lst,
// where only the last part changes.
TEST_F(BackupsTest, LogAndCountNamesReplaceEveryLowerCaseLst) {
  struct Case {
    std::string name, log, count;
  } const cases[] = {
      {"Meine Daten", "MeineDat.log", "MeineDat.cou"},
      {"x.lst", "x.log.log", "x.cou.cou"},
      {"A.LST", "A.LST.log", "A.LST.cou"},  // only ".lst" as written counts
  };
  for (const Case& c : cases) {
    tBackups list;
    list.AddBackup(c.name, "/ziel", 0.0, 0.0);
    EXPECT_EQ(list.GetLogName(0), c.log) << c.name;
    EXPECT_EQ(list.GetCountName(0), c.count) << c.name;
  }
}

// A date's whole part is the day and its fraction the time. Each text must ignore the other half:
// 23:00 added to the date does not move the day, and 12 whole days added to the time still give
// 07:05. Day 0 is 30.12.1899.
TEST_F(BackupsTest, LastDateAndTimeTextsUseOnlyTheirOwnPart) {
  const double date = EncodeDate(2003, 2, 22);
  const double time = EncodeTime(7, 5, 59, 999);
  backups.AddBackup("Nie", "/ziel", 0.0, time);
  backups.AddBackup("Datum mit Zeit", "/ziel", date + EncodeTime(23, 0, 0, 0), 12.0 + time);

  EXPECT_EQ(backups.GetLastDateText(0), "30.12.1899");
  EXPECT_EQ(backups.GetLastDateText(1), "22.02.2003");
  EXPECT_EQ(backups.GetLastTimeText(1), "07:05");  // seconds dropped, whole days ignored
}

// The file is code page 1252 and may end its lines with CR LF, LF or CR. The text comes back with
// CR LF after each line, even after a last line that had no line end, and the blank line in the
// middle is kept.
TEST_F(BackupsTest, ReadListTextGivesEveryLineWithCrLf) {
  backups.AddBackup("Liste", "/ziel", 0.0, 0.0);
  WriteDataFile("Liste.ext", "*.bak\n*.tmp");
  WriteDataFile("Liste.dat", "/home/a/b\xE4r.txt\r\n\r\n/x\r");

  EXPECT_EQ(backups.ReadListText(0, kExtensionListKind), "*.bak\r\n*.tmp\r\n");
  EXPECT_EQ(backups.ReadListText(0, kExclusionListKind), "/home/a/bär.txt\r\n\r\n/x\r\n");
  EXPECT_EQ(backups.ReadListText(0, 0), "");
  EXPECT_EQ(backups.ReadListText(0, 3), "");
}

TEST_F(BackupsTest, ReadListTextOfMissingFileIsEmpty) {
  backups.AddBackup("Liste", "/ziel", 0.0, 0.0);
  EXPECT_EQ(backups.ReadListText(0, kExtensionListKind), "");
  EXPECT_EQ(backups.ReadListText(0, kExclusionListKind), "");
}

// A list that is there but cannot be read is no text at all, never "nothing excluded":
// a directory in its place, a link to one, a file without read permission (the last
// only without root's rights).
TEST_F(BackupsTest, ReadListTextOfAListThatCannotBeReadIsNoText) {
  backups.AddBackup("Liste", "/ziel", 0.0, 0.0);
  temp.makeDir("AKDaten/Liste.ext");
  std::filesystem::create_directory_symlink(temp.path(), dataDir + "Liste.dat");
  EXPECT_EQ(backups.ReadListText(0, kExtensionListKind), std::nullopt);
  EXPECT_EQ(backups.ReadListText(0, kExclusionListKind), std::nullopt);

  std::filesystem::remove(dataDir + "Liste.ext");
  WriteDataFile("Liste.ext", "*.bak");
  // The file loses its permissions while both folders stay searchable, so the failure comes from
  // the file and not from the way to it. Root could read it all the same, hence the ordinary user.
  // value_or turns a missing text into a string that cannot be mistaken for the list.
  chmod((dataDir + "Liste.ext").c_str(), 0);
  chmod(temp.path().c_str(), 0755);
  chmod(dataDir.c_str(), 0755);
  EXPECT_EQ(RunAsOrdinaryUser(
                [&] { return backups.ReadListText(0, kExtensionListKind).value_or("(keiner)"); }),
            "(keiner)");
}

TEST_F(BackupsTest, GetNamesJoinsWithSingleCr) {
  EXPECT_EQ(backups.GetNames(), "");
  backups.AddBackup("A", "/z", 0.0, 0.0);
  EXPECT_EQ(backups.GetNames(), "A");
  backups.AddBackup("B", "/z", 0.0, 0.0);
  backups.AddBackup("C", "/z", 0.0, 0.0);
  EXPECT_EQ(backups.GetNames(), "A\rB\rC");
}

TEST_F(BackupsTest, DeleteBackupDeletesItsFiveFilesAndResetsCurrentBackup) {
  backups.AddBackup("Weg", "/z", 0.0, 0.0);
  for (const char* file : {"Weg.lst", "Weg.ext", "Weg.dat", "Weg.log", "Weg.cou"})
    WriteDataFile(file, "x");
  backups.AddBackup("Bleibt", "/z", 0.0, 0.0);
  for (const char* file : {"Bleibt.lst", "Bleibt.log", "extens.dat", "Weg.txt"})
    WriteDataFile(file, "x");
  // Deleting record 0 moves "Bleibt" from index 1 to 0. The old value 1 would then point past the
  // end, so it is reset to -1 although that record still exists.
  CurrentBackup = 1;

  backups.DeleteBackup(0);

  EXPECT_EQ(CurrentBackup, -1);
  EXPECT_EQ(backups.GetNames(), "Bleibt");
  EXPECT_EQ(backups.GetDirListName(0), "Bleibt.lst");
  for (const char* file : {"Weg.lst", "Weg.ext", "Weg.dat", "Weg.log", "Weg.cou"})
    EXPECT_FALSE(DataFileExists(file)) << file;
  for (const char* file : {"Bleibt.lst", "Bleibt.log", "extens.dat", "Weg.txt"})
    EXPECT_TRUE(DataFileExists(file)) << file;
}

// Only the .log exists here; the four missing files must neither stop the deletion nor keep the
// record in the list.
TEST_F(BackupsTest, DeleteBackupPassesOverMissingFiles) {
  backups.AddBackup("Weg", "/z", 0.0, 0.0);
  WriteDataFile("Weg.log", "x");

  backups.DeleteBackup(0);

  EXPECT_EQ(backups.Count(), 0);
  EXPECT_FALSE(DataFileExists("Weg.log"));
  EXPECT_EQ(CurrentBackup, -1);
}

TEST_F(BackupsTest, FreeBackupsReleasesEveryRecord) {
  backups.AddBackup("A", "/z", 0.0, 0.0);
  backups.AddBackup("B", "/z", 0.0, 0.0);
  backups.FreeBackups();
  EXPECT_EQ(backups.Count(), 0);
}

// Ü and ü match, but ß is not expanded to SS, so "GRÜSSE" is not found. The whole name must match:
// neither a beginning such as "Brief" nor a trailing space is accepted. -1 means not found.
TEST_F(StoreTest, IndexOfNameIgnoresCaseByTheSystemsRules) {
  backups.AddBackup("Briefe", "/ziel", 0.0, 0.0);
  backups.AddBackup("Grüße", "/ziel", 0.0, 0.0);
  backups.AddBackup("briefe", "/ziel", 0.0, 0.0);
  struct Case {
    const char* name;
    int32_t index;
  } cases[] = {
      {"Briefe", 0},  {"BRIEFE", 0},  // the first of two that differ in case
      {"GRÜSSE", -1}, {"GRÜßE", 1},  {"grüße", 1}, {"Brief", -1}, {"Briefe ", -1}, {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(backups.IndexOfName(c.name), c.index) << c.name;
  EXPECT_EQ(tBackups().IndexOfName(""), -1);
}

}  // namespace
