/*
 * Runs the synchronisation dialog on two pairs of folders in a temporary directory and checks its
 * appearance, its results and its behaviour when stopped. The fixture stores one synchronisation,
 * "Stick", which each test loads with ShowSynchronisation(0) before showing the dialog. A run
 * takes place inside the click on BitBtn2, so its outcome can be checked on the next line.
 * Anything that has to happen during the run must be queued before that click.
 */
#include "arkivo/windows/syncrundialog.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "arkivo/store/backups.h"
#include "arkivo/store/synchronisations.h"
#include "arkivo/windows/fileanimation.h"
#include "shared/clock.h"
#include "shared/datevalue.h"
#include "shared/errorbox.h"
#include "shared/platform/filecopy.h"
#include "shared/platform/textfile.h"
#include "shared/widgets/stringgrid.h"
#include "tests/support/clipping.h"
#include "tests/support/controls.h"
#include "tests/support/doubles.h"
#include "tests/support/tempdir.h"

using namespace platform;
using namespace shared;
using namespace store;
using namespace widgets;
using namespace windows;

namespace {

class SyncRunDialogTest : public ::testing::Test {
 protected:
  // The dialog, being a member, exists before this body fills the store; it gets to the entry only
  // through ShowSynchronisation.
  SyncRunDialogTest() {
    SetDataDirForTesting(dir / "AKDaten/");
    SetClockForTesting([] { return EncodeDate(2024, 5, 17) + EncodeTime(14, 30, 0, 0); });
    // Reports success without flushing, so the runs do not wait for the disk.
    SetFileSystemFlushForTesting([](int) { return 0; });
    Synchronisations = std::make_unique<SyncStore>();
    Synchronisations->Add("Stick", {{dir / "eins", dir / "zwei"}, {dir / "drei", dir / "vier"}});
  }
  ~SyncRunDialogTest() override {
    // The store goes while its data directory is still set. The dialog is destroyed after this
    // body, when the store is already gone.
    Synchronisations.reset();
    SetFileSystemFlushForTesting({});
    SetClockForTesting({});
    SetDataDirForTesting("");
  }

  template <typename T>
  T* control(const char* name) const {
    return FindControl<T>(dialog, name);
  }
  QString text(const char* label) const { return control<QLabel>(label)->text(); }
  // The grid takes the column first; this helper takes the row first, so the two are swapped.
  std::string cell(int row, int column) const {
    return control<StringGrid>("SG1")->cell(column, row);
  }

  TempDir dir;
  RecordingBoxPresenter boxes;
  RecordingLauncher launcher;
  SyncRunDialog dialog;
};

TEST_F(SyncRunDialogTest, ShowsTheSynchronisationInTheRunDialogsStyle) {
  dialog.ShowSynchronisation(0);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Synchronisation \"Stick\""));
  EXPECT_EQ(text("Label2"), QStringLiteral("Stick"));
  EXPECT_EQ(text("Label4"), QStringLiteral("Fehlende und neuere Dateien, in beide Richtungen"));
  // Row 0 holds the titles, so the pairs begin at row 1 and the two of them make three rows.
  EXPECT_EQ(cell(0, 0) + "|" + cell(0, 1) + "|" + cell(0, 2),
            "1. Verzeichnis|2. Verzeichnis|Anzahl");
  EXPECT_EQ(cell(2, 0), dir / "drei");
  EXPECT_EQ(cell(2, 1), dir / "vier");
  EXPECT_EQ(control<StringGrid>("SG1")->gridRowCount(), 3);
  EXPECT_EQ(control<StringGrid>("SG1")->titleColor(), QColor(255, 245, 125));
  for (const char* panel : {"Panel1", "Panel2", "Panel3"})
    EXPECT_EQ(control<QWidget>(panel)->palette().color(QPalette::Window), QColor(255, 249, 174))
        << panel;
  EXPECT_TRUE(control<QWidget>("Panel3")->isVisible());
  EXPECT_TRUE(control<QPushButton>("BitBtn2")->isDefault());
  EXPECT_EQ(control<QPushButton>("BitBtn4")->text(), QStringLiteral("&Abbrechen"));
  // The count column keeps 60 pixels, the others fill the grid.
  const QHeaderView* header = control<StringGrid>("SG1")->horizontalHeader();
  EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2),
            control<StringGrid>("SG1")->clientWidth());
  EXPECT_EQ(ClippedTexts(dialog), std::vector<std::string>{});
  // Smaller than before: the dialog must accept the size and still cut off no text.
  dialog.resize(400, 250);
  EXPECT_EQ(dialog.size(), QSize(400, 250));
  EXPECT_EQ(ClippedTexts(dialog), std::vector<std::string>{});
}

