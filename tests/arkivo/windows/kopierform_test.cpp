/*
 * Drives the copy dialog TFKopie through its controls, looked up by object name, and checks what
 * it shows, stores and copies. The fixture builds the global stores Backups and Optionen over a
 * temporary directory with a fixed clock, and records message boxes and program starts instead of
 * performing them. A typical test sets FullBackup and ChangedText, calls prepare() in place of the
 * main window, then show(), then clicks. A click on BitBtn2 returns only when the run is over, so
 * results are checked on the very next line. The dialog has to be closed before a further show()
 * can count as a new one.
 */
#include "arkivo/windows/kopierform.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "arkivo/store/backups.h"
#include "arkivo/store/optio.h"
#include "arkivo/windows/fileanimation.h"
#include "shared/clock.h"
#include "shared/datevalue.h"
#include "shared/errorbox.h"
#include "shared/platform/textfile.h"
#include "shared/widgets/stringgrid.h"
#include "tests/support/clipping.h"
#include "tests/support/controls.h"
#include "tests/support/doubles.h"
#include "tests/support/tempdir.h"

using namespace shared;
using namespace widgets;
using namespace windows;

namespace {

// Text colours of the two mode buttons: green marks the selected mode, red the other one.
const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);

class KopieTest : public ::testing::Test {
 protected:
  // The members, dir among them, already exist when this body runs. The data directory is set
  // before the stores are created, and the dialog comes last because it works with both stores and
  // with CurrentBackup.
  KopieTest() {
    SetDataDirForTesting(dir / "AKDaten/");
    Backups = std::make_unique<tBackups>();
    Optionen = std::make_unique<toptionen>();
    // The zero dates stand for a definition that was never backed up. As text, day zero reads
    // "30.12.1899", which the cancel test relies on.
    CurrentBackup = Backups->AddBackup("Daten", dir / "Ziel", 0.0, 0.0);
    // With the time held at 17.05.2024 14:30, the tests can compare stored dates and log lines
    // with literal text.
    SetClockForTesting([] { return EncodeDate(2024, 5, 17) + EncodeTime(14, 30, 0, 0); });
    dialog = std::make_unique<TFKopie>();
  }
  ~KopieTest() override {
    // Member destructors run only after this body, when Backups and Optionen are already gone. The
    // explicit reset destroys the dialog while both still exist.
    dialog.reset();
    SetClockForTesting({});
    SetDataDirForTesting("");
    Backups.reset();
    Optionen.reset();
  }

  template <typename T>
  T* control(const char* name) const {
    // The callers use the result without checking it, so name and type must match a control of the
    // dialog.
    return FindControl<T>(*dialog, name);
  }
  QString text(const char* label) const { return control<QLabel>(label)->text(); }
  // Takes the row first, whereas the grid's own cell() takes the column first. Data rows count
  // from 1 and columns from 0, so cell(1, 2) is the last column of the first source.
  QString cell(int row, int column) const {
    return QString::fromStdString(control<StringGrid>("SG1")->cell(column, row));
  }
  int columnWidth(int column) const {
    return control<StringGrid>("SG1")->horizontalHeader()->sectionSize(column);
  }
  int gridClientWidth() const { return control<StringGrid>("SG1")->clientWidth(); }

  // The main window's preparation for the definition "Daten" with one row per source.
  void prepare(const std::vector<std::string>& sources) {
    dialog->ShowStartArea();
    dialog->ShowDefinitionName("Daten");
    // The rows must exist before they are filled. Source "A" becomes row 1 with dir/Quellen/A, a
    // "\r", and dir/Ziel/A. Only texts are set here: a test that needs the directories on disk
    // creates them itself.
    dialog->SetRowCount(static_cast<int>(sources.size()));
    for (size_t i = 0; i < sources.size(); ++i)
      dialog->SetRowText(static_cast<int>(i) + 1,
                         dir / ("Quellen/" + sources[i]) + "\r" + dir / ("Ziel/" + sources[i]));
  }

  // Declared first and therefore destroyed last, so the directory outlives the recorders and the
  // dialog.
  TempDir dir;
  // Tests put the replies to questions in answers beforehand and find the boxes shown, in order,
  // in boxes.
  RecordingBoxPresenter boxes;
  RecordingLauncher launcher;
  std::unique_ptr<TFKopie> dialog;
};

