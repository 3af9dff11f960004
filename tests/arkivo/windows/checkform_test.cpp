/*
 * Builds source and target folders in a temporary directory, drives the check dialog over them and
 * reads the outcome from labels, grid cells and files. A test hands its folders over with
 * prepare() and then either shows the dialog, whose activation runs the check, or calls
 * CheckAndComplete(), which can go on to the completion dialog. Backups, CurrentBackup, the data
 * directory and the clock are program-wide, so the fixture sets them before it builds the dialogs
 * and cleans up after each test. Modal loops block the test, so clicks and assertions meant for
 * their inside are queued beforehand.
 */
#include "arkivo/windows/checkform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <functional>
#include <memory>

#include "arkivo/store/backups.h"
#include "arkivo/windows/fileanimation.h"
#include "arkivo/windows/restform.h"
#include "shared/clock.h"
#include "shared/datevalue.h"
#include "shared/platform/fileservices.h"
#include "shared/platform/textfile.h"
#include "shared/widgets/stringgrid.h"
#include "tests/support/clipping.h"
#include "tests/support/controls.h"
#include "tests/support/doubles.h"
#include "tests/support/filefixtures.h"
#include "tests/support/tempdir.h"

using namespace platform;
using namespace shared;
using namespace widgets;
using namespace windows;

namespace {

using Lines = std::vector<std::string>;

// Expected colours of the figure of missing files in Label10: green at 0, red as soon as one file
// is missing.
const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);

// Runs `inside` once the modal dialog is up and `ready` holds, then closes the dialog
// if `inside` has not.
void WhenShown(QDialog* dialog, std::function<bool()> ready, std::function<void()> inside) {
  // A child of the dialog, so a timer whose condition never held goes with it.
  auto* timer = new QTimer(dialog);
  timer->setInterval(5);
  // The functions are copied, because WhenShown returns long before the loop runs them. What they
  // capture by reference must still live when the dialog is shown.
  QObject::connect(timer, &QTimer::timeout, dialog, [=] {
    if (!dialog->isVisible() || !ready()) return;
    // Stopped before `inside` runs: should that process events, a live timer would call it a
    // second time.
    timer->stop();
    timer->deleteLater();
    inside();
    // A failed ASSERT in `inside` leaves just that function, so this line still ends the modal
    // loop and the test cannot hang.
    if (dialog->isVisible()) dialog->reject();
  });
  timer->start();
}

// Presses a button at the next message pass of a running loop.
void PressSoon(QPushButton* button) {
  // The button is the timer's context, so a button destroyed first takes the click with it. Posted
  // just before a check, the click arrives when the check processes events.
  QTimer::singleShot(0, button, [button] { button->click(); });
}

// Holds one definition, "Daten", whose target is Ziel, and both dialogs built over a main window
// of the test's own.
class CheckFormTest : public ::testing::Test {
 protected:
  CheckFormTest() {
    // The slash is needed because file names are appended to DataDir() without a separator, as in
    // CountFile().
    SetDataDirForTesting(data.path() + "/");
    Backups = std::make_unique<tBackups>();
    CurrentBackup = Backups->AddBackup("Daten", dir / "Ziel", 0.0, 0.0);
    // A fixed moment, so the line "am 17.05.2024 um 14:30 Uhr" in the count file can be compared
    // literally.
    SetClockForTesting([] { return EncodeDate(2024, 5, 17) + EncodeTime(14, 30, 0, 0); });
    mainWindow = std::make_unique<QWidget>();
    // Made before the check dialog, which takes it as the dialog to open for the completion.
    rest = new TFRest(mainWindow.get());
    dialog = new TFCheck(rest, mainWindow.get());
  }
  ~CheckFormTest() override {
    // The window goes first, while the store, the clock and the data directory are still in place.
    mainWindow.reset();
    SetClockForTesting({});
    SetDataDirForTesting("");
    Backups.reset();
  }

