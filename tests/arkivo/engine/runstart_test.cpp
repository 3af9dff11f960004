/*
 * Checks how PrepareRun turns a definition's number, target, sources and last-backup texts into
 * what a run needs: full or supplementary, the exclusions, the rows, or a failure text. Nothing is
 * copied here. The fixture sets up a temporary data directory and a store with two definitions,
 * and the tests write list files there under the names the store gives out. PrepareRun finds the
 * lists through the same global store and directory.
 */
#include "arkivo/engine/runstart.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "arkivo/store/backups.h"
#include "shared/platform/textfile.h"
#include "tests/support/tempdir.h"

using namespace engine;
using namespace platform;

namespace {

class RunStartTest : public ::testing::Test {
 protected:
  // The definitions are numbered in the order they are added: "Briefe" is 0 and "Fotos" is 1,
  // which is what the tests pass to PrepareRun.
  RunStartTest() {
    SetDataDirForTesting(data.path() + "/");
    Backups = std::make_unique<tBackups>();
    Backups->AddBackup("Briefe", "/ziel", 0.0, 0.0);
    Backups->AddBackup("Fotos", "/ziel", 0.0, 0.0);
  }
  ~RunStartTest() override {
    Backups.reset();
    SetDataDirForTesting("");
  }

  // As a member it is destroyed after the destructor's body, so the directory still exists while
  // the store is released.
  TempDir data;
};

TEST_F(RunStartTest, FullOrSupplementaryAndTheChangedText) {
  struct Case {
    const char* date;
    const char* time;
    bool fullChosen;
    bool full;
    const char* changed;
  } cases[] = {
      {"01.03.2005", "09:05", false, false,
       "Nach dem 01.03.2005/09:05 Uhr geändert, und was der Sicherung fehlt."},
      {"01.03.2005", "09:05", true, true,
       "Nach dem 01.03.2005/09:05 Uhr geändert, und was der Sicherung fehlt."},
      // Never backed up: always full.
      {"", "", false, true, "Nach dem / Uhr geändert, und was der Sicherung fehlt."},
      {"", "", true, true, "Nach dem / Uhr geändert, und was der Sicherung fehlt."},
  };
  // The changed text depends on date and time alone; choosing a full backup flips the flag but
  // leaves the text as it is.
  for (const Case& c : cases) {
    const RunStart start = PrepareRun(0, "/ziel", {}, c.date, c.time, c.fullChosen);
    EXPECT_EQ(start.FullBackup, c.full) << c.date << " " << c.fullChosen;
    EXPECT_EQ(start.ChangedText, c.changed);
  }
}

TEST_F(RunStartTest, ExclusionsInUpperCaseFromThisDefinitionsListsOnly) {
  ASSERT_EQ(WriteTextFile(DataDir() + Backups->GetExtListName(1), {"*.bak", "*.~pa"}), 0);
  ASSERT_EQ(WriteTextFile(DataDir() + Backups->GetExclListName(1), {"/home/jörg/geheim.doc"}), 0);
  ASSERT_EQ(WriteTextFile(DataDir() + Backups->GetExtListName(0), {"*.tmp"}), 0);

  const RunStart fotos = PrepareRun(1, "/ziel", {}, "", "", false);
  // The entries become one text in which each ends with CR LF, the last one included.
  EXPECT_EQ(fotos.ExcludedExtensions, "*.BAK\r\n*.~PA\r\n");
  // Upper-casing reaches beyond ASCII: "jörg" becomes "JÖRG".
  EXPECT_EQ(fotos.ExcludedFiles, "/HOME/JÖRG/GEHEIM.DOC\r\n");
  // A missing list file excludes nothing.
  const RunStart briefe = PrepareRun(0, "/ziel", {}, "", "", false);
  EXPECT_EQ(briefe.ExcludedExtensions, "*.TMP\r\n");
  EXPECT_EQ(briefe.ExcludedFiles, "");
}

// Without its exclusions a run would copy what the user excluded: a list that is there
// but cannot be read gives the text naming it, and no rows to run.
TEST_F(RunStartTest, AnExclusionListThatCannotBeReadStopsTheRun) {
  const std::string file = DataDir() + Backups->GetExclListName(1);
  // A directory under the list's name exists but can't be read as a file, and unlike withdrawn
  // permissions this also holds for root.
  ASSERT_TRUE(std::filesystem::create_directory(file));

  const RunStart start = PrepareRun(1, "/ziel", {"/home/fotos"}, "", "", true);

  EXPECT_EQ(start.Failure, "Die Datei\r" + file + "\rkann nicht gelesen werden.");
  EXPECT_TRUE(start.Rows.empty());
}

// A row is source and target joined by "\r". The last level of the source is appended to the
// target with a single slash between them, so "/" and "/daten/", whose last level is empty, give
// "/sicherung/". A source listed twice gives two rows.
TEST_F(RunStartTest, OneRowPerSourcePairedWithItsTargetDirectory) {
  struct Case {
    const char* target;
    std::vector<std::string> sources;
    std::vector<std::string> rows;
  } cases[] = {
      {"/sicherung", {"/daten/briefe"}, {"/daten/briefe\r/sicherung/briefe"}},
      {"/sicherung/", {"/daten/briefe"}, {"/daten/briefe\r/sicherung/briefe"}},
      {"/sicherung", {"/"}, {"/\r/sicherung/"}},
      {"/sicherung", {"/daten/"}, {"/daten/\r/sicherung/"}},
      {"/s", {"/b", "/a", "/b"}, {"/b\r/s/b", "/a\r/s/a", "/b\r/s/b"}},  // in order, as listed
      {"/s", {}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PrepareRun(0, c.target, c.sources, "", "", false).Rows, c.rows) << c.target;
}

}  // namespace