TEST_F(KopieTest, ShowSelectsTheModeAndColoursItsButtons) {
  struct Case {
    bool fullBackup;
    const char* selected;
    const char* other;
    QString fileChoice;
  } cases[] = {
      {true, "RB1", "RB2", QStringLiteral("Alle Dateien")},
      {false, "RB2", "RB1", QStringLiteral("Nach dem 01.03.2005/09:05 Uhr geändert.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    dialog->FullBackup = c.fullBackup;
    dialog->ChangedText = "Nach dem 01.03.2005/09:05 Uhr geändert.";
    prepare({"A"});
    dialog->show();
    EXPECT_TRUE(control<QRadioButton>(c.selected)->isChecked());
    EXPECT_EQ(TextColour(control<QRadioButton>(c.selected)), kGreen);
    EXPECT_EQ(TextColour(control<QRadioButton>(c.other)), kRed);
    EXPECT_EQ(text("Label4"), c.fileChoice);
    // Showing the dialog checks one of the radio buttons, which must not change the mode set by
    // the caller.
    EXPECT_EQ(dialog->FullBackup, c.fullBackup);
    // Ready: the start controls cover the lower panel; "Vorprüfung" never shows.
    EXPECT_TRUE(control<QWidget>("Panel3")->isVisible());
    // geometry() is in the parent's coordinates while rect() starts at 0,0, so the comparison
    // presumes that Panel3 is a child of Panel2.
    EXPECT_EQ(control<QWidget>("Panel3")->geometry(), control<QWidget>("Panel2")->rect());
    EXPECT_FALSE(control<QPushButton>("BitBtn3")->isVisible());
    EXPECT_TRUE(control<QPushButton>("BitBtn2")->isDefault());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Sicherung \"Daten\""));
    EXPECT_EQ(text("Label2"), QStringLiteral("Daten"));
    // show() does nothing on a visible dialog, so without closing it the second case would not be
    // set up.
    dialog->done(TFKopie::kResultClosed);
  }
}

TEST_F(KopieTest, PanelsAndTitleRowHaveTheirColours) {
  const QColor paleYellow(255, 249, 174);
  for (const char* panel : {"Panel1", "Panel2", "Panel3"}) {
    const QWidget* widget = control<QWidget>(panel);
    // A child widget paints its palette's window colour only with this flag on; the right colour
    // alone would prove nothing visible.
    EXPECT_TRUE(widget->autoFillBackground()) << panel;
    EXPECT_EQ(widget->palette().color(QPalette::Window), paleYellow) << panel;
  }
  EXPECT_EQ(control<StringGrid>("SG1")->titleColor(), QColor(255, 245, 125));
}

TEST_F(KopieTest, SwitchingTheModeRecoloursTheButtonsAndSetsFullBackup) {
  dialog->FullBackup = true;
  dialog->ChangedText = "Nach dem 01.03.2005/09:05 Uhr geändert.";
  prepare({"A"});
  dialog->show();

  control<QRadioButton>("RB2")->click();
  EXPECT_FALSE(dialog->FullBackup);
  EXPECT_EQ(TextColour(control<QRadioButton>("RB2")), kGreen);
  EXPECT_EQ(TextColour(control<QRadioButton>("RB1")), kRed);
  EXPECT_EQ(text("Label4"), QStringLiteral("Nach dem 01.03.2005/09:05 Uhr geändert."));

  control<QRadioButton>("RB1")->click();
  EXPECT_TRUE(dialog->FullBackup);
  EXPECT_EQ(TextColour(control<QRadioButton>("RB1")), kGreen);
  EXPECT_EQ(TextColour(control<QRadioButton>("RB2")), kRed);
  EXPECT_EQ(text("Label4"), QStringLiteral("Alle Dateien"));
}

TEST_F(KopieTest, SecondShowShowsTheNewChangedText) {
  dialog->FullBackup = false;
  dialog->ChangedText = "Nach dem 01.03.2005/09:05 Uhr geändert.";
  prepare({"A"});
  dialog->show();
  dialog->done(TFKopie::kResultClosed);

  // Changed between two shows of the same dialog object, so a text taken over only once, at
  // construction or at the first show, would fail here.
  dialog->ChangedText = "Nach dem 17.05.2024/14:30 Uhr geändert.";
  prepare({"A"});
  dialog->show();
  EXPECT_EQ(text("Label4"), QStringLiteral("Nach dem 17.05.2024/14:30 Uhr geändert."));
}