  template <typename T>
  T* control(const char* name, QWidget* in = nullptr) const {
    // Without a second argument the search is in the check dialog; tests of the completion pass
    // `rest`.
    return FindControl<T>(in ? *in : *dialog, name);
  }
  QString text(const char* label) const { return control<QLabel>(label)->text(); }
  // Takes the row first, whereas StringGrid::cell takes the column first. Row 0 holds the titles.
  QString cell(int row, int column) const {
    return QString::fromStdString(control<StringGrid>("SG1")->cell(column, row));
  }
  int columnWidth(int column) const {
    return control<StringGrid>("SG1")->horizontalHeader()->sectionSize(column);
  }
  int gridClientWidth() const { return control<StringGrid>("SG1")->clientWidth(); }
  std::string CountFile() const { return DataDir() + Backups->GetCountName(CurrentBackup); }

  // What the check panel does before it opens the dialog, for sources "Quellen/<name>".
  void prepare(const std::vector<std::string>& sources) {
    // A position of its own, as the caller gives the dialog one before showing it.
    dialog->move(30, 30);
    dialog->ShowDefinitionName("Daten");
    dialog->ExcludedExtensions = "*.BAK\r\n";
    dialog->ExcludedFiles.clear();
    dialog->SetRowCount(static_cast<int>(sources.size()));
    // Source i goes to row i + 1, below the titles. The three cells travel in one string parted by
    // \r: for "A" the paths of Quellen/A and Ziel/A and a "?" for the figure still to come.
    for (size_t i = 0; i < sources.size(); ++i)
      dialog->SetRowText(static_cast<int>(i) + 1, dir / ("Quellen/" + sources[i]) + "\r" +
                                                      dir / ("Ziel/" + sources[i]) + "\r?");
    // Hidden as during a real check, so that a test can see the closing dialog bring it back.
    mainWindow->hide();
  }
  // Check mode: the modal show, its activation and the check.
  void showAndCheck() {
    dialog->show();
    // The activation is delivered here and the check runs inside this call; its results can be
    // read straight afterwards.
    QApplication::processEvents();
  }

  // The user's side, Quellen/ and Ziel/; the program's own files go to `data`.
  TempDir dir;
  TempDir data;
  RecordingBoxPresenter boxes;
  RecordingLauncher launcher;
  std::unique_ptr<QWidget> mainWindow;
  TFCheck* dialog;
  TFRest* rest;
};

TEST_F(CheckFormTest, ShowPreparesTheFiguresAndTheActivationRunsTheCheck) {
  dir.writeFile("Quellen/A/eins.txt", "1");
  dir.writeFile("Quellen/A/unter/zwei.txt", "2");
  // Matches the pattern *.BAK from prepare() although it is written in lower case, so it must not
  // count as missing from Ziel/A.
  dir.writeFile("Quellen/A/alt.bak", "x");
  dir.writeFile("Ziel/A/eins.txt", "1");
  dir.writeFile("Quellen/B/drei.txt", "3");
  dir.writeFile("Ziel/B/drei.txt", "3");
  prepare({"A", "B", "Fehlt"});

  // show() returns before the activation is processed, which leaves a moment to read the blank
  // figures and the disabled "Details" button.
  dialog->show();
  // Shown, not yet active.
  for (const char* label : {"Label4", "Label6", "Label8", "Label10", "Label12"})
    EXPECT_EQ(text(label), QStringLiteral("       ")) << label;
  EXPECT_FALSE(control<QPushButton>("BitBtn2")->isEnabled());
  EXPECT_EQ(TextColour(control<QLabel>("Label10")), QColor(Qt::black));
  EXPECT_EQ(cell(0, 0), QStringLiteral("Quellverzeichnisse"));
  EXPECT_EQ(cell(0, 1), QStringLiteral("Zielverzeichnisse"));
  EXPECT_EQ(cell(0, 2), QStringLiteral("Fehlende"));
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Sicherungsüberprüfung für \"Daten\""));
  EXPECT_EQ(text("Label2"), QStringLiteral("Daten"));

  QApplication::processEvents();

  EXPECT_EQ(cell(1, 2), QStringLiteral("1"));
  EXPECT_EQ(cell(2, 2), QStringLiteral("0"));
  // A source folder that does not exist gets a text in place of a number and adds nothing to the
  // totals.
  EXPECT_EQ(cell(3, 2), QStringLiteral("Nicht gefunden"));
  EXPECT_EQ(text("Label4"), QStringLiteral("Fertig!"));
  // Four source files in all; without alt.bak three are to be backed up; eins.txt and drei.txt are
  // in the targets, which makes two; 3 - 2 leaves unter/zwei.txt as the one missing.
  EXPECT_EQ(text("Label6"), QStringLiteral("4"));
  EXPECT_EQ(text("Label12"), QStringLiteral("3"));
  EXPECT_EQ(text("Label8"), QStringLiteral("2"));
  EXPECT_EQ(text("Label10"), QStringLiteral("1"));
  EXPECT_EQ(TextColour(control<QLabel>("Label10")), kRed);
  EXPECT_TRUE(control<QPushButton>("BitBtn2")->isEnabled());
  EXPECT_FALSE(control<QPushButton>("BitBtn4")->isEnabled());
  EXPECT_FALSE(control<FileAnimation>("Animate1")->isVisible());
  EXPECT_FALSE(control<FileAnimation>("Animate1")->isPlaying());
  EXPECT_EQ(control<FileAnimation>("Animate1")->kind(), FileAnimation::Kind::Search);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(CheckFormTest, CompleteBackupShowsZeroInGreen) {
  dir.writeFile("Quellen/A/eins.txt", "1");
  // Other contents than the source on purpose: a file counts as present by its name, whatever is
  // in it.
  dir.writeFile("Ziel/A/eins.txt", "anders");
  prepare({"A"});
  showAndCheck();
  EXPECT_EQ(text("Label10"), QStringLiteral("0"));
  EXPECT_EQ(TextColour(control<QLabel>("Label10")), kGreen);
}

