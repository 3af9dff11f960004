/*
 * Checks the start and end of a session: opening takes the single-instance lock on the data
 * directory and loads the definitions and the settings into the globals Backups and Optionen,
 * closing saves them, clears both globals and gives the lock up. A start that is refused must
 * leave the globals null, the lock free and the directory as it was. There are two ways to close,
 * one that writes the settings and one for commands that leaves them alone. What was saved is
 * judged from disk, through newly made stores or the raw bytes, after the session has ended.
 */
#include "arkivo/store/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "arkivo/store/backups.h"
#include "arkivo/store/optio.h"
#include "shared/platform/process.h"
#include "shared/platform/textfile.h"
#include "tests/support/tempdir.h"

using namespace platform;
using namespace store;

namespace {

// Gives each test its own data directory, with the settings file beside it and not inside. temp
// must stay declared before the two paths, which are built from it. dataDir ends in a slash
// because file names are appended to it directly.
class SessionTest : public ::testing::Test {
 protected:
  SessionTest() { SetDataDirForTesting(dataDir); }
  ~SessionTest() override {
    // The stores are globals, so a test that stops at a failed ASSERT would otherwise hand its
    // open stores to the next one. This body runs before the members are destroyed, so the stores
    // go while temp still exists.
    Backups.reset();
    Optionen.reset();
    SetDataDirForTesting("");
  }

  TempDir temp;
  const std::string dataDir = temp / "AKDaten/";
  const std::string settings = temp / "arkivo.ini";
};

TEST_F(SessionTest, StartLoadsBothStoresAndEndSavesThem) {
  {
    tBackups stored;
    stored.AddBackup("Briefe", "/ziel", 0.0, 0.0);
    ASSERT_EQ(stored.SaveBackups(), 0);
  }
  ASSERT_EQ(WriteTextFile(settings, {"Briefe", "1", "2", "3"}), 0);

  EXPECT_EQ(OpenStores(settings), std::nullopt);
  // The lock is held: another copy would be refused.
  EXPECT_TRUE(SingleInstanceLock(dataDir).alreadyExisted());
  ASSERT_NE(Backups, nullptr);
  ASSERT_NE(Optionen, nullptr);
  EXPECT_EQ(Backups->GetNames(), "Briefe");
  std::string last;
  EXPECT_TRUE(Optionen->GetLastBackup(last));
  EXPECT_EQ(last, "Briefe");

  // Added in memory only, so finding it on disk later proves that closing saved the definitions.
  Backups->AddBackup("Fotos", "/ziel", 0.0, 0.0);
  EXPECT_TRUE(CloseStores("Fotos", 40, 50, settings).empty());
  EXPECT_TRUE(SingleInstanceLock(dataDir).held());  // given up at the end
  EXPECT_EQ(Backups, nullptr);
  EXPECT_EQ(Optionen, nullptr);

  tBackups saved;
  ASSERT_TRUE(saved.LoadBackups());
  EXPECT_EQ(saved.GetNames(), "Briefe\rFotos");
  toptionen options;
  ASSERT_TRUE(options.init(settings));
  EXPECT_TRUE(options.GetLastBackup(last));
  EXPECT_EQ(last, "Fotos");
  int32_t left = 0, top = 0;
  options.GetMainFormPos(left, top);
  EXPECT_EQ(left, 40);
  EXPECT_EQ(top, 50);
}

TEST_F(SessionTest, AStartThatMustEndCreatesLoadsAndSavesNothing) {
  // The text in what both selects the obstacle set up below and names the case in failure
  // messages, so the strings compared in the loop must match these exactly.
  struct Case {
    const char* what;
    std::string refusal;
  } cases[] = {
      {"second copy", "Arkivo wurde bereits gestartet!"},
      {"data directory is a file",
       "Das Datenverzeichnis\r" + dataDir +
           "\rkann nicht geöffnet werden. Arkivo wird beendet, ohne etwas zu speichern."},
      {"unreadable settings", "Die Datei\r" + settings +
                                  "\rkann nicht gelesen werden. Arkivo wird beendet, ohne "
                                  "etwas zu speichern."},
      {"unreadable definitions", "Die Datei\r" + dataDir +
                                     "arkivo.dat\rkann nicht gelesen werden. Arkivo wird "
                                     "beendet, ohne etwas zu speichern."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round starts from nothing. For a link, remove_all deletes the link itself and not the
    // directory it leads to.
    std::filesystem::remove_all(temp / "AKDaten");
    std::filesystem::remove_all(settings);
    std::filesystem::remove_all(temp / "a-directory");
    temp.makeDir("a-directory");
    std::unique_ptr<SingleInstanceLock> running;
    const std::string what = c.what;
    if (what == "data directory is a file") {
      temp.writeFile("AKDaten", "a file");
    } else {
      temp.makeDir("AKDaten");
      if (what == "second copy") running = std::make_unique<SingleInstanceLock>(dataDir);
      // A link to a directory: the file is there but cannot be read.
      if (what == "unreadable settings")
        std::filesystem::create_symlink(temp / "a-directory", settings);
      if (what == "unreadable definitions")
        std::filesystem::create_symlink(temp / "a-directory", dataDir + "arkivo.dat");
    }
    // Counted after the obstacle is in place, so a definitions link is already included and any
    // further entry would come from the refused start. Where the data directory is a file the
    // count is 0 and is not compared later.
    const auto before = std::filesystem::exists(dataDir) && std::filesystem::is_directory(dataDir)
                            ? std::distance(std::filesystem::directory_iterator(dataDir), {})
                            : 0;

    const std::optional<StoresRefusal> refusal = TryOpenStores(settings);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->text, c.refusal);
    EXPECT_EQ(refusal->inUse, what == "second copy");
    // The test's own lock has to go first, or the check below would find the directory still in
    // use in the second copy case. In the other cases the pointer is null and this does nothing.
    running.reset();
    if (what != "data directory is a file") {
      EXPECT_TRUE(SingleInstanceLock(dataDir).held());  // the lock given up too
    }
    EXPECT_EQ(Backups, nullptr);
    EXPECT_EQ(Optionen, nullptr);
    if (std::filesystem::is_directory(dataDir)) {
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dataDir), {}), before);
    }
    std::filesystem::remove_all(temp / "AKDaten");
  }
}

