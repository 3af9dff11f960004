// The run display of a command: its row lines as a real run writes them.
#include "arkivo/cli/consoledisplays.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "arkivo/store/backups.h"
#include "tests/support/doubles.h"
#include "tests/support/tempdir.h"

using namespace cli;

namespace {

// Presses "Abbrechen" at the first message pass after the given number of copies.
class CancellingDisplay : public ConsoleRunDisplay {
 public:
  using ConsoleRunDisplay::ConsoleRunDisplay;

  void pump() override {
    if (run && run->TotalCopied >= cancelAfter) run->Cancel();
  }

  engine::BackupRun* run = nullptr;
  int32_t cancelAfter = 0;
};

class ConsoleRunDisplayTest : public ::testing::Test {
 protected:
  ConsoleRunDisplayTest() {
    SetDataDirForTesting(temp / "AKDaten/");
    Backups = std::make_unique<tBackups>();
    CurrentBackup = Backups->AddBackup("Daten", temp / "Ziel", 0.0, 0.0);
    temp.makeDir("Ziel");
  }
  ~ConsoleRunDisplayTest() override {
    Backups.reset();
    SetDataDirForTesting(std::string());
  }

  TempDir temp;
  RecordingBoxPresenter boxes;
};

// A row the cancel left shows neither the running mark nor a count that lags the
// copies (the run writes the count only every 50 files): it reads "??" with its count.
TEST_F(ConsoleRunDisplayTest, RowLeftByACancelReadsFailedWithItsExactCount) {
  for (int i = 0; i < 3; ++i) temp.writeFile("Quellen/A/a" + std::to_string(i), "a");
  for (int i = 0; i < 70; ++i) temp.writeFile("Quellen/B/b" + std::to_string(i), "b");
  const std::string a = temp / "Quellen/A";
  const std::string b = temp / "Quellen/B";
  std::ostringstream out, errors;
  ProgressLine progress(out, 0);
  CancellingDisplay display("Daten", {{a, temp / "Ziel/A"}, {b, temp / "Ziel/B"}}, progress, out,
                            errors);
  engine::BackupRun run(display);
  display.watch(run);
  display.run = &run;
  display.cancelAfter = 60;

  run.RunBackup();

  ASSERT_EQ(run.TotalCopied, 60);
  EXPECT_EQ(out.str(),
            a + " -> " + temp / "Ziel/A" + ": OK 3\n" + b + " -> " + temp / "Ziel/B" + ": ?? 57\n");
  EXPECT_EQ(errors.str(), "Der Kopiervorgang wurde durch den Benutzer abgebrochen.\n");
}

}  // namespace
