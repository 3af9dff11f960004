/*
 * Drives the restore dialog against real files in a temporary directory and checks its list, its
 * tree, the boxes it brings up and what lands on disk. The fixture lays out a small backup whose
 * sources lack three files. ShowWhile opens the dialog modally and runs the test's body from a
 * timer, because exec() does not return before the dialog closes. Controls are found by object
 * name and pressed as a user would. Files are read back only after the dialog has closed.
 */
#include "arkivo/windows/restoredialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <memory>

#include "arkivo/store/backups.h"
#include "shared/clock.h"
#include "shared/datevalue.h"
#include "tests/arkivo/windows/scriptedfiledialogs.h"
#include "tests/support/clipping.h"
#include "tests/support/controls.h"
#include "tests/support/doubles.h"
#include "tests/support/filefixtures.h"
#include "tests/support/tempdir.h"

using namespace engine;
using namespace shared;
using windows::RestoreDialog;

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// Follows from the name "Daten" given to Prepare and from the fixture's fixed clock.
constexpr char kHead[] = "Wiederherstellung \"Daten\" am 17.05.2024 um 14:30 Uhr.";

// The sources Briefe and Fotos lie below Quellen, their backups below Ziel. Missing from the
// sources are Briefe/an Anna.txt, Briefe/2003/Mai/Bewerbung.doc and Fotos/IMG_2.jpg.
class RestoreDialogTest : public ::testing::Test {
 protected:
  // The dialog is built in the initialiser list, before the data directory and the clock are set;
  // Prepare, which the tests call later, runs with both in place.
  RestoreDialogTest() : dialog(std::make_unique<RestoreDialog>()) {
    SetDataDirForTesting(dir / "AKDaten/");
    fs::create_directory(dir / "AKDaten");
    SetClockForTesting([] { return EncodeDate(2024, 5, 17) + EncodeTime(14, 30, 0, 0); });
    // A backup of Briefe and Fotos, from which the sources lost a letter, a folder and a
    // photo since.
    dir.writeFile("Quellen/Briefe/an Otto.txt", "Lieber Otto");
    // The same text on both sides: the search must not list this file. IMG_1.jpg plays the same
    // part for Fotos.
    dir.writeFile("Ziel/Briefe/an Otto.txt", "Lieber Otto");
    dir.writeFile("Ziel/Briefe/an Anna.txt", "Liebe Anna");
    // Two folders deep, so that one row of the list has a relative path to show, "2003/Mai/".
    dir.writeFile("Ziel/Briefe/2003/Mai/Bewerbung.doc", "Bewerbung");
    dir.writeFile("Quellen/Fotos/IMG_1.jpg", "1");
    dir.writeFile("Ziel/Fotos/IMG_1.jpg", "1");
    dir.writeFile("Ziel/Fotos/IMG_2.jpg", "22");
  }
  ~RestoreDialogTest() override {
    // The dialog goes first, while the clock and the data directory are still the test's own; left
    // to the members' destruction it would outlive both settings.
    dialog.reset();
    SetClockForTesting({});
    SetDataDirForTesting("");
  }

  template <typename T>
  T* control(const char* name) const {
    return FindControl<T>(*dialog, name);
  }
  QTableWidget* list() const { return control<QTableWidget>("LV1"); }
  QString memo() const { return control<QPlainTextEdit>("Memo1")->toPlainText(); }
  QString figure() const { return control<QLabel>("Label2")->text(); }

  // Makes one row per source, its fields separated by carriage returns: source folder, backup
  // folder, "?". "Fotos" becomes Quellen/Fotos, Ziel/Fotos and "?", both paths below the temporary
  // directory.
  CheckStart Start(const Lines& sources) const {
    CheckStart start;
    for (const std::string& source : sources)
      start.Rows.push_back(dir / ("Quellen/" + source) + "\r" + dir / ("Ziel/" + source) + "\r?");
    return start;
  }