// A copy killed while it saved left the temporary files of its data files and of its
// settings: the next start removes them, and nothing else, whatever its name looks
// like. A start refused because another copy runs removes nothing: that copy may be
// saving right then.
TEST_F(SessionTest, TheStartRemovesLeftoversOfAKilledSaveAndNothingElse) {
  // A leftover is a dot, the name of a data file or of the settings file, another dot and exactly
  // six letters or digits.
  const std::vector<std::string> leftovers = {
      "AKDaten/.arkivo.dat.Ab3dE9", "AKDaten/.extens.dat.zzzzzz", "AKDaten/.Briefe.lst.A1b2C3",
      "AKDaten/.Briefe.ext.abcdef", "AKDaten/.Briefe.dat.ABCDEF", "AKDaten/.Briefe.log.000000",
      "AKDaten/.Briefe.cou.QwErTy", ".arkivo.ini.Xy12Zz"};
  // Each name misses the pattern in one respect: no leading dot, a suffix of five or seven
  // characters, a hyphen in it, a foreign extension, nothing before the extension, no suffix at
  // all. The last two lie beside the settings file but do not carry its name.
  const std::vector<std::string> others = {
      "AKDaten/Briefe.lst",          "AKDaten/arkivo.dat.Ab3dE9",  "AKDaten/.arkivo.dat.Ab3dE",
      "AKDaten/.arkivo.dat.Ab3dE9x", "AKDaten/.arkivo.dat.Ab3-E9", "AKDaten/.notizen.txt.Ab3dE9",
      "AKDaten/.dat.Ab3dE9",         "AKDaten/.arkivo.dat",        ".anders.ini.Xy12Zz",
      ".arkivo.dat.Ab3dE9"};
  for (const std::string& name : leftovers) temp.writeFile(name, "partial");
  for (const std::string& name : others) temp.writeFile(name, "the user's");
  // Only regular files: a directory or a link of such a name stays, and so does what
  // the link leads to.
  temp.makeDir("AKDaten/.Fotos.lst.Ab3dE9");
  temp.writeFile("woanders", "the user's");
  std::filesystem::create_symlink(temp / "woanders", temp / "AKDaten/.Fotos.log.Ab3dE9");
  // Looks at the entry itself without following links, and keeps the order of names, so the result
  // can be compared with the whole list.
  auto present = [&](const std::vector<std::string>& names) {
    std::vector<std::string> found;
    for (const std::string& name : names)
      if (std::filesystem::exists(std::filesystem::symlink_status(temp / name)))
        found.push_back(name);
    return found;
  };

  {
    // The block ends this lock before the start that is meant to succeed.
    const SingleInstanceLock running(dataDir);
    EXPECT_EQ(OpenStores(settings), "Arkivo wurde bereits gestartet!");
  }
  EXPECT_EQ(present(leftovers), leftovers);

  ASSERT_EQ(OpenStores(settings), std::nullopt);

  EXPECT_EQ(present(leftovers), std::vector<std::string>{});
  EXPECT_EQ(present(others), others);
  EXPECT_TRUE(std::filesystem::is_directory(temp / "AKDaten/.Fotos.lst.Ab3dE9"));
  EXPECT_TRUE(std::filesystem::is_symlink(temp / "AKDaten/.Fotos.log.Ab3dE9"));
  EXPECT_EQ(temp.readFile("woanders"), "the user's");
  EXPECT_TRUE(CloseStores("", 0, 0, settings).empty());
}