TEST_F(KopieTest, NeverNarrowerThan400AndTheLastColumnFillsTheGrid) {
  prepare({"A", "B"});
  dialog->show();
  EXPECT_EQ(columnWidth(0), 220);
  EXPECT_EQ(columnWidth(2), 60);
  EXPECT_EQ(columnWidth(0) + columnWidth(1) + columnWidth(2), gridClientWidth());

  // 400 is the limit itself; 300 and 399 are raised to it.
  for (int width : {300, 399, 400}) {
    SCOPED_TRACE(width);
    dialog->resize(width, 367);
    EXPECT_EQ(dialog->width(), 400);
  }
  // The widths first grow and then shrink, so the columns have to follow in both directions.
  for (int width : {800, 620, 539}) {
    SCOPED_TRACE(width);
    dialog->resize(width, 367);
    EXPECT_EQ(dialog->width(), width);
    EXPECT_EQ(columnWidth(0) + columnWidth(1) + columnWidth(2), gridClientWidth());
    int left, top, storedWidth, height;
    // The new width is already in the settings while the dialog is still open, not only after
    // closing.
    Optionen->GetKopFormPos(left, top, storedWidth, height);
    EXPECT_EQ(storedWidth, width);
  }

  // Dragging the first column's border: the last column takes the rest on release.
  QHeaderView* header = control<StringGrid>("SG1")->horizontalHeader();
  dialog->resize(539, 367);
  header->resizeSection(0, 250);
  // Moving the border alone must leave a gap or overhang; otherwise the final check would pass
  // without the mouse release doing anything.
  ASSERT_NE(columnWidth(0) + columnWidth(1) + columnWidth(2), gridClientWidth());
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(250, 5), QPointF(250, 5), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  // A header view receives its mouse events through its viewport. sendEvent() delivers at once, so
  // the widths can be checked on the next line.
  QCoreApplication::sendEvent(header->viewport(), &release);
  EXPECT_EQ(columnWidth(0), 250);
  EXPECT_EQ(columnWidth(0) + columnWidth(1) + columnWidth(2), gridClientWidth());
}

TEST_F(KopieTest, NoTextIsCutOffDownToTheMinimumWidth) {
  dialog->FullBackup = false;
  dialog->ChangedText = "Nach dem 01.03.2005/09:05 Uhr geändert, und was der Sicherung fehlt.";
  // The design width and the minimum width.
  for (int width : {539, 400}) {
    SCOPED_TRACE(width);
    prepare({"A"});
    dialog->ShowDefinitionName("Briefe und Fotos 203");
    dialog->show();
    dialog->resize(width, 367);
    EXPECT_EQ(ClippedTexts(*dialog), std::vector<std::string>{});
    // The state is switched directly, without copying anything, so that the texts of a run can be
    // measured with a wide five-digit count.
    dialog->switchToRunning();
    dialog->setCountText("12345\rDateien\rkopiert.");
    EXPECT_EQ(ClippedTexts(*dialog), std::vector<std::string>{});
    dialog->switchToFinished();
    dialog->done(TFKopie::kResultClosed);
  }
}

TEST_F(KopieTest, ShowPlacesTheDialogFromTheSettings) {
  struct Case {
    int left, top, width, height;
    QRect expected;
  } cases[] = {
      {10, 20, 600, 400, QRect(10, 20, 600, 400)},
      {0, 0, 0, 0, QRect(400, 260, 539, 367)},  // fresh settings: the design bounds
      {30, 40, 250, 300, QRect(30, 40, 400, 300)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    Optionen->SetKopFormPos(c.left, c.top, c.width, c.height);
    prepare({"A"});
    dialog->show();
    EXPECT_EQ(QRect(dialog->pos(), dialog->size()), c.expected);
    dialog->done(TFKopie::kResultClosed);
  }
}

TEST_F(KopieTest, ClosingStoresPlaceAndOptionsThatTheNextShowRestores) {
  Optionen->SetCB1(true);
  prepare({"A"});
  dialog->show();
  EXPECT_TRUE(control<QCheckBox>("CheckBox1")->isChecked());
  EXPECT_FALSE(control<QCheckBox>("CheckBox2")->isChecked());

  // Both boxes are set to the opposite of their state at show, so neither stored value can be
  // right merely because it was left alone.
  control<QCheckBox>("CheckBox1")->setChecked(false);
  control<QCheckBox>("CheckBox2")->setChecked(true);
  dialog->move(50, 60);
  dialog->resize(620, 380);
  control<QPushButton>("BitBtn1")->click();

  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), TFKopie::kResultClosed);
  EXPECT_FALSE(Optionen->GetCB1());
  EXPECT_TRUE(Optionen->GetCheckDirDate());
  int left, top, width, height;
  Optionen->GetKopFormPos(left, top, width, height);
  EXPECT_EQ(QRect(left, top, width, height), QRect(50, 60, 620, 380));

  dialog->show();
  EXPECT_FALSE(control<QCheckBox>("CheckBox1")->isChecked());
  EXPECT_TRUE(control<QCheckBox>("CheckBox2")->isChecked());
  EXPECT_EQ(QRect(dialog->pos(), dialog->size()), QRect(50, 60, 620, 380));
}

