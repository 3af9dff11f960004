/*
 * Drives the real restore dialog against directories on disk and checks what it shows, asks,
 * launches and copies. A test writes files below "Quellen" and "Ziel", lets the engine's check
 * compare them, and hands the resulting report to the dialog. Since showing the report blocks
 * until the dialog closes, the expectations run from timers inside its event loop: one helper
 * waits until no run is under way, the other strikes in the middle of a run. Message boxes and
 * program starts go to recording doubles, so questions are answered from a list prepared
 * beforehand. Copies are real and are checked in the target directory afterwards.
 */
#include "arkivo/windows/restform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QBrush>
#include <QDeadlineTimer>
#include <QFileSystemModel>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <memory>

#include "arkivo/engine/backupcheck.h"
#include "tests/arkivo/engine/fakecheckdisplay.h"
#include "tests/support/clipping.h"
#include "tests/support/controls.h"
#include "tests/support/doubles.h"
#include "tests/support/filefixtures.h"
#include "tests/support/tempdir.h"

using namespace engine;

namespace {

using Lines = std::vector<std::string>;

// Holds one dialog per test, with the helpers that feed it, find its controls and act inside its
// event loop. Some tests show the same dialog twice, so what it keeps between two reports can be
// tested as well.
class RestFormTest : public ::testing::Test {
 protected:
  RestFormTest() : dialog(std::make_unique<TFRest>()) {}

  template <typename T>
  T* control(const char* name) const {
    return FindControl<T>(*dialog, name);
  }
  QTableWidget* list() const { return control<QTableWidget>("LV1"); }
  // The number of files in the ticked rows: ticking rows that count 3 and 4 makes it "7", with
  // nothing ticked it is "0".
  QString figure() const { return control<QLabel>("Label2")->text(); }
  // The status bar's directory (its tip; the message may lose its middle).
  QString statusText() const { return control<QStatusBar>("StatusBar1")->toolTip(); }

  // A check of sources "Quellen/<name>" against "Ziel/<name>"; the target root "Ziel"
  // is there.
  CheckReport Check(const std::vector<std::string>& sources) {
    // The report describes the disk at the moment of the call, so a test writes its files first.
    // Changes made afterwards are not in it, which some tests use on purpose.
    dir.makeDir("Ziel");
    FakeCheckDisplay display;
    for (const std::string& source : sources)
      display.rows.push_back({dir / ("Quellen/" + source), dir / ("Ziel/" + source)});
    // No exclusion pattern is given here, so a missing "alt.bak" counts as a missing file in the
    // report even though the copy run later leaves it out.
    BackupCheck check(display);
    check.RunCount();
    return check.Report;
  }

  // Shows the report modally; `inside` runs once the dialog is up and no run is under
  // way, then the dialog is closed.
  void ShowWhile(const CheckReport& report, bool automatic, std::function<void()> inside) {
    // ShowReport does not return before the dialog is closed, so the expectations have to come
    // from a timer started beforehand. The dialog owns it, in case it never gets to fire.
    auto* timer = new QTimer(dialog.get());
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, dialog.get(), [=, this] {
      // Keeps polling while the dialog is not up yet or a run is busy. In automatic mode `inside`
      // therefore sees the state after the run.
      if (!dialog->isVisible() || dialog->completion().Busy) return;
      // Stopped before `inside` runs, because `inside` may process events itself (FileListNames
      // does, and so does a copy run); a timer still active would call it again from within.
      timer->stop();
      timer->deleteLater();
      inside();
      // A failed ASSERT in `inside` leaves only that lambda, so this line is still reached and the
      // test cannot hang in the modal dialog. The check covers an `inside` that has closed the
      // dialog already.
      if (dialog->isVisible()) dialog->reject();
    });
    timer->start();
    dialog->AutoComplete = automatic;
    // The pattern is in capitals while the tests' file is "alt.bak": it is expected to match
    // regardless of case.
    dialog->ShowReport(report, "*.BAK\r\n", "");
  }