TEST_F(SessionTest, AFailedSaveIsReportedAndTheOtherStoreIsStillSaved) {
  // Neither file exists yet, and that is no reason to refuse a start.
  ASSERT_EQ(OpenStores(settings), std::nullopt);
  Backups->AddBackup("Briefe", "/ziel", 0.0, 0.0);
  // A directory where the settings file should be: it cannot be replaced.
  temp.makeDir("arkivo.ini");

  const std::vector<std::string> failures = CloseStores("Briefe", 0, 0, settings);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_TRUE(failures[0].starts_with("Die Einstellungen konnten nicht in\r" + settings +
                                      "\rgespeichert werden (Fehlercode "))
      << failures[0];
  tBackups saved;
  ASSERT_TRUE(saved.LoadBackups());
  EXPECT_EQ(saved.GetNames(), "Briefe");
  EXPECT_EQ(Backups, nullptr);
  EXPECT_EQ(Optionen, nullptr);
}

// A command without windows: the settings stay as the windows left them, and the
// definitions are saved only when the command changed them.
TEST_F(SessionTest, CommandEndKeepsTheSettingsAndSavesDefinitionsOnlyWhenAsked) {
  {
    tBackups stored;
    stored.AddBackup("Briefe", "/ziel", 0.0, 0.0);
    ASSERT_EQ(stored.SaveBackups(), 0);
  }
  ASSERT_EQ(WriteTextFile(settings, {"Fotos", "1", "2"}), 0);
  std::string settingsBefore;
  ASSERT_TRUE(ReadFileBytes(settings, settingsBefore));

  // The order matters: the round without saving must find the stored date still 0.0. After the
  // saving round the file holds 40000.0, and the expectation for false would fail.
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save ? "saved" : "not saved");
    ASSERT_EQ(TryOpenStores(settings), std::nullopt);
    Backups->SetBackupTime(0, 40000.0, 0.5);
    EXPECT_EQ(CloseStoresKeepingSettings(save), std::nullopt);
    EXPECT_EQ(Backups, nullptr);
    EXPECT_EQ(Optionen, nullptr);
    EXPECT_TRUE(SingleInstanceLock(dataDir).held());  // given up at the end

    tBackups saved;
    ASSERT_TRUE(saved.LoadBackups());
    tBackup briefe;
    ASSERT_TRUE(saved.GetBackup(0, briefe));
    EXPECT_EQ(briefe.LastDate, save ? 40000.0 : 0.0);
    std::string settingsAfter;
    ASSERT_TRUE(ReadFileBytes(settings, settingsAfter));
    EXPECT_EQ(settingsAfter, settingsBefore);
  }
}

TEST_F(SessionTest, CommandEndReportsAFailedSave) {
  ASSERT_EQ(TryOpenStores(settings), std::nullopt);
  Backups->AddBackup("Briefe", "/ziel", 0.0, 0.0);
  // A directory where arkivo.dat should be: it cannot be replaced.
  temp.makeDir("AKDaten/arkivo.dat");

  const std::optional<std::string> failure = CloseStoresKeepingSettings(true);
  ASSERT_TRUE(failure.has_value());
  EXPECT_TRUE(failure->starts_with("Die Sicherungsdefinitionen konnten nicht in\r" + dataDir +
                                   "arkivo.dat\rgespeichert werden (Fehlercode "))
      << *failure;
  // The stores are dropped although saving failed, so the caller has only the returned text left.
  // The settings file, absent at the start, is not created either.
  EXPECT_EQ(Backups, nullptr);
  EXPECT_FALSE(std::filesystem::exists(settings));
}

}  // namespace
