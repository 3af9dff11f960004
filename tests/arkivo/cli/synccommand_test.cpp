// "arkivo --synchronisieren NAME" as a timer or a terminal uses it: the real program, a
// stored synchronisation in the data folder beside it, its lines, exit codes and files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "arkivo/store/backups.h"
#include "arkivo/store/synchronisations.h"
#include "shared/platform/process.h"
#include "tests/arkivo/cli/commandprocess.h"
#include "tests/support/filefixtures.h"
#include "tests/support/tempdir.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// Splits at "\n" and marks a last line without one: "a\nb" gives "a" and "b<no line end>", while
// "a\n" gives just "a". A missing final line end thus fails a comparison instead of going
// unnoticed.
Lines OutputLines(const std::string& text) {
  Lines lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start) + "<no line end>");
  return lines;
}

class SyncCommandTest : public ::testing::Test {
 protected:
  SyncCommandTest() : program(InstallCommandCopy(temp / "prog")) {
    // The test process uses the same data folder as the program copy, so what SyncStore saves here
    // is what the started command loads.
    SetDataDirForTesting(temp / "prog/AKDaten/");
    fs::create_directories(temp / "prog/AKDaten");
    // Ten files on one side and one on the other make the 11 copies that the first synchronisation
    // has to report.
    for (int i = 0; i < 10; ++i) temp.writeFile("Rechner/Datei " + std::to_string(i), "d");
    temp.makeDir("Stick");
    temp.writeFile("Stick/vom Stick.txt", "s");
    store::SyncStore syncs;
    syncs.Load();
    syncs.Add("Stick", {{first, second}});
    EXPECT_EQ(syncs.Save(), 0);
  }
  ~SyncCommandTest() override { SetDataDirForTesting(std::string()); }

  CommandResult Run(const std::vector<std::string>& arguments) const {
    CommandSetup setup;
    // Points the child's XDG data folder into the temporary directory, so that files moved to the
    // trash end up where the test can count them and not in the trash of whoever runs the test.
    setup.environment = {{"XDG_DATA_HOME", temp / "daten-home"}};
    return RunCommand(program, arguments, setup);
  }
  // Loads the store afresh from disk, because the command changed it in another process and an
  // object loaded earlier would not show that.
  store::SyncPair StoredPair() const {
    store::SyncStore syncs;
    syncs.Load();
    return syncs.Get(0).pairs.at(0);
  }

  // Has to stay the first member: members are initialised in the order of declaration, and the
  // three below build their paths from it. The initialiser of program also copies the binary into
  // temp.
  TempDir temp;
  const std::string program;
  const std::string first = temp / "Rechner";
  const std::string second = temp / "Stick";
};

TEST_F(SyncCommandTest, BringsThePairsTogetherAndStoresTheirState) {
  // The name is given in lower case on purpose: it must still find "Stick", and the output shows
  // the stored spelling.
  const CommandResult result = Run({"--synchronisieren", "stick"});

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(OutputLines(result.out),
            (Lines{"Synchronisation \"Stick\"", first + " <-> " + second + ": OK 11",
                   "11 Dateien wurden kopiert."}));
  EXPECT_EQ(ListNames(first), ListNames(second));
  const store::SyncPair pair = StoredPair();
  EXPECT_TRUE(pair.lastSync);
  // The identity kept in the store is also part of the state file's name in the folder, which ties
  // the stored pair to the folder on disk.
  EXPECT_TRUE(fs::exists(first + "/.arkivo-sync-" + pair.identity));
}

// Nobody can answer: the brake's question is "Nein" unless the order confirms it.
TEST_F(SyncCommandTest, MassDeletionNeedsItsOwnOption) {
  // The first run brings both folders to the same 11 files. Removing 6 of them from the second
  // folder afterwards is what triggers the question.
  ASSERT_EQ(Run({"--synchronisieren", "Stick"}).exitCode, 0);
  for (int i = 0; i < 6; ++i) fs::remove(second + "/Datei " + std::to_string(i));

  const CommandResult refused = Run({"--synchronisieren", "Stick"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("6 Dateien sind in " + second +
                             " nicht mehr vorhanden. Sollen sie auch in " + first +
                             " in den Papierkorb verschoben werden? Nein (ohne Rückfrage)"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(ListNames(first).size(), 12u);  // ten, the stick's file and the state

  const CommandResult confirmed = Run({"--synchronisieren", "Stick", "--papierkorb-bestaetigen"});
  EXPECT_EQ(confirmed.exitCode, 0) << confirmed.err;
  EXPECT_EQ(OutputLines(confirmed.out).back(), "6 Einträge wurden in den Papierkorb verschoben.");
  // Of the 12 names 6 are gone, which leaves four numbered files, the stick's file and the state.
  // The same 6 must turn up in the trash.
  EXPECT_EQ(ListNames(first).size(), 6u);
  EXPECT_EQ(ListNames(temp / "daten-home/Trash/files").size(), 6u);
}

// A stick that is not plugged in: nothing is made, nothing copied (5); a name that no
// synchronisation has (4); another arkivo on the data folder (3).
TEST_F(SyncCommandTest, ExitCodesTellWhyNothingWasDone) {
  fs::remove_all(second);
  const CommandResult unplugged = Run({"--synchronisieren", "Stick"});
  EXPECT_EQ(unplugged.exitCode, 5) << unplugged.err;
  EXPECT_FALSE(fs::exists(second));
  EXPECT_NE(unplugged.err.find("Nein (ohne Rückfrage)"), std::string::npos) << unplugged.err;

  const CommandResult unknown = Run({"--synchronisieren", "Fotos"});
  EXPECT_EQ(unknown.exitCode, 4);
  EXPECT_EQ(unknown.err,
            "Es gibt keine Synchronisation \"Fotos\".\nVorhandene Synchronisationen:\n  Stick\n");

  // The test process holds the lock on the data folder until the end of the scope, so the child
  // finds it taken. It is acquired only now because the runs above need the folder free.
  const platform::SingleInstanceLock window(DataDir());
  ASSERT_TRUE(window.held());
  EXPECT_EQ(Run({"--synchronisieren", "Stick"}).exitCode, 3);
}

}  // namespace