TEST_F(KopieTest, RunShowsItsResultsAndEndsFinished) {
  // A holds two files, one of them in a subdirectory, and B holds one. The rows therefore show "OK
  // 2" and "OK 1", and the count text shows 3.
  dir.writeFile("Quellen/A/eins.txt", "1");
  dir.writeFile("Quellen/A/Unter/zwei.txt", "22");
  dir.writeFile("Quellen/B/drei.txt", "333");
  // Without this directory the run would first ask about the missing target.
  dir.makeDir("Ziel");
  prepare({"A", "B"});
  dialog->show();
  control<QPushButton>("BitBtn2")->click();

  EXPECT_EQ(dir.readFile("Ziel/A/Unter/zwei.txt"), "22");
  EXPECT_EQ(dir.readFile("Ziel/B/drei.txt"), "333");
  EXPECT_EQ(cell(1, 2), QStringLiteral("OK 2"));
  EXPECT_EQ(cell(2, 2), QStringLiteral("OK 1"));
  EXPECT_EQ(text("Label8"), QStringLiteral("3\nDateien\nkopiert."));
  // Finished: the results stay until the user closes the dialog.
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(control<QWidget>("Panel3")->isVisible());
  EXPECT_FALSE(control<QWidget>("Label7")->isVisible());
  EXPECT_FALSE(control<FileAnimation>("Animate1")->isVisible());
  EXPECT_FALSE(control<FileAnimation>("Animate1")->isPlaying());
  EXPECT_TRUE(control<QPushButton>("BitBtn5")->isEnabled());
  EXPECT_FALSE(control<QPushButton>("BitBtn4")->isEnabled());
  EXPECT_TRUE(boxes.boxes.empty());
  // The date comes from the fixed clock: a finished run records itself as the definition's last
  // backup.
  EXPECT_EQ(Backups->GetLastDateText(CurrentBackup), "17.05.2024");

  // The next show (from the main window) starts ready again with empty texts.
  control<QPushButton>("BitBtn5")->click();
  prepare({"A", "B"});
  dialog->show();
  EXPECT_TRUE(control<QWidget>("Panel3")->isVisible());
  EXPECT_EQ(text("Label8"), QString());
  EXPECT_EQ(cell(1, 2), QString());
}

// The log of a definition never backed up names no previous backup; the next one names
// the backup before it.
TEST_F(KopieTest, TheFirstLogSaysThereWasNoPreviousBackup) {
  dir.writeFile("Quellen/A/eins.txt", "1");
  dir.makeDir("Ziel");
  // The order matters: the first pass finds no earlier backup, and its own run at the fixed time
  // is what the second pass must name.
  for (const std::string previous : {"keine", "17.05.2024/14:30"}) {
    prepare({"A"});
    dialog->show();
    control<QPushButton>("BitBtn2")->click();
    std::vector<std::string> log;
    ASSERT_TRUE(platform::ReadTextFile(DataDir() + Backups->GetLogName(CurrentBackup), log));
    // Ends the test before log[1] could read past the end of a short log.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[1], "(Vorhergehende Sicherung: " + previous + ")");
    dialog->done(TFKopie::kResultClosed);
  }
}