TEST_F(SyncRunDialogTest, RunShowsEachPairsResultAndEndsFinished) {
  // Each folder has one file that its partner lacks, so each pair copies one file in each
  // direction: "OK 2" twice and 4 in all.
  dir.writeFile("eins/a.txt", "a");
  dir.writeFile("zwei/b/c.txt", "c");
  dir.writeFile("drei/d.txt", "d");
  dir.writeFile("vier/e.txt", "e");
  dialog.ShowSynchronisation(0);
  dialog.show();
  control<QPushButton>("BitBtn2")->click();

  EXPECT_EQ(dir.readFile("zwei/a.txt"), "a");
  EXPECT_EQ(dir.readFile("eins/b/c.txt"), "c");
  EXPECT_EQ(dir.readFile("drei/e.txt"), "e");
  EXPECT_EQ(cell(1, 2), "OK 2");
  EXPECT_EQ(cell(2, 2), "OK 2");
  EXPECT_EQ(text("Label8"), QStringLiteral("4\nDateien\nkopiert."));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(control<QWidget>("Panel3")->isVisible());
  EXPECT_FALSE(control<QWidget>("Label7")->isVisible());
  EXPECT_FALSE(control<FileAnimation>("Animate1")->isPlaying());
  EXPECT_TRUE(control<QPushButton>("BitBtn5")->isEnabled());
  EXPECT_FALSE(control<QPushButton>("BitBtn4")->isEnabled());
  // A run without trouble reports in the dialog itself and brings up no box.
  EXPECT_TRUE(boxes.boxes.empty());
  // The time of the run is noted in the stored pair, not only in the dialog.
  EXPECT_TRUE(Synchronisations->Get(0).pairs[0].lastSync);
  EXPECT_TRUE(dir.exists("AKDaten/Synchronisation Stick.log"));

  // Shown again from the main window: ready, with empty texts.
  control<QPushButton>("BitBtn5")->click();
  EXPECT_FALSE(dialog.isVisible());
  dialog.ShowSynchronisation(0);
  dialog.show();
  EXPECT_TRUE(control<QWidget>("Panel3")->isVisible());
  // Nothing of the last run may remain: the count text and the pairs' results are empty again.
  EXPECT_EQ(text("Label8"), QString());
  EXPECT_EQ(cell(1, 2), "");
}

// A count of one file is in the singular: the count text and the last line of the log.
TEST_F(SyncRunDialogTest, OneCopiedFileIsCountedInTheSingular) {
  // Each side holds a file of the same content, so that no side counts as empty.
  for (const char* side : {"eins", "zwei", "drei", "vier"})
    dir.writeFile(std::string(side) + "/gleich.txt", "gleich");
  // The only difference between the sides, so the run copies exactly one file.
  dir.writeFile("eins/a.txt", "a");
  dialog.ShowSynchronisation(0);
  dialog.show();
  control<QPushButton>("BitBtn2")->click();
  EXPECT_EQ(text("Label8"), QStringLiteral("1\nDatei\nkopiert."));
  std::vector<std::string> log;
  ASSERT_TRUE(ReadTextFile(dir / "AKDaten/Synchronisation Stick.log", log));
  EXPECT_EQ(log.back(), "1 Datei wurde kopiert.");
}

// "&Abbrechen" stops the run; meanwhile the dialog cannot be closed.
TEST_F(SyncRunDialogTest, AbbrechenStopsTheRunWhichCannotBeClosedMeanwhile) {
  dir.writeFile("eins/a.txt", "a");
  dir.writeFile("zwei/b.txt", "b");
  dir.writeFile("drei/d.txt", "d");
  dir.writeFile("vier/e.txt", "e");
  dialog.ShowSynchronisation(0);
  dialog.show();
  bool pressed = false;
  // Queued before the click and carried out when the run processes events, thus in the middle of
  // it.
  QTimer::singleShot(0, &dialog, [&] {
    // During a run this must have no effect; the same call closes the dialog at the end of the
    // test.
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    control<QPushButton>("BitBtn4")->click();
    pressed = true;
  });
  control<QPushButton>("BitBtn2")->click();

  // The click returned without going back to an outer event loop, so the lambda ran during the
  // run; without that the checks below would say nothing about stopping.
  ASSERT_TRUE(pressed);
  EXPECT_TRUE(dialog.isVisible());
  // One file of each pair: the stop took effect before either was copied.
  EXPECT_FALSE(dir.exists("zwei/a.txt"));
  EXPECT_FALSE(dir.exists("vier/d.txt"));
  EXPECT_EQ(boxes.boxes,
            (std::vector<RecordedBox>{{RecordedBox::Information,
                                       ApplyLineBreakRule("Die Synchronisation wurde abgebrochen."),
                                       false}}));
  // A stopped run does not count as a synchronisation, so the pair gets no time.
  EXPECT_FALSE(Synchronisations->Get(0).pairs[0].lastSync);
  // Finished: now it closes.
  dialog.reject();
  EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