  // The names the file list shows, once it shows `expected` of them (the list loads
  // in the background).
  QStringList FileListNames(int expected) const {
    const auto* view = control<QTreeView>("FLB1");
    const QAbstractItemModel* model = view->model();
    // After five seconds the names found so far are returned, so a list that never fills fails the
    // caller's comparison instead of hanging the test.
    const QDeadlineTimer deadline(5000);
    // `expected` is a minimum, not a limit: surplus rows present by then are returned too and
    // break the comparison. Events must be processed here, or the results of the background load
    // would never reach the model.
    while (model->rowCount(view->rootIndex()) < expected && !deadline.hasExpired())
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    QStringList names;
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
      names << model->index(row, 0, view->rootIndex()).data().toString();
    return names;
  }

  // `during` runs once, at the first message pass of the next copy run.
  void AtTheRunsFirstPass(std::function<void()> during) {
    auto* timer = new QTimer(dialog.get());
    // An interval of 0 fires whenever events are processed, hence at the first chance the run
    // gives. It fires before the run too, which is why Busy is asked first.
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, dialog.get(), [=, this] {
      if (!dialog->completion().Busy) return;
      // Stopping here makes it a one-time action: a second run in the same test goes undisturbed.
      timer->stop();
      timer->deleteLater();
      during();
    });
    timer->start();
  }

  void ClickTickHeader() {
    QHeaderView* header = list()->horizontalHeader();
    // Five pixels into the first section, which is 20 wide, so the click lands on "X" and away
    // from the edge where a drag would resize the column.
    const QPoint at(header->sectionPosition(0) + 5, header->height() / 2);
    // The header reports a click only after a press and a release on the same section, so both are
    // sent. They go to the viewport, where a scroll area receives its mouse events.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent click(type, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                        Qt::NoModifier);
      QCoreApplication::sendEvent(header->viewport(), &click);
    }
  }

  TempDir dir;
  RecordingBoxPresenter boxes;
  RecordingLauncher launcher;
  // Declared last, so it is built after the temporary directory and the doubles and destroyed
  // before them.
  std::unique_ptr<TFRest> dialog;
};