TEST_F(CheckFormTest, PanelsAndTitleRowHaveTheirColours) {
  for (const char* panel : {"Panel1", "Panel2"}) {
    const QWidget* widget = control<QWidget>(panel);
    EXPECT_TRUE(widget->autoFillBackground()) << panel;
    EXPECT_EQ(widget->palette().color(QPalette::Window), QColor(253, 226, 121)) << panel;
  }
  EXPECT_EQ(control<StringGrid>("SG1")->titleColor(), QColor(255, 245, 125));
  EXPECT_EQ(control<QLabel>("Label10")->font().pixelSize(), 13);
  EXPECT_TRUE(control<QPushButton>("BitBtn2")->font().bold());
}

TEST_F(CheckFormTest, ThirdColumnTakesTheRestAfterResizeAndAfterAColumnDrag) {
  prepare({"A"});
  dialog->resize(555, 355);
  showAndCheck();
  EXPECT_EQ(columnWidth(0), 230);
  EXPECT_EQ(columnWidth(1), 230);
  EXPECT_EQ(columnWidth(0) + columnWidth(1) + columnWidth(2), gridClientWidth());

  const int third = columnWidth(2);
  dialog->resize(755, 355);
  EXPECT_EQ(columnWidth(0), 230);
  EXPECT_EQ(columnWidth(1), 230);
  // The first two columns keep their 230, so the 200 pixels from 555 to 755 go to the third alone.
  EXPECT_EQ(columnWidth(2), third + 200);
  dialog->resize(400, 355);
  // The dialog does not shrink below 555, so the request for 400 ends there.
  EXPECT_EQ(dialog->width(), 555);

  // The user narrows the first column with the mouse: on release the third grows by
  // the same amount.
  const int before = columnWidth(2);
  QHeaderView* header = control<StringGrid>("SG1")->horizontalHeader();
  // Takes the place of the drag: 230 down to 180 frees 50 pixels, which the third column must
  // gain.
  header->resizeSection(0, 180);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(180, 5), QPointF(180, 5), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  // Goes to the viewport, the part of a header view that receives its mouse events.
  QCoreApplication::sendEvent(header->viewport(), &release);
  EXPECT_EQ(columnWidth(2), before + 50);
  EXPECT_EQ(columnWidth(0) + columnWidth(1) + columnWidth(2), gridClientWidth());
}