  // Shows the dialog for "Daten" with the sources; `inside` runs once the search has
  // ended and no run is under way, then the dialog is closed.
  void ShowWhile(const Lines& sources, std::function<void()> inside) {
    dialog->Prepare("Daten", dir / "Ziel", Start(sources));
    auto* timer = new QTimer(dialog.get());
    timer->setInterval(5);
    // Polls every 5 milliseconds from inside exec(). The memo's first word is awaited as well as
    // the end of Busy, so that a tick before the search has reported does not count as its end.
    QObject::connect(timer, &QTimer::timeout, dialog.get(), [=, this] {
      if (!dialog->isVisible() || dialog->restoration().Busy ||
          !memo().startsWith(QStringLiteral("Wiederherstellung")))
        return;
      // Stopped before inside() runs: a button pressed there may process events, and a timer still
      // running could then enter inside() a second time.
      timer->stop();
      // Not deleted directly, since the timer is still emitting the signal that runs this code.
      timer->deleteLater();
      inside();
      // Ends exec(). A failed ASSERT in inside() returns only from that lambda, so the dialog is
      // closed in that case too.
      if (dialog->isVisible()) dialog->reject();
    });
    timer->start();
    dialog->exec();
  }

  // Reads the column from top to bottom; each row must have an item there, as the pointer is used
  // at once.
  Lines Column(int column) const {
    Lines texts;
    for (int row = 0; row < list()->rowCount(); ++row)
      texts.push_back(list()->item(row, column)->text().toStdString());
    return texts;
  }

  // The tree's branch of the row (from 0), opened.
  QTreeWidgetItem* Branch(int row) const {
    QTreeWidgetItem* branch = control<QTreeWidget>("TV1")->topLevelItem(row);
    branch->setExpanded(true);
    return branch;
  }

  // Declared first and so destroyed last: the files outlive the doubles and the dialog that work
  // with them.
  TempDir dir;
  RecordingBoxPresenter boxes;
  RecordingLauncher launcher;
  ScriptedFileDialogs fileDialogs;
  std::unique_ptr<RestoreDialog> dialog;
};

TEST_F(RestoreDialogTest, TheSearchListsWhatTheSourcesLackAndTheMarkedFolderItsFiles) {
  ShowWhile({"Briefe", "Fotos"}, [&] {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Wiederherstellung aus \"Daten\""));
    EXPECT_EQ(memo(), QString::fromUtf8(kHead) +
                          QStringLiteral("\nIn den Quellverzeichnissen fehlen 3 Dateien der "
                                         "Sicherung."));
    // One row per folder with missing files, not per file or source: Briefe gives two rows, one
    // for 2003/Mai/ and one for the folder itself, and Fotos gives one. Each row counts one file,
    // which makes the 3 in the memo.
    EXPECT_EQ(Column(1), (Lines{"1", "1", "1"}));
    EXPECT_EQ(Column(2), (Lines{dir / "Ziel/Briefe/", dir / "Ziel/Briefe/", dir / "Ziel/Fotos/"}));
    EXPECT_EQ(Column(3), (Lines{"2003/Mai/", "", ""}));
    EXPECT_EQ(Column(4),
              (Lines{dir / "Quellen/Briefe/", dir / "Quellen/Briefe/", dir / "Quellen/Fotos/"}));
    // No row is ticked after the search, so there is nothing to restore and the button stays
    // disabled.
    EXPECT_EQ(figure(), QStringLiteral("0"));
    EXPECT_FALSE(control<QPushButton>("BitBtn2")->isEnabled());

    // Selecting a row is not ticking it: it only fills the file list, where the file is already
    // ticked although its row is not.
    list()->selectRow(2);
    const QTreeWidget* files = control<QTreeWidget>("FLB1");
    ASSERT_EQ(files->topLevelItemCount(), 1);
    EXPECT_EQ(files->topLevelItem(0)->text(0), QStringLiteral("IMG_2.jpg"));
    EXPECT_EQ(files->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(control<QStatusBar>("StatusBar1")->toolTip().toStdString(), dir / "Quellen/Fotos/");

    list()->item(1, 0)->setCheckState(Qt::Checked);
    list()->item(2, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(figure(), QStringLiteral("2"));
    EXPECT_TRUE(control<QPushButton>("BitBtn2")->isEnabled());
    // The photo left out.
    files->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    // The row's count follows its ticked files: with its only photo unticked, row 2 falls from 1
    // to 0 and the total from 2 to 1.
    EXPECT_EQ(figure(), QStringLiteral("1"));
    EXPECT_EQ(list()->item(2, 1)->text(), QStringLiteral("0"));
  });
}

