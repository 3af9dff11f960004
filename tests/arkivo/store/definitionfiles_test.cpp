/*
 * Checks the steps between entering a backup definition and having its lists on disk.
 * DefinitionRefusal and AcceptListLines judge the input, SaveDefinitionLists writes the three
 * lists of a record and the shared pattern pool, and the reading functions fetch them again.
 * Failures come back as finished German texts in an optional, where std::nullopt means that
 * nothing went wrong. The file names come from the global Backups, so it must exist, and the data
 * directory must be set, before the functions that take an index are called.
 */
#include "arkivo/store/definitionfiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "arkivo/store/backups.h"
#include "shared/platform/textfile.h"
#include "tests/support/tempdir.h"

using namespace platform;
using namespace store;

namespace {

// Gives each test its own data directory and a global Backups with the single record "Briefe" at
// index 0, the index passed throughout.
class DefinitionFilesTest : public ::testing::Test {
 protected:
  // The directory comes first because AddBackup chooses file names by what already lies in it.
  DefinitionFilesTest() {
    SetDataDirForTesting(dataDir);
    Backups = std::make_unique<tBackups>();
    Backups->AddBackup("Briefe", "/ziel", 0.0, 0.0);
  }
  // Both settings are global and would outlive the test. The body runs before the members are
  // destroyed, so temp still exists while Backups is released.
  ~DefinitionFilesTest() override {
    Backups.reset();
    SetDataDirForTesting("");
  }

  // A directory in the file's place: it exists but cannot be read or written.
  void BlockDataFile(const std::string& name) const { temp.makeDir("AKDaten/" + name); }
  // EXPECT and not ASSERT, because GoogleTest's fatal assertions work only in functions that
  // return void. An unreadable file therefore marks the test as failed and the caller goes on.
  std::vector<std::string> DataFileLines(const std::string& name) const {
    std::vector<std::string> lines;
    EXPECT_TRUE(ReadTextFile(dataDir + name, lines)) << name;
    return lines;
  }