TEST_F(RestFormTest, ShowReportFillsTheMemoAndTheListWithNothingTicked) {
  dir.writeFile("Quellen/A/eins.txt", "1");
  dir.writeFile("Quellen/A/unter/zwei.txt", "2");
  dir.writeFile("Quellen/A/unter/drei.txt", "3");
  // Gives two rows, the subdirectory before the directory that holds it: row 0 is "unter/" with 2
  // files, row 1 is "A" itself with 1 file and an empty subdirectory column.
  const CheckReport report = Check({"A"});

  ShowWhile(report, false, [&] {
    EXPECT_EQ(control<QPlainTextEdit>("Memo1")->toPlainText(),
              QString::fromStdString(report.lines[0]) + QStringLiteral("\n "));
    QTableWidget* rows = list();
    ASSERT_EQ(rows->rowCount(), 2);
    const QStringList headers = {QStringLiteral("X"), QStringLiteral("Anzahl"),
                                 QStringLiteral("Quelle"), QStringLiteral("Unterverzeichnis"),
                                 QStringLiteral("Ziel")};
    const int widths[] = {20, 45, 200, 200, 200};
    for (int column = 0; column < 5; ++column) {
      EXPECT_EQ(rows->horizontalHeaderItem(column)->text(), headers[column]);
      EXPECT_EQ(rows->horizontalHeader()->sectionSize(column), widths[column]);
    }
    EXPECT_EQ(rows->item(0, 1)->text(), QStringLiteral("2"));
    // The alignment is a set of flags and may hold a vertical one as well, so only the right-hand
    // bit is tested.
    EXPECT_TRUE(rows->item(0, 1)->textAlignment() & Qt::AlignRight);
    EXPECT_EQ(rows->item(0, 2)->text(), QString::fromStdString(dir / "Quellen/A/"));
    EXPECT_EQ(rows->item(0, 3)->text(), QStringLiteral("unter/"));
    EXPECT_EQ(rows->item(1, 3)->text(), QString());
    EXPECT_EQ(rows->item(0, 4)->text(), QString::fromStdString(dir / "Ziel/A/"));
    EXPECT_EQ(rows->item(0, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(figure(), QStringLiteral("0"));
    EXPECT_FALSE(control<QPushButton>("BitBtn2")->isEnabled());
    EXPECT_FALSE(control<QPushButton>("Button1")->isVisible());
    // The file list shows the first row's directory.
    EXPECT_EQ(statusText(), QString::fromStdString(dir / "Quellen/A/unter/"));
    EXPECT_EQ(FileListNames(2),
              (QStringList{QStringLiteral("drei.txt"), QStringLiteral("zwei.txt")}));
  });
  EXPECT_FALSE(dialog->isVisible());
  // Showing the report alone copies nothing: the target is as empty after the close as before.
  EXPECT_EQ(ListNames(dir / "Ziel"), Lines{});
}

TEST_F(RestFormTest, TheXHeaderTicksAllThenUnticksAll) {
  dir.writeFile("Quellen/A/a1", "1");
  dir.writeFile("Quellen/A/a2", "1");
  dir.writeFile("Quellen/A/a3", "1");
  for (int i = 0; i < 4; ++i) dir.writeFile("Quellen/B/b" + std::to_string(i), "1");

  // Row 0 counts 3 files and row 1 counts 4, so ticking both must give 7.
  ShowWhile(Check({"A", "B"}), false, [&] {
    ClickTickHeader();
    EXPECT_EQ(list()->item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(list()->item(1, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(figure(), QStringLiteral("7"));
    EXPECT_TRUE(control<QPushButton>("BitBtn2")->isEnabled());
    ClickTickHeader();
    EXPECT_EQ(list()->item(0, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list()->item(1, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(figure(), QStringLiteral("0"));
    EXPECT_FALSE(control<QPushButton>("BitBtn2")->isEnabled());
    // Other headers do nothing.
    list()->horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(figure(), QStringLiteral("0"));
  });
}

TEST_F(RestFormTest, TickingARowAndErgaenzenAsksAndCopiesItsFiles) {
  dir.writeFile("Quellen/A/a1", "a1");
  dir.writeFile("Quellen/B/b1", "b1");
  dir.writeFile("Quellen/B/b2", "b2");
  // One answer for the one question this test expects.
  boxes.answers = {true};

  ShowWhile(Check({"A", "B"}), false, [&] {
    list()->item(1, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(figure(), QStringLiteral("2"));
    control<QPushButton>("BitBtn2")->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "2 Dateien kopieren?");
    // The row that was run is gone, and the unticked one for "A" has moved up to or stayed at
    // index 0.
    ASSERT_EQ(list()->rowCount(), 1);
    EXPECT_EQ(list()->item(0, 2)->text(), QString::fromStdString(dir / "Quellen/A/"));
    EXPECT_FALSE(control<QPushButton>("Button1")->isVisible());
  });
  EXPECT_EQ(dir.readFile("Ziel/B/b2"), "b2");
  EXPECT_FALSE(dir.exists("Ziel/A"));
}

// After "Ergänzen" the dialog says how many files it copied, as the run dialog does (a
// count of one in the singular); the file list marks the files the backup lacks, and
// after the copies none.
TEST_F(RestFormTest, TheRunSaysWhatItCopiedAndTheFileListMarksWhatTheBackupLacks) {
  dir.writeFile("Quellen/A/a1", "a1");
  dir.writeFile("Quellen/A/a2", "a2");
  dir.writeFile("Quellen/A/a3", "a3");
  // Missing in the target like "a2" and "a3", but matched by the pattern ShowWhile passes: it
  // counts in the question, yet is neither marked nor copied.
  dir.writeFile("Quellen/A/alt.bak", "excluded");
  dir.writeFile("Quellen/B/b1", "b1");
  dir.writeFile("Ziel/A/a1", "a1");
  boxes.answers = {true, true};
  // Collects the names shown in bold and checks that each of them is also red and carries the tip.
  // It does not wait for the background load, so FileListNames has to come first.
  const auto marked = [&] {
    const auto* view = control<QTreeView>("FLB1");
    QStringList names;
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
      const QModelIndex file = view->model()->index(row, 0, view->rootIndex());
      if (file.data(Qt::FontRole).value<QFont>().bold()) {
        EXPECT_EQ(file.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
        EXPECT_EQ(file.data(Qt::ToolTipRole).toString(), QStringLiteral("Fehlt in der Sicherung"));
        names << file.data().toString();
      }
    }
    return names;
  };

  ShowWhile(Check({"A", "B"}), false, [&] {
    ASSERT_EQ(list()->rowCount(), 2);
    EXPECT_EQ(control<QLabel>("Ergebnis")->text(), QString());
    list()->selectRow(0);
    // The four are "a1", "a2", "a3" and "alt.bak"; "a1" is in the target already.
    ASSERT_EQ(FileListNames(4).size(), 4);
    EXPECT_EQ(marked(), (QStringList{QStringLiteral("a2"), QStringLiteral("a3")}));

    list()->item(1, 0)->setCheckState(Qt::Checked);
    control<QPushButton>("BitBtn2")->click();
    EXPECT_EQ(control<QLabel>("Ergebnis")->text(), QStringLiteral("1\nDatei\nkopiert."));
    EXPECT_EQ(control<QLabel>("Fehler")->text(), QString());

    // The row for "B" has gone with the first run, and "A" is still row 0. The new result replaces
    // the old one: 2, not 1 + 2.
    list()->item(0, 0)->setCheckState(Qt::Checked);
    control<QPushButton>("BitBtn2")->click();
    EXPECT_EQ(control<QLabel>("Ergebnis")->text(), QStringLiteral("2\nDateien\nkopiert."));
    EXPECT_EQ(list()->rowCount(), 0);
    EXPECT_EQ(marked(), QStringList());
    EXPECT_EQ(ClippedTexts(*dialog), Lines{});
  });
  // The second question says 3 because the report counts "a2", "a3" and "alt.bak"; the run then
  // copies 2, as the pattern drops the last one.
  EXPECT_EQ(boxes.boxes,
            (std::vector<RecordedBox>{{RecordedBox::Question, "1 Datei kopieren?", false},
                                      {RecordedBox::Question, "3 Dateien kopieren?", false}}));
  EXPECT_EQ(dir.readFile("Ziel/A/a3"), "a3");
}

// A copy that fails stops the run: the dialog keeps the box's text beside the count.
TEST_F(RestFormTest, AFailedCopyIsNamedBesideTheCount) {
  dir.writeFile("Quellen/B/b1", "b1");
  const CheckReport report = Check({"B"});
  // Written after the check, so the report still lists "b1" as simply missing. The copy then fails
  // because a plain file occupies the name of the directory it needs.
  dir.writeFile("Ziel/B", "a file where the directory belongs");

  ShowWhile(report, true, [&] {
    // Automatic mode asks nothing, so the single box is the one about the failure.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const std::string shown = boxes.boxes[0].text;
    // The box text may begin with carriage returns; the label shows it without them, after
    // "Fehler: ".
    const std::string text = shown.substr(shown.find_first_not_of('\r'));
    EXPECT_EQ(control<QLabel>("Ergebnis")->text(), QStringLiteral("0\nDateien\nkopiert."));
    EXPECT_EQ(control<QLabel>("Fehler")->text(), QString::fromStdString("Fehler: " + text));
    // The row stays, since its file was not copied.
    EXPECT_EQ(list()->rowCount(), 1);
  });
}

TEST_F(RestFormTest, SelectingARowShowsItsDirectorysFilesHiddenIncludedNoFolders) {
  dir.writeFile("Quellen/A/b.txt", "1");
  dir.writeFile("Quellen/A/.versteckt", "1");
  dir.writeFile("Quellen/A/A.txt", "1");
  dir.writeFile("Quellen/A/ordner/c.txt", "1");

  ShowWhile(Check({"A"}), false, [&] {
    // Row 0 is "ordner/", row 1 is "A" itself. The folder must not appear among the files of row
    // 1.
    ASSERT_EQ(list()->rowCount(), 2);
    list()->selectRow(1);
    EXPECT_EQ(statusText(), QString::fromStdString(dir / "Quellen/A/"));
    EXPECT_EQ(FileListNames(3), (QStringList{QStringLiteral(".versteckt"), QStringLiteral("A.txt"),
                                             QStringLiteral("b.txt")}));
    list()->selectRow(0);
    EXPECT_EQ(statusText(), QString::fromStdString(dir / "Quellen/A/ordner/"));
    EXPECT_EQ(FileListNames(1), (QStringList{QStringLiteral("c.txt")}));
  });
}

TEST_F(RestFormTest, EmptyReportKeepsTheDirectoryShownBefore) {
  dir.writeFile("Quellen/A/eins.txt", "1");
  ShowWhile(Check({"A"}), false, [] {});
  // Puts the missing file into the target, so the next check finds nothing to report. The dialog
  // is the same one and still knows the directory from its first showing.
  dir.writeFile("Ziel/A/eins.txt", "1");

  ShowWhile(Check({"A"}), false, [&] {
    EXPECT_EQ(list()->rowCount(), 0);
    EXPECT_EQ(statusText(), QString::fromStdString(dir / "Quellen/A/"));
    EXPECT_EQ(FileListNames(1), (QStringList{QStringLiteral("eins.txt")}));
    EXPECT_FALSE(control<QPushButton>("BitBtn2")->isEnabled());
  });
}

// The file list writes sizes, types and times in the default locale (German in the
// program), not in the system's.
TEST_F(RestFormTest, TheFileListShowsSizesTypesAndTimesInTheDefaultLocale) {
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  dir.writeFile("Quellen/A/brief.txt", "1");
  // Built in local time, as the list displays it, so the expected text holds in whatever time zone
  // the test runs.
  const time_t written = QDateTime(QDate(2023, 12, 15), QTime(10, 0)).toSecsSinceEpoch();
  // Access time first, then modification time; the list shows the latter.
  const struct timespec times[2] = {{written, 0}, {written, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "Quellen/A/brief.txt").c_str(), times, 0), 0);

  ShowWhile(Check({"A"}), false, [&] {
    ASSERT_EQ(FileListNames(1), QStringList{QStringLiteral("brief.txt")});
    const auto* view = control<QTreeView>("FLB1");
    const auto cell = [&](int column) {
      return view->model()->index(0, column, view->rootIndex()).data().toString();
    };
    EXPECT_EQ(cell(1), QStringLiteral("1 Bytes"));
    EXPECT_EQ(cell(2), QStringLiteral("Einfaches Textdokument"));
    EXPECT_EQ(cell(3), QStringLiteral("15.12.23 10:00"));
  });
  // The default locale belongs to the whole process, so later tests would otherwise run in German.
  QLocale::setDefault(previous);
}

TEST_F(RestFormTest, DoubleClickOpensTheFirstSelectedFileAsText) {
  dir.writeFile("Quellen/A/start.bat", "x");
  dir.writeFile("Quellen/A/brief.txt", "x");

  ShowWhile(Check({"A"}), false, [&] {
    auto* view = control<QTreeView>("FLB1");
    ASSERT_EQ(FileListNames(2).size(), 2);
    const QModelIndex bat = view->model()->index(1, 0, view->rootIndex());
    // Makes sure row 1 really is the batch file before it is opened, as the row depends on the
    // list's sorting.
    ASSERT_EQ(bat.data().toString(), QStringLiteral("start.bat"));
    view->setCurrentIndex(bat);
    dialog->FLB1DblClick();
    ASSERT_EQ(launcher.starts.size(), 1u);
    // The batch file is passed to the editor as a parameter, so it is shown and not executed.
    EXPECT_EQ(launcher.starts[0].file, "notepad.exe");
    EXPECT_EQ(launcher.starts[0].parameters, dir / "Quellen/A/start.bat");
    // Nothing selected: nothing happens.
    view->clearSelection();
    // Clearing the selection leaves the view's current index on "start.bat", so the handler has to
    // go by the selection and not by the current index.
    dialog->FLB1DblClick();
    EXPECT_EQ(launcher.starts.size(), 1u);
  });
}

TEST_F(RestFormTest, AutomaticModeCopiesEveryRowWithoutAQuestion) {
  dir.writeFile("Quellen/A/eins.txt", "1");
  dir.writeFile("Quellen/A/unter/zwei.txt", "2");
  dir.writeFile("Quellen/A/alt.bak", "x");
  // Starts at -1, so that a lambda that never ran cannot pass for an empty list.
  int rowsLeft = -1;
  QStringList files;

  // The file list of the first row is filled when the run has ended.
  ShowWhile(Check({"A"}), true, [&] {
    rowsLeft = list()->rowCount();
    files = FileListNames(1);
    EXPECT_EQ(statusText(), QString::fromStdString(dir / "Quellen/A/unter/"));
  });

  // The row for "A" goes too, although "alt.bak" was left out: an excluded file does not hold its
  // row back.
  EXPECT_EQ(rowsLeft, 0);
  EXPECT_EQ(files, QStringList{QStringLiteral("zwei.txt")});
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(dir.readFile("Ziel/A/unter/zwei.txt"), "2");
  EXPECT_FALSE(dir.exists("Ziel/A/alt.bak"));
}

// "&Abbrechen" shows only during a run; a close asked for during it waits for its end.
TEST_F(RestFormTest, CloseDuringTheRunTakesEffectWhenItHasEnded) {
  for (int i = 0; i < 20; ++i) dir.writeFile("Quellen/A/f" + std::to_string(i), "x");
  bool stopShown = false;
  // At the run's first message pass: "&Abbrechen" is there; the close is asked for.
  AtTheRunsFirstPass([&] {
    stopShown = control<QPushButton>("Button1")->isVisible();
    control<QPushButton>("BitBtn1")->click();
    // The click has returned and the dialog is still up, so the close was only noted.
    EXPECT_TRUE(dialog->isVisible());
  });
  dialog->AutoComplete = true;
  // Called directly and not through ShowWhile, whose own reject would hide a close that got lost.
  // Here the call returns only if the click on "BitBtn1" takes effect.
  dialog->ShowReport(Check({"A"}), "", "");

  EXPECT_TRUE(stopShown);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dir.readFile("Ziel/A/f19"), "x");
}

// "&Abbrechen" at the run's first message pass: the row keeps its tick and its count,
// and "Ergänzen" can run it again.
TEST_F(RestFormTest, StoppedRowKeepsItsCountAndTickAndCanRunAgain) {
  for (int i = 0; i < 3; ++i) dir.writeFile("Quellen/A/f" + std::to_string(i), "x");
  dir.writeFile("Quellen/B/g", "x");
  // Fires in the automatic run only; the later run by "Ergänzen" is not stopped.
  AtTheRunsFirstPass([this] { control<QPushButton>("Button1")->click(); });
  // For the second run: the automatic one asks nothing, the one started by the button does.
  boxes.answers = {true};

  ShowWhile(Check({"A", "B"}), true, [&] {
    ASSERT_EQ(list()->rowCount(), 2);
    EXPECT_EQ(list()->item(0, 1)->text(), QStringLiteral("3"));
    EXPECT_EQ(list()->item(0, 0)->checkState(), Qt::Checked);
    // The stop ends the whole run and not just the current row, so "B" is still there and ticked
    // too. The figure is 3 + 1 = 4.
    EXPECT_EQ(list()->item(1, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(figure(), QStringLiteral("4"));
    EXPECT_TRUE(boxes.boxes.empty());
    ASSERT_TRUE(control<QPushButton>("BitBtn2")->isEnabled());
    control<QPushButton>("BitBtn2")->click();
    EXPECT_EQ(list()->rowCount(), 0);
  });
  EXPECT_EQ(dir.readFile("Ziel/A/f2"), "x");
  EXPECT_EQ(dir.readFile("Ziel/B/g"), "x");
}

// During a run the "X" header still toggles the ticks, but "Ergänzen" stays disabled
// until the run has ended, and no second run starts inside it: neither by the button
// nor by its handler called directly.
TEST_F(RestFormTest, DuringARunTheHeaderTogglesTicksAndNoSecondRunStarts) {
  for (int i = 0; i < 20; ++i) dir.writeFile("Quellen/A/a" + std::to_string(i), "a");
  for (int i = 0; i < 20; ++i) dir.writeFile("Quellen/B/b" + std::to_string(i), "b");
  // Answers are ready so that a second run, if one started, would get through its question and
  // leave a box behind; the empty list of boxes below shows that none did.
  boxes.answers = {true, true, true};
  bool tried = false;
  bool untickedShown = false;
  // Starts as true, the value the test rejects, so it passes only if the callback has read the
  // button.
  bool ergaenzenAfterHeader = true;
  AtTheRunsFirstPass([&] {
    tried = true;
    // Automatic mode has ticked both rows, so this click unticks them and the next one ticks them
    // again. Row 1 is looked at in between, as the run is still busy with row 0.
    ClickTickHeader();
    untickedShown = list()->item(1, 0)->checkState() == Qt::Unchecked;
    ClickTickHeader();
    ergaenzenAfterHeader = control<QPushButton>("BitBtn2")->isEnabled();
    control<QPushButton>("BitBtn2")->click();
    // A click on a disabled button does nothing in Qt, so the handler is called as well to test
    // its own guard.
    dialog->BitBtn2Click();
  });
  int rowsLeft = -1;

  ShowWhile(Check({"A", "B"}), true, [&] { rowsLeft = list()->rowCount(); });

  EXPECT_TRUE(tried);
  EXPECT_TRUE(untickedShown);
  EXPECT_FALSE(ergaenzenAfterHeader);
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(rowsLeft, 0);
  // Unticking and ticking again during the run has not cost "B" any of its 20 files.
  EXPECT_EQ(ListNames(dir / "Ziel/B").size(), 20u);
}

// Before its first use the dialog has shown no directory: a report without rows shows
// no files and no directory (not those of "/").
TEST_F(RestFormTest, NoRowsAtTheFirstUseShowNoFiles) {
  dir.writeFile("Quellen/A/eins.txt", "1");
  dir.writeFile("Ziel/A/eins.txt", "1");

  ShowWhile(Check({"A"}), false, [&] {
    EXPECT_EQ(list()->rowCount(), 0);
    EXPECT_EQ(statusText(), QString());
    EXPECT_EQ(control<QStatusBar>("StatusBar1")->currentMessage(), QString());
    const auto* view = control<QTreeView>("FLB1");
    // Gives a background load the chance to deliver files; without it, 0 rows could merely mean
    // that nothing had arrived yet.
    QApplication::processEvents();
    EXPECT_EQ(view->model()->rowCount(view->rootIndex()), 0);
  });
}

TEST_F(RestFormTest, ColoursAndNoTextCutOffWithScreenshots) {
  for (int i = 0; i < 12; ++i)
    dir.writeFile("Quellen/Briefe/Jahrgang " + std::to_string(2000 + i) + "/brief.txt", "x");
  // The colours are checked before the dialog is first shown, so they have to be set by its
  // construction.
  for (const char* panel : {"Panel1", "Panel2", "Panel3"})
    EXPECT_EQ(control<QWidget>(panel)->palette().color(QPalette::Window), QColor(255, 249, 174));
  EXPECT_EQ(control<QPlainTextEdit>("Memo1")->palette().color(QPalette::Base),
            QColor(255, 245, 125));

  ShowWhile(Check({"Briefe"}), false, [&] {
    list()->item(2, 0)->setCheckState(Qt::Checked);
    list()->selectRow(2);
    // The names are not needed; the call waits until the list is filled, so that the clipping
    // check and the picture see it with content.
    FileListNames(1);
    // A long directory loses its middle in the status bar rather than its end.
    const QStatusBar* status = control<QStatusBar>("StatusBar1");
    EXPECT_TRUE(status->currentMessage().contains(QChar(0x2026)))
        << status->currentMessage().toStdString();
    EXPECT_TRUE(status->currentMessage().endsWith(QStringLiteral("/")));
    // The shortened text must also fit, or the status bar would cut it off at the end after all.
    EXPECT_LE(status->fontMetrics().horizontalAdvance(status->currentMessage()), status->width());
    EXPECT_EQ(ClippedTexts(*dialog), Lines{});
    dialog->grab().save(QStringLiteral("/tmp/restform-rows.png"));
    // Puts the dialog into its running layout without a copy run, so that this layout can be
    // checked for cut-off text at leisure; switchToFinished takes it back before ShowWhile closes
    // the dialog.
    dialog->switchToRunning();
    EXPECT_EQ(ClippedTexts(*dialog), Lines{});
    dialog->grab().save(QStringLiteral("/tmp/restform-running.png"));
    dialog->switchToFinished();
  });
}

}  // namespace