TEST_F(RestoreDialogTest, TheTickedFilesGoBackToTheirPlacesAndEachRowShowsItsResult) {
  ShowWhile({"Briefe", "Fotos"}, [&] {
    list()->item(1, 0)->setCheckState(Qt::Checked);
    list()->item(2, 0)->setCheckState(Qt::Checked);
    // Queued before the click, because the question comes up while the click is being handled.
    boxes.answers = {true};
    control<QPushButton>("BitBtn2")->click();

    EXPECT_EQ(
        boxes.boxes,
        (std::vector<RecordedBox>{{RecordedBox::Question, "2 Dateien wiederherstellen?", false}}));
    // The count column now carries the results. Row 0 was not ticked and keeps its plain "1".
    EXPECT_EQ(Column(1), (Lines{"1", "OK 1", "OK 1"}));
    // A restored row loses its tick, which brings the figure back to 0.
    EXPECT_EQ(list()->item(1, 0)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(memo().contains(QStringLiteral("\n2 Dateien wurden wiederhergestellt.")));
    EXPECT_EQ(figure(), QStringLiteral("0"));
  });
  EXPECT_EQ(dir.readFile("Quellen/Briefe/an Anna.txt"), "Liebe Anna");
  EXPECT_EQ(dir.readFile("Quellen/Fotos/IMG_2.jpg"), "22");
  // Belongs to row 0, which was not ticked, so not even its folder may appear.
  EXPECT_FALSE(dir.exists("Quellen/Briefe/2003"));
}

TEST_F(RestoreDialogTest, PicksOfTheBackupsTreeGoBackOrIntoAnotherFolder) {
  // Occupies the name of a file in the backup with a different text; the listing at the end shows
  // whether it was overwritten.
  dir.writeFile("Anderswo/Briefe/an Anna.txt", "meine");
  ShowWhile({"Briefe", "Fotos"}, [&] {
    control<QTabWidget>("Tabs")->setCurrentIndex(1);
    EXPECT_EQ(control<QLabel>("Label1")->text(), QStringLiteral("Ausgewählte Einträge:"));
    QTreeWidgetItem* briefe = Branch(0);
    EXPECT_EQ(briefe->text(0), QStringLiteral("Briefe"));
    EXPECT_EQ(briefe->text(3).toStdString(), dir / "Quellen/Briefe");
    // Folders first, then the files, each by name.
    ASSERT_EQ(briefe->childCount(), 3);
    EXPECT_EQ(briefe->child(0)->text(0), QStringLiteral("2003"));
    EXPECT_EQ(briefe->child(1)->text(0), QStringLiteral("an Anna.txt"));
    EXPECT_EQ(briefe->child(2)->text(0), QStringLiteral("an Otto.txt"));

    // The folder 2003 back where it was.
    briefe->child(0)->setCheckState(0, Qt::Checked);
    // A ticked folder counts the files at any depth below it; 2003 holds only Mai/Bewerbung.doc.
    EXPECT_EQ(figure(), QStringLiteral("1"));
    boxes.answers = {true};
    control<QPushButton>("BitBtn2")->click();
    // The run brings the first tab to the front, and its list now has a single row, for the pick
    // from the tree.
    EXPECT_EQ(control<QTabWidget>("Tabs")->currentIndex(), 0);
    EXPECT_EQ(Column(1), Lines{"OK 1"});

    // The whole backup of Briefe into another folder, where one name is taken.
    control<QTabWidget>("Tabs")->setCurrentIndex(1);
    // The tick of the first run is taken back, so that the next pick is the whole branch.
    briefe->child(0)->setCheckState(0, Qt::Unchecked);
    briefe->setCheckState(0, Qt::Checked);
    fileDialogs.folders = {dir / "Anderswo"};
    // Answers in the order of the boxes: yes to copying, no to looking at the list.
    boxes.answers = {true, false};
    // Drops the question of the first run, so that the size below counts the boxes of this one.
    boxes.boxes.clear();
    control<QPushButton>("BitBtn3")->click();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    // Briefe holds three files, but "an Anna.txt" is taken in the target, so the question speaks
    // of the 2 that will be copied.
    EXPECT_EQ(boxes.boxes[0].text, "2 Dateien nach " + (dir / "Anderswo") + " kopieren?");
    EXPECT_EQ(boxes.boxes[1].text,
              "Einige Dateien gab es schon; sie wurden nicht ersetzt. Wollen Sie die Liste "
              "ansehen?");
  });
  EXPECT_EQ(dir.readFile("Quellen/Briefe/2003/Mai/Bewerbung.doc"), "Bewerbung");
  // The second run copied to Anderswo only, so the source still lacks this letter.
  EXPECT_FALSE(dir.exists("Quellen/Briefe/an Anna.txt"));
  // The branch arrives under its own name with its subfolders, and the letter that was there first
  // keeps its text.
  EXPECT_EQ(TreeListing(dir / "Anderswo"),
            (Lines{"Briefe", "Briefe/2003", "Briefe/2003/Mai",
                   "Briefe/2003/Mai/Bewerbung.doc = Bewerbung", "Briefe/an Anna.txt = meine",
                   "Briefe/an Otto.txt = Lieber Otto"}));
}

// Two sources share one backup folder, so a file in it cannot be assigned to either of them.
TEST_F(RestoreDialogTest, ASharedBackupFolderIsNamedAndItsPicksAreRefusedForTheirPlace) {
  // Prepared without rows first, then again with two: the second call has to take effect on a
  // dialog that is already prepared.
  dialog->Prepare("Daten", dir / "Ziel", {});
  CheckStart start;
  start.Rows = {dir / "Quellen/Briefe\r" + (dir / "Ziel/Briefe"),
                dir / "Alt/Briefe\r" + (dir / "Ziel/Briefe")};
  dir.makeDir("Alt/Briefe");
  dialog->Prepare("Daten", dir / "Ziel", start);
  // ShowWhile would call Prepare itself with rows from Start, so this test polls on its own.
  auto* timer = new QTimer(dialog.get());
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, dialog.get(), [&] {
    if (!memo().startsWith(QStringLiteral("Wiederherstellung"))) return;
    timer->stop();
    // Both sources lack files of this backup, Alt/Briefe all of them, yet none is listed because
    // its place would be ambiguous.
    EXPECT_EQ(list()->rowCount(), 0);
    EXPECT_TRUE(memo().contains(QStringLiteral("hält die Dateien mehrerer Quellverzeichnisse")));
    control<QTabWidget>("Tabs")->setCurrentIndex(1);
    QTreeWidgetItem* branch = Branch(0);
    EXPECT_TRUE(branch->text(3).startsWith(QStringLiteral("mehrdeutig – ")));
    branch->setCheckState(0, Qt::Checked);
    control<QPushButton>("BitBtn2")->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // A notice instead of a question: the pick is refused before anything could be confirmed.
    EXPECT_EQ(boxes.boxes[0].kind, RecordedBox::Information);
    dialog->reject();
  });
  timer->start();
  dialog->exec();
  EXPECT_FALSE(dir.exists("Quellen/Briefe/an Anna.txt"));
}