  // temp must stay declared before dataDir, which is built from it; members are initialised in the
  // order of their declaration.
  TempDir temp;
  const std::string dataDir = temp / "AKDaten/";
};

// A name or target of nothing but spaces counts as not entered. An empty name wins over the other
// failures, and characters that code page 1252 lacks are reported before line breaks: "Фото\r"
// gets the text about characters although it has both faults.
TEST(DefinitionRefusal, TheFirstFailedCheckGivesItsText) {
  const std::string noName = "Es wurde kein Name für die Datensicherung eingegeben!";
  const std::string noTarget = "Es wurde kein Zielverzeichnis für die Datensicherung eingegeben!";
  const std::string noDirectory = "Es wurden keine zu sichernden Verzeichnisse eingegeben!";
  const std::string nameChars =
      "Der Name der Datensicherung enthält Zeichen, die nicht gespeichert werden können. "
      "Bitte verwenden Sie nur Buchstaben, Ziffern und gängige Satzzeichen.";
  const std::string targetChars =
      "Das Zielverzeichnis enthält Zeichen, die nicht gespeichert werden können. Bitte wählen "
      "Sie ein Verzeichnis, dessen Name nur Buchstaben, Ziffern und gängige Satzzeichen "
      "enthält.";
  const std::string nameBreak =
      "Der Name der Datensicherung enthält einen Zeilenumbruch. Bitte geben Sie den Namen in "
      "einer Zeile ein.";
  const std::string targetBreak =
      "Das Zielverzeichnis enthält einen Zeilenumbruch. Bitte wählen Sie ein Verzeichnis ohne "
      "Zeilenumbruch im Namen.";
  // Only the number of directories matters to the check, not their names. A refusal of
  // std::nullopt means the definition is accepted.
  struct Case {
    std::string name, target;
    size_t directories;
    std::optional<std::string> refusal;
  } cases[] = {
      {"Briefe", "/ziel", 1, std::nullopt},
      {"Grüße € ÿ", "/ziel/Ärger", 3, std::nullopt},  // all of code page 1252
      {"", "/ziel", 1, noName},
      {"   ", "", 0, noName},  // only the first failure counts
      {"Briefe", " ", 1, noTarget},
      {"Briefe", "/ziel", 0, noDirectory},
      {"Фото", "/ziel", 1, nameChars},
      {"Briefe", "/ziel/照片", 1, targetChars},
      {"Фото\r", "/ziel/照片", 1, nameChars},  // characters before line breaks
      {"Brie\nfe", "/ziel", 1, nameBreak},
      {"Briefe", "/zi\rel", 1, targetBreak},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DefinitionRefusal(c.name, c.target, c.directories), c.refusal) << c.name;
}

// A missing pool is no empty pool: both a missing file and an unreadable one give std::nullopt, so
// a caller can tell them from a pool without patterns.
TEST_F(DefinitionFilesTest, PatternPoolOnlyFromAFileThatCanBeRead) {
  EXPECT_EQ(ReadPatternPool(), std::nullopt);
  BlockDataFile("extens.dat");
  EXPECT_EQ(ReadPatternPool(), std::nullopt);
  std::filesystem::remove(dataDir + "extens.dat");
  ASSERT_EQ(WriteTextFile(dataDir + "extens.dat", {"*.tmp", "*.äpfel"}), 0);
  EXPECT_EQ(ReadPatternPool(), (std::vector<std::string>{"*.tmp", "*.äpfel"}));
}

// The four lists are the directories, the extension patterns, the exclusions and the pool, in this
// order. Lines keep their given order, so /daten/b stays before /daten/a.
TEST_F(DefinitionFilesTest, SavingWritesTheThreeListsAndThePool) {
  EXPECT_EQ(SaveDefinitionLists(0, {{"/daten/b", "/daten/a"}, {"*.bak"}, {}, {"*.tmp", "*.bak"}}),
            std::nullopt);
  EXPECT_EQ(DataFileLines(Backups->GetDirListName(0)),
            (std::vector<std::string>{"/daten/b", "/daten/a"}));
  EXPECT_EQ(DataFileLines(Backups->GetExtListName(0)), std::vector<std::string>{"*.bak"});
  // An empty list still makes a file: DataFileLines would report a missing one.
  EXPECT_EQ(DataFileLines(Backups->GetExclListName(0)), std::vector<std::string>{});
  EXPECT_EQ(DataFileLines("extens.dat"), (std::vector<std::string>{"*.tmp", "*.bak"}));
}

// One failure must not stop the rest. The second and fourth files are blocked, yet the first and
// third are written, and a single text lists both failures.
TEST_F(DefinitionFilesTest, EveryListThatCannotBeWrittenIsNamedAndTheOthersAreWritten) {
  BlockDataFile(Backups->GetExtListName(0));
  BlockDataFile("extens.dat");
  const std::optional<std::string> failure =
      SaveDefinitionLists(0, {{"/daten"}, {"*.bak"}, {"/daten/x"}, {"*.tmp"}});
  ASSERT_TRUE(failure.has_value());
  EXPECT_TRUE(
      failure->starts_with("Die Datensicherung ist eingetragen, aber diese Listen "
                           "konnten nicht gespeichert werden:\r" +
                           dataDir + Backups->GetExtListName(0) + " (Fehlercode "))
      << *failure;
  // Each failed file adds a CR, its full path and its error code. The check stops before the
  // number, which is left open.
  EXPECT_NE(failure->find("\r" + dataDir + "extens.dat (Fehlercode "), std::string::npos);
  EXPECT_EQ(DataFileLines(Backups->GetDirListName(0)), std::vector<std::string>{"/daten"});
  EXPECT_EQ(DataFileLines(Backups->GetExclListName(0)), std::vector<std::string>{"/daten/x"});
}

TEST_F(DefinitionFilesTest, ReadingAListMissingOrUnreadable) {
  struct Case {
    ListKind kind;
    std::string file;
    enum { kMissing, kBlocked, kWritten } state;
    bool lines;
    bool failure;
  } cases[] = {
      {ListKind::kDirectories, Backups->GetDirListName(0), Case::kMissing, false, true},
      {ListKind::kExtensions, Backups->GetExtListName(0), Case::kMissing, false, false},
      {ListKind::kExclusions, Backups->GetExclListName(0), Case::kMissing, false, false},
      {ListKind::kDirectories, Backups->GetDirListName(0), Case::kBlocked, false, true},
      {ListKind::kExtensions, Backups->GetExtListName(0), Case::kBlocked, false, true},
      {ListKind::kExclusions, Backups->GetExclListName(0), Case::kBlocked, false, true},
      {ListKind::kDirectories, Backups->GetDirListName(0), Case::kWritten, true, false},
      {ListKind::kExtensions, Backups->GetExtListName(0), Case::kWritten, true, false},
      {ListKind::kExclusions, Backups->GetExclListName(0), Case::kWritten, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + std::to_string(c.state));
    // Removing a link deletes the link and not the directory it leads to, so temp survives the
    // blocked cases.
    std::filesystem::remove(dataDir + c.file);
    // A link to a directory: the list is there but cannot be read.
    if (c.state == Case::kBlocked) std::filesystem::create_symlink(temp.path(), dataDir + c.file);
    if (c.state == Case::kWritten) {
      ASSERT_EQ(WriteTextFile(dataDir + c.file, {"eins", "zwei"}), 0);
    }

    const ListFileRead read = ReadDefinitionList(0, c.kind);
    EXPECT_EQ(read.lines.has_value(), c.lines);
    // Testing read.lines as well keeps a failed expectation above from reading an empty optional.
    if (c.lines && read.lines) {
      EXPECT_EQ(*read.lines, (std::vector<std::string>{"eins", "zwei"}));
    }
    EXPECT_EQ(read.failure.has_value(), c.failure);
    if (c.failure && read.failure) {
      EXPECT_EQ(*read.failure, "Die Datei\r" + dataDir + c.file + "\rkann nicht gelesen werden.");
    }
  }
}

// A definition is read whole only when all three list files can be read; the text
// names the first that cannot (a missing .ext or .dat excludes nothing, a missing .lst
// has no sources).
TEST_F(DefinitionFilesTest, ADefinitionIsReadWholeOnlyWithAllItsListsReadable) {
  const std::string lst = Backups->GetDirListName(0);
  const std::string ext = Backups->GetExtListName(0);
  const std::string dat = Backups->GetExclListName(0);
  // An empty blocked or missing matches none of the three names, so that case leaves every file
  // written. In {ext, dat, ext} the missing .dat is no failure and the text names the blocked
  // .ext.
  struct Case {
    std::string blocked;  // a directory in this file's place
    std::string missing;
    std::string named;  // the file the text names; empty: read whole
  } cases[] = {
      {"", "", ""},    {lst, "", lst}, {ext, "", ext}, {dat, "", dat},
      {ext, dat, ext}, {"", ext, ""},  {"", dat, ""},  {"", lst, lst},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("blocked " + c.blocked + ", missing " + c.missing);
    for (const std::string& file : {lst, ext, dat}) {
      // This clears a file as well as the empty directory that BlockDataFile left in the case
      // before.
      std::filesystem::remove(dataDir + file);
      if (file == c.blocked) {
        BlockDataFile(file);
      } else if (file != c.missing) {
        // Each file holds its own name, so the lines show which list they were read from.
        ASSERT_EQ(WriteTextFile(dataDir + file, {"/quelle/" + file}), 0);
      }
    }

    const ListFileRead read = ReadWholeDefinition(0);

    if (c.named.empty()) {
      EXPECT_EQ(read.failure, std::nullopt);
      // The lines of a whole definition are those of the .lst alone; the other two lists are only
      // required not to fail.
      EXPECT_EQ(read.lines, std::optional(std::vector<std::string>{"/quelle/" + lst}));
    } else {
      EXPECT_EQ(read.failure, "Die Datei\r" + dataDir + c.named + "\rkann nicht gelesen werden.");
      EXPECT_EQ(read.lines, std::nullopt);
    }
  }
}

// The result holds positions in the given list, not names: of four entries only da.txt at position
// 1 is a file, which leaves 0, 2 and 3.
TEST_F(DefinitionFilesTest, MissingFilesInListOrder) {
  temp.writeFile("da.txt", "x");
  temp.makeDir("ordner");
  const std::vector<std::string> files = {temp / "weg", temp / "da.txt", temp / "ordner",
                                          temp / "auch weg"};
  // A directory is no file.
  EXPECT_EQ(MissingListedFiles(files), (std::vector<size_t>{0, 2, 3}));
  EXPECT_TRUE(MissingListedFiles({}).empty());
}

// LF and CR are both refused, since either would split one name into two lines of the list file.
// The good names keep their order, and the refused ones follow the heading, each after a CR.
TEST(AcceptListLines, NamesWithALineBreakAreRefusedInOneText) {
  const ListEntries entries = AcceptListLines({"/a", "/b\nc", "/d", "/e\rf"});
  EXPECT_EQ(entries.accepted, (std::vector<std::string>{"/a", "/d"}));
  EXPECT_EQ(entries.refusal,
            "Namen mit einem Zeilenumbruch können nicht in die Liste aufgenommen werden:\r/b\nc"
            "\r/e\rf");

  const ListEntries plain = AcceptListLines({"/a"});
  EXPECT_EQ(plain.accepted, std::vector<std::string>{"/a"});
  EXPECT_EQ(plain.refusal, std::nullopt);
}

// The path is given only once the file is there; the name itself can be asked for before that.
TEST_F(DefinitionFilesTest, LogFileOnlyWhenItExists) {
  EXPECT_EQ(ExistingLogFile(0), std::nullopt);
  const std::string log = dataDir + Backups->GetLogName(0);
  temp.writeFile("AKDaten/" + Backups->GetLogName(0), "Protokoll");
  EXPECT_EQ(ExistingLogFile(0), log);
}

}  // namespace
