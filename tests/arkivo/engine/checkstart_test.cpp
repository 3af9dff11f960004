/*
 * Tests how PrepareCheck turns a definition's index, a target and source directories into either
 * rows with exclusion texts or a failure text, and how RowTargetDirectory forms the target of one
 * row. The fixture keeps two definitions in a temporary data directory, and the tests place list
 * files there before they call PrepareCheck.
 */
#include "arkivo/engine/checkstart.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "arkivo/store/backups.h"
#include "shared/platform/textfile.h"
#include "tests/support/tempdir.h"

using namespace engine;
using namespace platform;

namespace {

class CheckStartTest : public ::testing::Test {
 protected:
  // The tests address definitions by their order of addition: 0 is Briefe, 1 is Fotos.
  CheckStartTest() {
    SetDataDirForTesting(data.path() + "/");
    Backups = std::make_unique<tBackups>();
    Backups->AddBackup("Briefe", "/ziel", 0.0, 0.0);
    Backups->AddBackup("Fotos", "/ziel", 0.0, 0.0);
  }
  ~CheckStartTest() override {
    Backups.reset();
    SetDataDirForTesting("");
  }

  // As a member it is destroyed after the destructor's body, so the directory still exists while
  // the store is released.
  TempDir data;
};

TEST_F(CheckStartTest, ExclusionsInUpperCaseFromThisDefinitionsListsOnly) {
  ASSERT_EQ(WriteTextFile(DataDir() + Backups->GetExtListName(1), {"*.bak", "*.äpfel"}), 0);
  ASSERT_EQ(WriteTextFile(DataDir() + Backups->GetExclListName(1), {"/home/jörg/geheim.doc"}), 0);
  // The other definition's list: were the lists mixed up, "*.TMP" would turn up in the texts for
  // Fotos.
  ASSERT_EQ(WriteTextFile(DataDir() + Backups->GetExtListName(0), {"*.tmp"}), 0);

  const CheckStart fotos = PrepareCheck(1, "/ziel", {});
  EXPECT_EQ(fotos.Failure, std::nullopt);
  EXPECT_EQ(fotos.ExcludedExtensions, "*.BAK\r\n*.ÄPFEL\r\n");
  EXPECT_EQ(fotos.ExcludedFiles, "/HOME/JÖRG/GEHEIM.DOC\r\n");
  EXPECT_TRUE(fotos.Rows.empty());

  // A missing list file excludes nothing.
  const CheckStart briefe = PrepareCheck(0, "/ziel", {});
  EXPECT_EQ(briefe.ExcludedExtensions, "*.TMP\r\n");
  EXPECT_EQ(briefe.ExcludedFiles, "");
}

// An exclusion list that is there but cannot be read is never taken for an empty one:
// the check gets the text naming it instead of rows.
TEST_F(CheckStartTest, AnExclusionListThatCannotBeReadStopsTheCheck) {
  for (const std::string& file : {Backups->GetExtListName(1), Backups->GetExclListName(1)}) {
    SCOPED_TRACE(file);
    // Both names are cleared on each pass, including the directory left by the pass before, so
    // that exactly one list is unreadable at a time.
    std::filesystem::remove_all(DataDir() + Backups->GetExtListName(1));
    std::filesystem::remove_all(DataDir() + Backups->GetExclListName(1));
    // A directory under the list's name exists but cannot be read as text, whatever rights the
    // user running the test has.
    ASSERT_TRUE(std::filesystem::create_directory(DataDir() + file));

    const CheckStart start = PrepareCheck(1, "/ziel", {"/home/fotos"});

    EXPECT_EQ(start.Failure, "Die Datei\r" + DataDir() + file + "\rkann nicht gelesen werden.");
    EXPECT_TRUE(start.Rows.empty());
  }
}

TEST_F(CheckStartTest, OneRowPerSourceDirectoryInOrderWithAQuestionMark) {
  const CheckStart start =
      PrepareCheck(0, "/media/sicherung", {"/home/anna/Briefe", "/", "/srv/fotos/", "/a b/c*d"});
  // A source ending in a slash has an empty last level, so "/srv/fotos/" maps to the target folder
  // itself, "/media/sicherung/".
  EXPECT_EQ(start.Rows, (std::vector<std::string>{
                            "/home/anna/Briefe\r/media/sicherung/Briefe\r?",
                            "/\r/media/sicherung/\r?",
                            "/srv/fotos/\r/media/sicherung/\r?",
                            "/a b/c*d\r/media/sicherung/c*d\r?",
                        }));
}

TEST(TargetDirectory, TargetWithSlashAndTheSourcesLastLevel) {
  struct Case {
    const char* target;
    const char* source;
    const char* expected;
  } cases[] = {
      {"/ziel", "/daten/briefe", "/ziel/briefe"},
      {"/ziel/", "/daten/briefe", "/ziel/briefe"},
      {"/", "/daten/briefe", "/briefe"},
      {"/ziel", "/", "/ziel/"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RowTargetDirectory(c.target, c.source), c.expected) << c.source;
}

}  // namespace