TEST_F(CheckFormTest, ClosingWithoutDetailsLeavesTheCountFileAndShowsTheMainWindow) {
  // An older count file, planted so that its unchanged bytes prove that closing wrote nothing.
  ASSERT_EQ(WriteTextFile(CountFile(), {"vorher"}), 0);
  dir.writeFile("Quellen/A/eins.txt", "1");
  prepare({"A"});
  showAndCheck();

  control<QPushButton>("BitBtn1")->click();

  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(mainWindow->isVisible());
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(CountFile(), bytes));
  EXPECT_EQ(bytes, "vorher\r\n");
}

TEST_F(CheckFormTest, DetailsSavesTheCountFileAndOpensTheCompletionByHand) {
  dir.writeFile("Quellen/A/eins.txt", "1");
  dir.writeFile("Quellen/A/zwei.txt", "2");
  prepare({"A"});
  showAndCheck();

  // The assertions below run inside a queued function; this flag shows that it ran at all.
  bool seen = false;
  WhenShown(
      rest, [] { return true; },
      [&] {
        seen = true;
        const QTableWidget* list = control<QTableWidget>("LV1", rest);
        ASSERT_EQ(list->rowCount(), 1);
        // Both files lie in one folder and share one row, which carries their number. The row
        // starts unchecked, hence the 0 chosen and the disabled copy button.
        EXPECT_EQ(list->item(0, 1)->text(), QStringLiteral("2"));
        EXPECT_EQ(list->item(0, 0)->checkState(), Qt::Unchecked);
        EXPECT_EQ(control<QLabel>("Label2", rest)->text(), QStringLiteral("0"));
        EXPECT_FALSE(control<QPushButton>("BitBtn2", rest)->isEnabled());
        EXPECT_EQ(control<QPlainTextEdit>("Memo1", rest)->toPlainText(),
                  QStringLiteral("Dateizählung \"Daten\" am 17.05.2024 um 14:30 Uhr.\n "));
      });
  // Blocks until the completion dialog is closed, which WhenShown does at the end.
  control<QPushButton>("BitBtn2")->click();

  EXPECT_TRUE(seen);
  EXPECT_FALSE(dir.exists("Ziel/A/eins.txt"));
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(mainWindow->isVisible());
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(CountFile(), bytes));
  // The bytes are compared undecoded: the file holds "ä" as the single byte E4. A row reads
  // number*source**target, and the sum repeats the 2.
  EXPECT_EQ(CrLfLines(bytes),
            (Lines{"Dateiz\xE4hlung \"Daten\" am 17.05.2024 um 14:30 Uhr.", "",
                   "Anzahl der fehlenden Dateien:", "",
                   "2*" + (dir / "Quellen/A/") + "**" + (dir / "Ziel/A/"), "Summe: 2"}));
}

// In completion mode the completion dialog opens by itself and copies every missing
// file, also after the check was cancelled (then on the partial report).
TEST_F(CheckFormTest, CompletionModeOpensTheCompletionByItselfAlsoAfterACancel) {
  dir.makeDir("Ziel");  // the target root is there: no question
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel);
    // The cancelled pass gets a folder of its own, so the copies of the first pass cannot be
    // mistaken for its work.
    const std::string source = cancel ? "B" : "A";
    dir.writeFile("Quellen/" + source + "/eins.txt", "1");
    dir.writeFile("Quellen/" + source + "/unter/zwei.txt", "2");
    prepare({source});
    // Waits in the queue and meets the check at its first event pass, so early that the report has
    // no row and Ziel/B is not created.
    if (cancel) PressSoon(control<QPushButton>("BitBtn4"));
    QString memo;
    int rowsLeft = -1;
    WhenShown(
        rest, [&] { return !rest->completion().Busy; },
        [&] {
          memo = control<QPlainTextEdit>("Memo1", rest)->toPlainText();
          rowsLeft = control<QTableWidget>("LV1", rest)->rowCount();
        });

    dialog->CheckAndComplete();

    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(mainWindow->isVisible());
    EXPECT_EQ(rowsLeft, 0);
    EXPECT_TRUE(boxes.boxes.empty());
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(CountFile(), bytes));
    if (cancel) {
      EXPECT_EQ(memo, QStringLiteral("Dateizählung \"Daten\" am 17.05.2024 um 14:30 Uhr.\n"
                                     "Der Zählvorgang wurde abgebrochen. Die Angaben sind "
                                     "unvollständig. "));
      EXPECT_FALSE(dir.exists("Ziel/B"));
      // The second line is empty after a full check and carries the notice after a cancelled one.
      EXPECT_EQ(CrLfLines(bytes)[1],
                "Der Z\xE4hlvorgang wurde abgebrochen. Die Angaben sind unvollst\xE4ndig.");
    } else {
      EXPECT_EQ(dir.readFile("Ziel/A/eins.txt"), "1");
      EXPECT_EQ(dir.readFile("Ziel/A/unter/zwei.txt"), "2");
      EXPECT_EQ(CrLfLines(bytes).back(), "Summe: 2");
    }
  }
}