// A count before a noun is in the singular for one file: the run's count text and the
// last line of its log.
TEST_F(KopieTest, CountsOfOneFileAreInTheSingular) {
  dir.makeDir("Ziel");
  struct Case {
    std::string source;
    std::vector<std::string> files;
    QString countText;
    std::string logLine;
  } cases[] = {
      {"Eins", {"a.txt"}, QStringLiteral("1\nDatei\nkopiert."), "1 Datei wurde kopiert."},
      {"Zwei",
       {"a.txt", "b.txt"},
       QStringLiteral("2\nDateien\nkopiert."),
       "2 Dateien wurden kopiert."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // Each case has a source directory of its own, so the single file of the first does not add to
    // the count of the second.
    for (const std::string& file : c.files) dir.writeFile("Quellen/" + c.source + "/" + file, "x");
    prepare({c.source});
    dialog->show();
    control<QPushButton>("BitBtn2")->click();
    EXPECT_EQ(text("Label8"), c.countText);
    std::vector<std::string> log;
    ASSERT_TRUE(platform::ReadTextFile(DataDir() + Backups->GetLogName(CurrentBackup), log));
    EXPECT_EQ(log.back(), c.logLine);
    dialog->done(TFKopie::kResultClosed);
  }
}

// The quit option after a run with errors (a missing source directory): "Ja" keeps
// the dialog open and stores the option off; "Nein" ends the program.
TEST_F(KopieTest, ErrorQuestionDecidesWhetherTheQuitOptionHolds) {
  struct Case {
    bool seeMessages;
    bool staysOpen;
    bool storedQuitOption;
  } cases[] = {{true, true, false}, {false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seeMessages);
    // The recorders keep their entries from case to case. Uncleared, the second case would find
    // two boxes instead of one.
    boxes.boxes.clear();
    launcher.starts.clear();
    boxes.answers = {c.seeMessages};
    // Set again for each case because the "Ja" case stores the option as off.
    Optionen->SetCB1(true);
    // With the target present and "Quellen/Fehlt" never created, the error question is the only
    // box of the run.
    dir.makeDir("Ziel");
    prepare({"Fehlt"});
    dialog->show();
    control<QPushButton>("BitBtn2")->click();

    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text,
              "Es sind Fehler aufgetreten. Wollen Sie die entsprechenden Meldungen ansehen?");
    // Agreeing to see the messages starts exactly one program; declining starts none.
    EXPECT_EQ(launcher.starts.size(), c.seeMessages ? 1u : 0u);
    EXPECT_EQ(dialog->isVisible(), c.staysOpen);
    EXPECT_EQ(control<QCheckBox>("CheckBox1")->isChecked(), !c.seeMessages);
    if (c.staysOpen) {
      EXPECT_NE(dialog->result(), TFKopie::kResultEndProgram);
      control<QPushButton>("BitBtn5")->click();
      EXPECT_EQ(dialog->result(), TFKopie::kResultClosed);
    } else {
      EXPECT_EQ(dialog->result(), TFKopie::kResultEndProgram);
    }
    EXPECT_EQ(Optionen->GetCB1(), c.storedQuitOption);
  }
}

TEST_F(KopieTest, AbbrechenStopsTheRunWhichCannotBeClosedMeanwhile) {
  dir.writeFile("Quellen/A/eins.txt", "1");
  dir.makeDir("Ziel");
  prepare({"A"});
  dialog->show();
  // Pressed at the run's first message pass: first the close box, then "Abbrechen".
  bool pressed = false;
  // The timer is queued before the click and fires only when the run itself processes events. The
  // captured locals are still alive then, because that happens inside the click() below.
  QTimer::singleShot(0, dialog.get(), [&] {
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible());
    control<QPushButton>("BitBtn4")->click();
    pressed = true;
  });
  control<QPushButton>("BitBtn2")->click();

  // Had the run never processed events, nothing would have been pressed and the checks below would
  // describe an ordinary run.
  ASSERT_TRUE(pressed);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dir.exists("Ziel/A/eins.txt"));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0],
            (RecordedBox{RecordedBox::Information,
                         ApplyLineBreakRule("Der Kopiervorgang wurde abgebrochen."), false}));
  // Still day zero: a cancelled run does not count as a backup.
  EXPECT_EQ(Backups->GetLastDateText(CurrentBackup), "30.12.1899");
}

TEST_F(KopieTest, NoToAMissingTargetLeavesTheDialogReady) {
  dir.writeFile("Quellen/A/eins.txt", "1");
  // "Ziel" is deliberately not created, and this is the "no" to the question about it.
  boxes.answers = {false};
  prepare({"A"});
  dialog->show();
  control<QPushButton>("BitBtn2")->click();

  // The first box is the question, the second the notice that nothing was copied.
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[1].text, ApplyLineBreakRule("Es wurde keine Datei kopiert!"));
  // The start controls are back, so the dialog is ready for another try rather than finished.
  EXPECT_TRUE(control<QWidget>("Panel3")->isVisible());
  EXPECT_TRUE(control<QPushButton>("BitBtn2")->isEnabled());
  EXPECT_FALSE(dir.exists("Ziel"));
}

}  // namespace