TEST_F(RestoreDialogTest, ColoursAndNoTextCutOffWithScreenshots) {
  for (const char* panel : {"Panel1", "Panel2", "Panel3"})
    EXPECT_EQ(control<QWidget>(panel)->palette().color(QPalette::Window), QColor(255, 249, 174));
  ShowWhile({"Briefe", "Fotos"}, [&] {
    list()->item(2, 0)->setCheckState(Qt::Checked);
    list()->selectRow(2);
    // An empty list means that no control cuts off its text; the same check follows for each state
    // of the dialog.
    EXPECT_EQ(ClippedTexts(*dialog), Lines{});
    dialog->grab().save(QStringLiteral("/tmp/restoredialog-list.png"));
    // Called directly, so that the running state can be examined without a run and at a moment
    // that stands still.
    dialog->switchToRunning();
    EXPECT_EQ(ClippedTexts(*dialog), Lines{});
    dialog->grab().save(QStringLiteral("/tmp/restoredialog-running.png"));
    dialog->switchToFinished();
    control<QTabWidget>("Tabs")->setCurrentIndex(1);
    Branch(0)->child(0)->setCheckState(0, Qt::Checked);
    // Called only to open the branch of Fotos, so that its entries are part of the check and the
    // picture.
    Branch(1);
    EXPECT_EQ(ClippedTexts(*dialog), Lines{});
    dialog->grab().save(QStringLiteral("/tmp/restoredialog-tree.png"));
  });
}

}  // namespace