// The open point of completion mode: a close during the check stops it and skips the
// count file and the completion.
TEST_F(CheckFormTest, CloseDuringTheCheckInCompletionModeStopsItAndSkipsTheCompletion) {
  dir.writeFile("Quellen/A/eins.txt", "1");
  prepare({"A"});
  PressSoon(control<QPushButton>("BitBtn1"));
  bool completionShown = false;
  // Would close the completion dialog too, so a wrong opening fails the test instead of blocking
  // it.
  WhenShown(
      rest, [] { return true; }, [&] { completionShown = true; });

  dialog->CheckAndComplete();

  EXPECT_FALSE(completionShown);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(mainWindow->isVisible());
  EXPECT_FALSE(FileExists(CountFile()));
  EXPECT_FALSE(dir.exists("Ziel/A"));
  EXPECT_EQ(text("Label4"), QStringLiteral("Der Zählvorgang wurde abgebrochen"));
}

// In check mode a close asked for during the check takes effect when it has ended.
TEST_F(CheckFormTest, CloseDuringTheCheckInCheckModeWaitsForItsEnd) {
  dir.writeFile("Quellen/A/eins.txt", "1");
  dir.writeFile("Quellen/B/zwei.txt", "2");
  prepare({"A", "B"});
  PressSoon(control<QPushButton>("BitBtn1"));

  showAndCheck();

  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(mainWindow->isVisible());
  // Both folders were counted to the end although the click on close was already waiting when the
  // check began.
  EXPECT_EQ(cell(1, 2), QStringLiteral("1"));
  EXPECT_EQ(cell(2, 2), QStringLiteral("1"));
  EXPECT_EQ(text("Label4"), QStringLiteral("Fertig!"));
}

TEST_F(CheckFormTest, NoTextIsCutOffAndScreenshotsOfRunningAndFinished) {
  for (int i = 0; i < 3; ++i)
    dir.writeFile("Quellen/Briefe und Fotos/Unterordner " + std::to_string(i) + "/f.txt", "x");
  prepare({"Briefe und Fotos", "Fehlt"});
  dialog->ShowDefinitionName("Briefe und Fotos 203");
  // The smallest size, where a text is most likely to be cut.
  dialog->resize(555, 355);
  dialog->show();
  dialog->switchToRunning();
  // Wide letters and seven-digit figures are set by hand, before the pending activation replaces
  // them with real ones.
  dialog->setDirectoryText(std::string(50, 'W'));
  dialog->setSourceTotal(1234567);
  dialog->setCopyTotals(1234567, 1234567);
  dialog->setMissingFigure(1234567, false);
  dialog->switchToFinished();
  dialog->switchToRunning();
  EXPECT_EQ(ClippedTexts(*dialog), Lines{});
  dialog->grab().save(QStringLiteral("/tmp/checkform-running.png"));
  // Now the real check runs, so the second picture shows three missing files and one folder not
  // found.
  QApplication::processEvents();
  EXPECT_EQ(ClippedTexts(*dialog), Lines{});
  dialog->grab().save(QStringLiteral("/tmp/checkform-finished.png"));
}

}  // namespace
