/*
 * Brings up the real main window with its dialogs over a temporary data directory and works its
 * buttons, lists and keys as a user would. A typical test writes definitions with Store(), opens
 * the window with Start() and compares widgets, recorded message boxes, recorded program starts or
 * files on disk. Modal dialogs are entered with WhileModal(), which queues its work before the
 * blocking call, or watched for with Opens(). The stores and CurrentBackup are globals, so the
 * fixture resets them, and a test that calls Start() in a loop drops the window at the end of each
 * pass.
 */
#include "arkivo/windows/form1.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <array>
#include <functional>

#include "arkivo/store/backups.h"
#include "arkivo/store/optio.h"
#include "arkivo/store/synchronisations.h"
#include "arkivo/windows/aboutform.h"
#include "arkivo/windows/checkform.h"
#include "arkivo/windows/kopierform.h"
#include "arkivo/windows/neuform.h"
#include "arkivo/windows/neusynform.h"
#include "arkivo/windows/restform.h"
#include "arkivo/windows/restoredialog.h"
#include "arkivo/windows/syncrundialog.h"
#include "shared/clock.h"
#include "shared/datevalue.h"
#include "shared/errorbox.h"
#include "shared/platform/filetime.h"
#include "shared/platform/textfile.h"
#include "shared/widgets/stringgrid.h"
#include "tests/support/clipping.h"
#include "tests/support/controls.h"
#include "tests/support/doubles.h"
#include "tests/support/input.h"
#include "tests/support/tempdir.h"

using namespace engine;
using namespace platform;
using namespace shared;
using namespace widgets;

namespace {

// Memo1 explains the chosen mode, so these two texts show which of the radio buttons the window
// has acted on.
const QString kFullText =
    QStringLiteral("Alle Dateien in den zu sichernden Verzeichnissen werden kopiert.");
const QString kSupplementaryText = QStringLiteral(
    "Alle Dateien in den zu sichernden Verzeichnissen, die nach dem angegebenen Datum und "
    "Zeitpunkt geändert oder erstellt wurden, werden kopiert.");

// One definition as Store() writes it. A lastDate of 0.0 means never backed up, whatever lastTime
// says.
struct Definition {
  std::string name;
  std::string target;
  double lastDate = 0.0;
  double lastTime = 0.0;
  std::vector<std::string> directories;
};

// What the run dialog held while it was shown.
struct RunDialogContent {
  // Copied out of the dialog, because the tests compare it when the dialog is already closed.
  QString caption;
  std::string name;
  bool fullBackup;
  int64_t cutOff;
  std::string changedText, excludedExtensions, excludedFiles;
  std::vector<std::pair<std::string, std::string>> rows;
};

// Holds the window, its dialogs and the doubles for message boxes and program starts. Nothing is
// shown until a test calls Start().
class Form1Test : public ::testing::Test {
 protected:
  Form1Test() {
    // A data directory of this test's own, and so its own single-instance lock: test
    // programs may run side by side.
    SetDataDirForTesting(dir / "AKDaten/");
    // A run that finishes in a test is therefore stamped 17.05.2024 14:30, and date pickers preset
    // to now show the same moment.
    SetClockForTesting([] { return EncodeDate(2024, 5, 17) + EncodeTime(14, 30, 0, 0); });
    // The index is global and may still point at a definition of the test before.
    CurrentBackup = 0;
  }
  ~Form1Test() override {
    // The window goes without its close, so nothing is written beside the test program.
    form.reset();
    // The stores go after the window, which works on them.
    Backups.reset();
    Optionen.reset();
    store::Synchronisations.reset();
    SetClockForTesting({});
    SetDataDirForTesting("");
  }

  // arkivo.dat and the directory list files as an earlier program run left them.
  void Store(const std::vector<Definition>& definitions) {
    // A store of its own rather than the global one, so the window has to read the definitions
    // from disk.
    tBackups stored;
    for (const Definition& d : definitions) {
      const int32_t index = stored.AddBackup(d.name, d.target, 0.0, 0.0);
      stored.SetBackupTime(index, d.lastDate, d.lastTime);
      // The list file is named after the definition, and its name comes from the store by index,
      // so the definition must be added first.
      ASSERT_EQ(WriteTextFile(DataDir() + stored.GetDirListName(index), d.directories), 0);
    }
    ASSERT_EQ(stored.SaveBackups(), 0);
  }

  // The real start-up: window, stores, dialogs; the settings name the last definition.
  void Start(const std::string& lastBackup) {
    // New dialogs at each call: the pointers below are replaced, and those of an earlier pass must
    // not be used any more.
    const TForm1::Dialogs dialogs = TForm1::CreateDialogs();
    neu = dialogs.neu;
    check = dialogs.check;
    kopie = dialogs.kopie;
    rest = dialogs.rest;
    synNeu = dialogs.synNeu;
    about = dialogs.about;
    syncRun = dialogs.syncRun;
    restore = dialogs.restore;
    form = std::make_unique<TForm1>(dialogs);
    ASSERT_TRUE(form->FormCreate());
    // The settings can be changed once FormCreate() has run, and must be changed before show(),
    // which displays the definition named here.
    Optionen->SetLastBackup(lastBackup);
    Optionen->SetMainFormPos(0, 0);
    // Fixed positions and switches, so that no test depends on stored settings.
    Optionen->SetKopFormPos(0, 0, 0, 0);
    Optionen->SetCB1(false);
    form->show();
  }

  template <typename T>
  T* control(const char* name) const {
    // Searches the main window; controls of a dialog are looked up in that dialog, since names
    // such as BitBtn1 occur in several.
    return FindControl<T>(*form, name);
  }
  QString text(const char* edit) const { return control<QLineEdit>(edit)->text(); }
  // The source directories of the definition shown, in the order of the list.
  std::vector<std::string> LB1() const {
    std::vector<std::string> entries;
    const QListWidget* list = control<QListWidget>("LB1");
    for (int i = 0; i < list->count(); ++i) entries.push_back(list->item(i)->text().toStdString());
    return entries;
  }

  // Runs `whileShown` as soon as the modal dialog is up (from inside its loop), then
  // `action`; fails when no dialog came.
  void WhileModal(QDialog* dialog, const std::function<void()>& action,
                  const std::function<void()>& whileShown) {
    bool shown = false;
    // Queued before `action`, because `action` blocks in the dialog's modal loop and that loop is
    // what serves the timer.
    QTimer::singleShot(0, dialog, [&] {
      shown = dialog->isVisible();
      whileShown();
      // Ends the loop when `whileShown` left the dialog open; otherwise `action` would not return.
      if (dialog->isVisible()) dialog->done(TFKopie::kResultClosed);
    });
    action();
    // False when the timer was served while the dialog was not up, so a dialog that stayed away
    // fails the test.
    EXPECT_TRUE(shown);
  }

  // Whether the dialog came up while `action` ran (it is closed at once if so).
  bool Opens(QDialog* dialog, const std::function<void()>& action) {
    // Unlike WhileModal, this makes no demand that the dialog appears, so it also serves to prove
    // that nothing opened.
    bool shown = false;
    QTimer guard;
    // An interval of 0 fires at each event pass, inside a modal loop as well as in the pass below.
    guard.setInterval(0);
    QObject::connect(&guard, &QTimer::timeout, [&] {
      if (!dialog->isVisible()) return;
      shown = true;
      dialog->done(TFKopie::kResultClosed);
    });
    guard.start();
    action();
    // One more pass for an opening that `action` merely posted.
    QApplication::processEvents();
    return shown;
  }

  // Which of the backup, check and synchronisation panels are seen.
  std::array<bool, 3> PanelsSeen() const {
    return {control<QWidget>("BackupPanel")->isVisible(), control<QWidget>("Panel4")->isVisible(),
            control<QWidget>("Panel6")->isVisible()};
  }

  // The user enters the check panel's list and picks an entry.
  void PickOnCheckPanel(int index) {
    QComboBox* names = control<QComboBox>("CB2");
    // Entering comes first, as it fills the list and clears the choice; an index set before that
    // would be lost.
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(names, &focus);
    names->setCurrentIndex(index);
    // setCurrentIndex() alone does not count as the user's pick, since Qt sends activated just for
    // a user's choice.
    emit names->activated(index);
  }

  // Alt and the key pressed on the focused control; a button pressed so clicks a moment
  // later, as on the screen. True when a shortcut took the key.
  bool PressAlt(int key) {
    const bool taken = PressShortcut(form->focusWidget(), key, Qt::AltModifier);
    // 200 ms is longer than the 100 ms for which Qt keeps a button down that a shortcut clicks, so
    // the click has happened on return.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 200) QApplication::processEvents();
    return taken;
  }

  // The window made the active one, as the window manager makes a window that comes up
  // or that a closed dialog gives back.
  static void WaitUntilActive(QWidget* window) {
    if (!window->isActiveWindow()) window->activateWindow();
    // Activation comes through the event loop, so it is waited for, but for 100 passes at most.
    for (int i = 0; i < 100 && !window->isActiveWindow(); ++i) QApplication::processEvents();
    ASSERT_TRUE(window->isActiveWindow()) << window->windowTitle().toStdString();
  }

  // Enter pressed in the active window, on the control that has the focus.
  static void PressEnter(QWidget* window) {
    WaitUntilActive(window);
    // Without a focused control the key goes to the window itself.
    QWidget* focused = QApplication::focusWidget();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(focused ? focused : window, &enter);
  }

  void Activate() {
    // Shortcuts work in the active window alone, so tests call this before they press keys, and
    // again after a dialog has taken the activation.
    form->activateWindow();
    for (int i = 0; i < 100 && !form->isActiveWindow(); ++i) QApplication::processEvents();
    ASSERT_TRUE(form->isActiveWindow());
  }

  // "&Start" pressed; the run dialog's content captured and the dialog closed.
  RunDialogContent PressStart() {
    // Zeroed first, so a dialog that did not come up leaves an empty content to compare, not a
    // random one.
    RunDialogContent content{};
    WhileModal(
        kopie, [&] { control<QPushButton>("BitBtn1")->click(); },
        [&] {
          content = {
              kopie->windowTitle(), kopie->definitionName(),   kopie->FullBackup,    kopie->CutOff,
              kopie->ChangedText,   kopie->ExcludedExtensions, kopie->ExcludedFiles, {}};
          // Row 0 holds the titles, so the pairs start at 1.
          for (int row = 1; row <= kopie->rowCount(); ++row)
            content.rows.emplace_back(kopie->sourceDirectory(row), kopie->targetDirectory(row));
        });
    return content;
  }

  TempDir dir;
  // Records each box and gives the prepared answers to questions, so no test waits for a user.
  RecordingBoxPresenter boxes;
  // Records the programs that would be started and returns the prepared results.
  RecordingLauncher launcher;
  // Owned here, so that a test can drop the window and start again over the same files.
  std::unique_ptr<TForm1> form;
  // Set by Start() and null before it.
  TFNeu* neu = nullptr;
  TFCheck* check = nullptr;
  TFKopie* kopie = nullptr;
  TFRest* rest = nullptr;
  TFSynNeu* synNeu = nullptr;
  Tabout* about = nullptr;
  windows::SyncRunDialog* syncRun = nullptr;
  windows::RestoreDialog* restore = nullptr;
};

TEST_F(Form1Test, FirstStartWithoutDefinitionsShowsTheHint) {
  // The store is empty, so no definition can match the name and none is shown.
  Start("0");
  EXPECT_FALSE(control<QGroupBox>("GroupBox1")->isVisible());
  EXPECT_TRUE(control<QLabel>("Label11")->isVisible());
  EXPECT_FALSE(control<QPushButton>("BitBtn1")->isEnabled());
  EXPECT_FALSE(control<QPushButton>("Button3")->isEnabled());
  EXPECT_EQ(control<QComboBox>("CB1")->count(), 0);
  EXPECT_TRUE(control<QRadioButton>("RadioButton1")->isChecked());
  EXPECT_EQ(control<QPlainTextEdit>("Memo1")->toPlainText(), kFullText);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Arkivo 2.0 (22.02.2003)"));
  // Enter has no backup to start.
}

TEST_F(Form1Test, NoTextIsCutOff) {
  Start("0");  // the hint
  EXPECT_EQ(ClippedTexts(*form), std::vector<std::string>{});
  // Dropped and started anew, because definitions written to disk are read when a window starts.
  form.reset();
  // The other extreme: a name of 20 characters, the longest allowed, with date and time fields
  // filled and the longer of the two mode texts.
  Store({{"Briefe und Fotos 203",
          "/media/sicherung",
          EncodeDate(2005, 3, 1),
          EncodeTime(19, 55, 0, 0),
          {"/home/anna/Briefe"}}});
  Start("Briefe und Fotos 203");
  EXPECT_EQ(ClippedTexts(*form), std::vector<std::string>{});
}

TEST_F(Form1Test, StripAndPanelHaveTheirColours) {
  Start("0");
  const QColor navy(0, 0, 128);
  // A panel paints with the Window role of its palette, whereas a text field such as Memo1 paints
  // with Base.
  EXPECT_EQ(control<QWidget>("NavigationStrip")->palette().color(QPalette::Window),
            QColor(255, 245, 125));
  EXPECT_EQ(control<QWidget>("BackupPanel")->palette().color(QPalette::Window),
            QColor(255, 249, 174));
  EXPECT_EQ(control<QWidget>("Panel1")->palette().color(QPalette::Window), navy);
  for (const char* navyText : {"Label1", "CB1", "RadioButton1", "RadioButton2"}) {
    const QWidget* widget = control<QWidget>(navyText);
    EXPECT_EQ(TextColour(widget), navy) << navyText;
  }
  EXPECT_EQ(control<QPlainTextEdit>("Memo1")->palette().color(QPalette::Base),
            QColor(230, 230, 230));
}

TEST_F(Form1Test, StoredLastBackupIsFoundWithoutRegardToCase) {
  // "ärger" finds "Ärger", so the comparison also folds letters beyond ASCII, while "Dat" must not
  // find "Daten", since the beginning of a name is not enough.
  struct Case {
    std::string stored;
    int shown;                                            // -1: none
  } cases[] = {{"DATEN", 1}, {"ärger", 2}, {"Dat", -1}};  // more in IndexOfName's tests
  // Stored once; each pass reads the same files with another last name in the settings.
  Store({{"Briefe", "/ziel", 0, 0, {"/home/briefe"}},
         {"Daten", dir / "Ziel", 0, 0, {"/home/daten", "/srv/fotos"}},
         {"Ärger", "/ziel", 0, 0, {"/home/ärger"}}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Back to 0, so the 1 expected for "DATEN" cannot be left over from an earlier pass.
    CurrentBackup = 0;
    Start(c.stored);
    EXPECT_EQ(control<QComboBox>("CB1")->count(), 3);
    EXPECT_EQ(control<QComboBox>("CB1")->currentIndex(), c.shown);
    EXPECT_EQ(control<QPushButton>("BitBtn1")->isEnabled(), c.shown >= 0);
    EXPECT_EQ(control<QPushButton>("Button3")->isEnabled(), c.shown >= 0);
    // The frame depends on there being definitions, not on one being shown.
    EXPECT_TRUE(control<QGroupBox>("GroupBox1")->isVisible());
    if (c.shown == 1) {
      EXPECT_EQ(CurrentBackup, 1);
      EXPECT_EQ(LB1(), (std::vector<std::string>{"/home/daten", "/srv/fotos"}));
      EXPECT_EQ(text("Edit1").toStdString(), dir / "Ziel");
      // The start button has the focus, so a backup can be started by keyboard at once.
      EXPECT_EQ(form->focusWidget(), control<QPushButton>("BitBtn1"));
    }
    form.reset();
  }
}

// The last backup decides the preset mode, the fields and what "&Start" hands over.
TEST_F(Form1Test, LastBackupPresetsModeAndRunDialog) {
  // The first case has a time but no date: the date decides, so it counts as never backed up, the
  // text keeps a gap where the moment would stand, and the cut-off is kNeverBackedUp. In the
  // second the cut-off lies kCutOffMargin before 01.03.2005 09:05 local time.
  struct Case {
    double lastDate, lastTime;
    QString edit2, edit3;
    bool supplementary;
    std::string changedText;
    int64_t cutOff;
  } cases[] = {
      {0.0, EncodeTime(9, 5, 0, 0), QString(), QString(), false,
       "Nach dem / Uhr geändert, und was der Sicherung fehlt.", kNeverBackedUp},
      {EncodeDate(2005, 3, 1), EncodeTime(9, 5, 0, 0), QStringLiteral("01.03.2005"),
       QStringLiteral("09:05"), true,
       "Nach dem 01.03.2005/09:05 Uhr geändert, und was der Sicherung fehlt.",
       LocalTimeToInstant(2005, 3, 1, 9, 5, 0, 0) - kCutOffMargin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.changedText);
    // Writes over the definitions of the pass before.
    Store({{"Daten", "/sicherung", c.lastDate, c.lastTime, {"/home/daten/briefe", "/srv/fotos"}}});
    Start("Daten");
    EXPECT_EQ(text("Edit2"), c.edit2);
    EXPECT_EQ(text("Edit3"), c.edit3);
    // A supplementary backup needs a moment to start from, so it can be chosen only with a last
    // backup.
    EXPECT_EQ(control<QRadioButton>("RadioButton2")->isEnabled(), c.supplementary);
    EXPECT_EQ(control<QRadioButton>("RadioButton2")->isChecked(), c.supplementary);
    EXPECT_EQ(control<QRadioButton>("RadioButton1")->isChecked(), !c.supplementary);
    EXPECT_EQ(control<QLineEdit>("Edit2")->isEnabled(), c.supplementary);
    EXPECT_EQ(control<QPlainTextEdit>("Memo1")->toPlainText(),
              c.supplementary ? kSupplementaryText : kFullText);

    const RunDialogContent run = PressStart();
    EXPECT_EQ(run.caption, QStringLiteral("Sicherung \"Daten\""));
    EXPECT_EQ(run.name, "Daten");
    EXPECT_EQ(run.fullBackup, !c.supplementary);
    EXPECT_EQ(run.changedText, c.changedText);
    EXPECT_EQ(run.cutOff, c.cutOff);
    // The last part of a source path is appended to the target: /home/daten/briefe goes to
    // /sicherung/briefe.
    EXPECT_EQ(run.rows, (std::vector<std::pair<std::string, std::string>>{
                            {"/home/daten/briefe", "/sicherung/briefe"},
                            {"/srv/fotos", "/sicherung/fotos"}}));

    if (c.supplementary) {
      // The user's choice of a full backup wins over the last backup.
      control<QRadioButton>("RadioButton1")->click();
      EXPECT_EQ(control<QPlainTextEdit>("Memo1")->toPlainText(), kFullText);
      EXPECT_FALSE(control<QLineEdit>("Edit2")->isEnabled());
      // The dialog is opened a second time, so the choice made by click must reach it and not the
      // value of the first opening.
      EXPECT_TRUE(PressStart().fullBackup);
    }
    form.reset();
  }
}

TEST_F(Form1Test, RunDialogGetsUpperCaseExclusionsAndOnlyThisDefinitionsRows) {
  // Three rows first, then none: rows left over from "Viele" would show up in the run of "Leer".
  Store({{"Viele", "/ziel", 0, 0, {"/a/eins", "/a/zwei", "/a/drei"}}, {"Leer", "/ziel", 0, 0, {}}});
  Start("Viele");
  ASSERT_EQ(PressStart().rows.size(), 3u);

  control<QComboBox>("CB1")->setCurrentIndex(1);
  emit control<QComboBox>("CB1")->activated(1);
  // Written while "Leer" is already shown, so the run has to read the exclusion lists when the
  // start button is pressed.
  ASSERT_EQ(WriteTextFile(DataDir() + Backups->GetExtListName(1), {"*.bak", "*.~pa"}), 0);
  ASSERT_EQ(WriteTextFile(DataDir() + Backups->GetExclListName(1), {"/home/jörg/geheim.doc"}), 0);
  const RunDialogContent run = PressStart();
  // Each entry ends with a line break, and the upper-case form covers umlauts too: jörg becomes
  // JÖRG.
  EXPECT_EQ(run.excludedExtensions, "*.BAK\r\n*.~PA\r\n");
  EXPECT_EQ(run.excludedFiles, "/HOME/JÖRG/GEHEIM.DOC\r\n");
  EXPECT_TRUE(run.rows.empty());
}

TEST_F(Form1Test, FinishedRunShowsTheNewLastBackup) {
  dir.writeFile("Quellen/Briefe/brief.txt", "Hallo");
  dir.makeDir("Ziel/Briefe");  // the earlier backup's folder
  Store({{"Daten",
          dir / "Ziel",
          EncodeDate(2005, 3, 1),
          EncodeTime(9, 5, 0, 0),
          {dir / "Quellen/Briefe"}}});
  Start("Daten");
  WhileModal(
      kopie, [&] { control<QPushButton>("BitBtn1")->click(); },
      [&] { kopie->findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click(); });

  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(dir.readFile("Ziel/Briefe/brief.txt"), "Hallo");
  // The moment of the fixed clock has replaced 01.03.2005 09:05, without the window being started
  // again.
  EXPECT_EQ(text("Edit2"), QStringLiteral("17.05.2024"));
  EXPECT_EQ(text("Edit3"), QStringLiteral("14:30"));
  EXPECT_TRUE(control<QRadioButton>("RadioButton2")->isChecked());
}

TEST_F(Form1Test, EnterPressesStart) {
  Store({{"Daten", "/ziel", 0, 0, {"/quelle"}}});
  Start("Daten");
  WhileModal(
      kopie,
      [&] {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Sent to a radio button, not to the start button: Enter has to work wherever the focus is
        // on the panel.
        QCoreApplication::sendEvent(control<QRadioButton>("RadioButton1"), &enter);
      },
      [] {});
}

// By keys alone, twice: Enter on the main window opens the run dialog, Enter there starts
// the run, and Enter on the finished run closes the dialog.
TEST_F(Form1Test, EnterStartsTheRunAtEveryOpeningOfTheRunDialog) {
  // The target folder is there beforehand, so the keys go to the run alone.
  dir.makeDir("Ziel");
  Store({{"Daten", dir / "Ziel", 0, 0, {dir / "Quellen/Briefe"}}});
  Start("Daten");
  // A new file for each pass: its copy in the target proves that this opening ran, since the copy
  // of the first pass says nothing about the second.
  for (const std::string file : {"eins.txt", "zwei.txt"}) {
    SCOPED_TRACE(file);
    dir.writeFile("Quellen/Briefe/" + file, file);
    // The run dialog had the activation in the pass before, so the window has to get it back
    // before it can take the key.
    WaitUntilActive(form.get());
    WhileModal(
        kopie, [&] { PressEnter(form.get()); },
        [&] {
          // The first Enter returns when the run is finished, the second one then closes the
          // dialog.
          PressEnter(kopie);
          PressEnter(kopie);
          EXPECT_FALSE(kopie->isVisible());
        });
    EXPECT_EQ(dir.readFile("Ziel/Briefe/" + file), file);
  }
}

// However the user left a dialog the last time (here by a button that is not its default,
// after giving it the focus), the next opening starts with the focus and the default
// button of the first.
TEST_F(Form1Test, EveryOpeningOfADialogStartsWithTheFocusAndDefaultOfTheFirst) {
  dir.writeFile("Quellen/Briefe/brief.txt", "Hallo");
  dir.makeDir("Ziel");
  Store({{"Daten", dir / "Ziel", 0, 0, {dir / "Quellen/Briefe"}}});
  {
    // Saved before Start(), which loads the file, so CB3 has an entry to open the run dialog with.
    store::SyncStore stored;
    stored.Add("Stick", {{dir / "Quellen", dir / "Ziel"}});
    ASSERT_EQ(stored.Save(), 0);
  }
  Start("Daten");
  const auto click = [&](const char* button) { control<QPushButton>(button)->click(); };
  // leaveBy names a button that is not the default one; defaultButton is the one expected at each
  // opening.
  struct Case {
    QDialog* dialog;
    std::function<void()> open;
    const char* leaveBy;
    const char* defaultButton;
  } cases[] = {
      {kopie, [&] { click("BitBtn1"); }, "BitBtn1", "BitBtn2"},
      {neu, [&] { click("Button2"); }, "CancelBtn", "OKBtn"},
      {check,
       [&] {
         click("BitBtn10");
         // The check refuses to start without a pick on its own panel, so the pick belongs to the
         // opening.
         PickOnCheckPanel(0);
         click("BitBtn2");
       },
       "BitBtn1", "BitBtn2"},
      {synNeu,
       [&] {
         click("BitBtn11");
         click("BitBtn7");
       },
       "CancelBtn", "OKBtn"},
      {syncRun,
       [&] {
         // Likewise for the synchronisation: its panel, a choice in CB3, then the start button.
         click("BitBtn11");
         control<QComboBox>("CB3")->setCurrentIndex(0);
         emit control<QComboBox>("CB3")->activated(0);
         click("BitBtn8");
       },
       "BitBtn1", "BitBtn2"},
  };
  for (const Case& c : cases) {
    // Names the dialog in a failure message, as the button names alone are shared by several
    // dialogs.
    SCOPED_TRACE(c.dialog->metaObject()->className());
    // The control with the focus and the default button, at each opening.
    std::vector<std::pair<QString, QString>> openings;
    for (int opening = 0; opening < 2; ++opening) {
      // Back to the backup panel, so both openings take the same way from the same place.
      click("BitBtn9");
      WaitUntilActive(form.get());
      WhileModal(c.dialog, c.open, [&] {
        WaitUntilActive(c.dialog);
        QString defaultButton;
        // The default is read from the buttons themselves, because Qt moves it to an auto-default
        // button that gets the focus.
        for (const QPushButton* button : c.dialog->findChildren<QPushButton*>())
          if (button->isDefault()) defaultButton = button->objectName();
        openings.emplace_back(QApplication::focusWidget()->objectName(), defaultButton);
        auto* leave = FindControl<QPushButton>(*c.dialog, c.leaveBy);
        // This is what could leak into the next opening: focus, and with it possibly the default,
        // on a button other than that of the first opening.
        leave->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        leave->click();
      });
    }
    // Both entries are needed before they are indexed below.
    ASSERT_EQ(openings.size(), 2u);
    EXPECT_EQ(openings[0].second, QString::fromLatin1(c.defaultButton));
    // If the first opening already began on the button used for leaving, equal openings would
    // prove nothing.
    EXPECT_NE(openings[0].first, QString::fromLatin1(c.leaveBy));
    EXPECT_EQ(openings[1], openings[0]);
  }
}

// The name fields of the definition and the synchronisation dialogs take 20 characters
// as they are typed, each further key refused with a beep; a longer text pasted in is
// refused whole with the rule's text. A pasted name of 20 characters is taken.
TEST_F(Form1Test, NameFieldsTakeTwentyCharactersAndRefuseALongerTextWithTheRule) {
  Start("0");
  const auto click = [&](const char* button) { control<QPushButton>(button)->click(); };
  const QString rule =
      QStringLiteral("Geben Sie einen eindeutigen Namen, bestehend aus maximal 20 Zeichen, ein.");
  struct Case {
    QDialog* dialog;
    std::function<void()> open;
    const char* field;
  } cases[] = {
      {neu, [&] { click("Button1"); }, "EName"},
      {synNeu,
       [&] {
         click("BitBtn11");
         click("BitBtn7");
       },
       "SName"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // Boxes and beeps are counted for each dialog separately.
    boxes.boxes.clear();
    boxes.beeps = 0;
    QString typed, afterLongPaste, afterPaste;
    WhileModal(c.dialog, c.open, [&] {
      auto* field = FindControl<QLineEdit>(*c.dialog, c.field);
      EXPECT_EQ(FindControl<QLabel>(*c.dialog, "Label2")->text(), rule);
      // 26 characters: the first 20 give "Sicherung für Jürgen", and the remaining 6, ", Büro",
      // are refused with a beep each.
      for (const QChar letter : QStringLiteral("Sicherung für Jürgen, Büro")) {
        // A line edit inserts the text of the key event, so the key code does not matter and
        // umlauts can be typed this way.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(letter));
        QCoreApplication::sendEvent(field, &key);
      }
      typed = field->text();
      EXPECT_EQ(boxes.beeps, 6);
      // With all the old text selected, the paste would replace it, so the 22 characters of "Fotos
      // vom Sommerurlaub" are judged on their own.
      field->selectAll();
      QApplication::clipboard()->setText(QStringLiteral("Fotos vom Sommerurlaub"));
      field->paste();
      QApplication::processEvents();
      afterLongPaste = field->text();
      // Emptied first, so the 20 characters of the next paste fit exactly.
      field->clear();
      QApplication::clipboard()->setText(QStringLiteral("Fotos vom Urlaub 203"));
      field->paste();
      afterPaste = field->text();
    });
    EXPECT_EQ(typed, QStringLiteral("Sicherung für Jürgen"));
    EXPECT_EQ(afterLongPaste, typed);
    EXPECT_EQ(afterPaste, QStringLiteral("Fotos vom Urlaub 203"));
    // One box, from the long paste; the refused keys brought beeps and no box.
    EXPECT_EQ(boxes.boxes,
              (std::vector<RecordedBox>{
                  {RecordedBox::Information, ApplyLineBreakRule(rule.toStdString()), true}}));
  }
}

// The lists of names on the three panels show a name of 20 characters whole, and none
// of them covers a control beside it.
TEST_F(Form1Test, NameListsShowANameOfTwentyCharactersWhole) {
  Start("");
  const QString names[] = {QStringLiteral("Sicherung für Jürgen"),
                           QStringLiteral("Monatsabschluss 2026"),
                           QStringLiteral("Fotos und Videos Oma")};
  for (const char* listName : {"CB1", "CB2", "CB3"}) {
    SCOPED_TRACE(listName);
    const auto* list = control<QComboBox>(listName);
    QStyleOptionComboBox option;
    // Gives the option the state and font of the real list, as the style needs them to compute its
    // size.
    option.initFrom(list);
    for (const QString& name : names) {
      // Guards the test data: a shorter name would make the check too easy.
      ASSERT_EQ(name.size(), 20);
      const QSize text(list->fontMetrics().horizontalAdvance(name), list->fontMetrics().height());
      // The style adds frame and arrow to the width of the text, so a list that is just as wide as
      // its text would still cut it.
      const int needed =
          list->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, list).width();
      EXPECT_GE(list->width(), needed) << name.toStdString();
    }
    for (const QWidget* beside :
         list->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      // Asked relative to the panel, because two of the three panels are hidden at this moment and
      // isVisible() would be false for all that is on them.
      if (beside != list && beside->isVisibleTo(list->parentWidget())) {
        EXPECT_FALSE(beside->geometry().intersects(list->geometry()))
            << beside->objectName().toStdString();
      }
    }
    // A list that ran over the edge of its panel would be cut there, however wide it is.
    EXPECT_TRUE(list->parentWidget()->rect().contains(list->geometry()));
  }
}

TEST_F(Form1Test, PickingADefinitionShowsItAndSichernComesBackToIt) {
  // "Fotos" alone has a last backup, so the supplementary mode shows that its details were loaded.
  Store({{"Briefe", "/ziel/b", 0, 0, {"/home/briefe"}},
         {"Fotos", "/ziel/f", EncodeDate(2005, 3, 1), 0, {"/home/fotos"}}});
  Start("Briefe");
  QComboBox* names = control<QComboBox>("CB1");

  names->setCurrentIndex(1);
  // Sent by hand: setCurrentIndex() changes the list, but only this signal tells the window that
  // the user chose.
  emit names->activated(1);
  EXPECT_EQ(CurrentBackup, 1);
  EXPECT_EQ(LB1(), std::vector<std::string>{"/home/fotos"});
  EXPECT_TRUE(control<QRadioButton>("RadioButton2")->isChecked());

  // Entering the list reads the names afresh and keeps the selection.
  Backups->AddBackup("Neu", "/ziel/n", 0, 0);
  QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
  QCoreApplication::sendEvent(names, &focus);
  // The third name was added to the store behind the list's back and appears when the list is
  // entered.
  EXPECT_EQ(names->count(), 3);
  EXPECT_EQ(names->currentIndex(), 1);

  // List and index are moved without the signal, so it is no pick; "S&ichern" must return to entry
  // 1, the last one really picked.
  names->setCurrentIndex(0);
  CurrentBackup = 0;
  control<QPushButton>("BitBtn9")->click();
  EXPECT_EQ(names->currentIndex(), 1);
  EXPECT_EQ(CurrentBackup, 1);
  EXPECT_EQ(text("Edit1"), QStringLiteral("/ziel/f"));
}

// "Pr&otokoll" opens the log in the editor, else with its own program; when there is no
// log, or nothing can open it, the user is told.
TEST_F(Form1Test, ProtokollOpensTheLogOrSaysThereIsNone) {
  // A start result above 32 means success, so 42 opens the log and 31 fails. The case without a
  // log comes first, because the file written by the next one stays for the rest.
  struct Case {
    bool logExists;
    std::deque<int> results;
    size_t starts;
  } cases[] = {{false, {}, 0}, {true, {42}, 1}, {true, {31, 42}, 2}, {true, {31, 31}, 2}};
  Store({{"Daten", "/ziel", 0, 0, {"/quelle"}}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.starts);
    Start("Daten");
    boxes.boxes.clear();
    // Starts, results and boxes belong to this pass alone.
    launcher.starts.clear();
    launcher.results = c.results;
    const std::string log = DataDir() + Backups->GetLogName(0);
    if (c.logExists) {
      ASSERT_EQ(WriteTextFile(log, {"Protokoll"}), 0);
    }
    control<QPushButton>("Button3")->click();

    ASSERT_EQ(launcher.starts.size(), c.starts);
    if (c.starts > 0) {
      // First the editor gets the log as its argument.
      EXPECT_EQ(launcher.starts[0], (RecordedStart{"notepad.exe", log, "", 5}));
    }
    if (c.starts > 1) {
      // After a failed editor the log itself is started, which leaves the choice of program to the
      // system.
      EXPECT_EQ(launcher.starts[1], (RecordedStart{log, "", "", 5}));
    }
    // The last result decides: {31, 42} ends well without a box, {31, 31} ends with one. The test
    // for the log comes first, because the case without one has no result to look at.
    if (c.logExists && c.results.back() > 32) {
      EXPECT_TRUE(boxes.boxes.empty());
    } else if (c.logExists) {
      EXPECT_EQ(boxes.boxes,
                (std::vector<RecordedBox>{
                    {RecordedBox::Information,
                     ApplyLineBreakRule(log + "\rkonnte nicht geöffnet werden!"), true}}));
    } else {
      EXPECT_EQ(boxes.boxes,
                (std::vector<RecordedBox>{
                    {RecordedBox::Information,
                     ApplyLineBreakRule("Es wurde keine Protokolldatei gefunden."), false}}));
    }
    form.reset();
  }
}

TEST_F(Form1Test, BearbeitenWithoutADefinitionRefuses) {
  Store({{"Daten", "/ziel", 0, 0, {"/quelle"}}});
  // No definition has this name, so the window comes up with nothing selected.
  Start("keine");
  control<QPushButton>("Button2")->click();
  EXPECT_EQ(
      boxes.boxes,
      (std::vector<RecordedBox>{{RecordedBox::Information,
                                 ApplyLineBreakRule("Es ist keine Sicherung ausgewählt."), true}}));
  EXPECT_FALSE(neu->isVisible());
}

TEST_F(Form1Test, BearbeitenFillsTheDefinitionDialog) {
  // The directories are stored out of alphabetical order, to show below that the dialog keeps the
  // stored order.
  Store({{"Daten", "/ziel", EncodeDate(2005, 3, 1), EncodeTime(9, 5, 0, 0), {"/b", "/a"}}});
  Start("Daten");
  // Written after the start, so the dialog has to read the list when it is opened.
  ASSERT_EQ(WriteTextFile(DataDir() + Backups->GetExtListName(0), {"*.bak"}), 0);
  WhileModal(
      neu, [&] { control<QPushButton>("Button2")->click(); },
      [&] {
        EXPECT_EQ(neu->windowTitle(), QStringLiteral("Datensicherung bearbeiten"));
        // Deleting is offered for an existing definition; the dialog for a new one hides this
        // button.
        EXPECT_TRUE(neu->findChild<QWidget*>(QStringLiteral("DelBtn"))->isVisible());
        EXPECT_EQ(neu->findChild<QLineEdit*>(QStringLiteral("EName"))->text(),
                  QStringLiteral("Daten"));
        EXPECT_EQ(neu->findChild<QLineEdit*>(QStringLiteral("EVerz"))->text(),
                  QStringLiteral("/ziel"));
        const auto* directories = neu->findChild<QListWidget*>(QStringLiteral("VList"));
        ASSERT_EQ(directories->count(), 2);
        EXPECT_EQ(directories->item(0)->text(), QStringLiteral("/b"));
        EXPECT_EQ(directories->item(1)->text(), QStringLiteral("/a"));
        const auto* patterns = neu->findChild<QListWidget*>(QStringLiteral("LiBo1"));
        ASSERT_EQ(patterns->count(), 1);
        EXPECT_EQ(patterns->item(0)->text(), QStringLiteral("*.bak"));
      });
}

// "&Bearbeiten" presets the pickers to now for a definition never backed up. Confirmed
// as they are, they leave it never backed up, so "&Start" still runs a full backup;
// a moment the user picked, or a last backup there was, is stored.
TEST_F(Form1Test, EditingKeepsADefinitionNeverBackedUpUnlessAPickerWasChanged) {
  // Untouched pickers show the clock's 17.05.2024 14:30, which must not be stored as a backup. One
  // day back gives 16.05.2024 with the time unchanged, which is the user's own and is stored.
  struct Case {
    const char* name;
    double lastDate, lastTime;
    int daysBack;  // the user steps the date picker back; 0: untouched
    QString edit2, edit3;
  } cases[] = {
      {"never, untouched", 0.0, 0.0, 0, QString(), QString()},
      {"never, a day back", 0.0, 0.0, 1, QStringLiteral("16.05.2024"), QStringLiteral("14:30")},
      {"backed up, untouched", EncodeDate(2005, 3, 1), EncodeTime(9, 5, 0, 0), 0,
       QStringLiteral("01.03.2005"), QStringLiteral("09:05")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store({{"Daten", "/ziel", c.lastDate, c.lastTime, {"/quelle"}}});
    Start("Daten");
    WhileModal(
        neu, [&] { control<QPushButton>("Button2")->click(); },
        [&] {
          if (c.daysBack)
            neu->findChild<QDateEdit*>(QStringLiteral("DatePick"))->stepBy(-c.daysBack);
          // Confirms the dialog in the case with untouched pickers too, since it is the
          // confirmation that could store the preset moment.
          neu->OKBtnClick();
        });

    EXPECT_EQ(text("Edit2"), c.edit2);
    EXPECT_EQ(text("Edit3"), c.edit3);
    const bool neverBackedUp = c.edit2.isEmpty();
    EXPECT_EQ(control<QRadioButton>("RadioButton2")->isEnabled(), !neverBackedUp);
    EXPECT_EQ(control<QRadioButton>("RadioButton1")->isChecked(), neverBackedUp);
    tBackup stored;
    ASSERT_TRUE(Backups->GetBackup(0, stored));
    // Looks at the store as well as at the fields, as empty fields alone could hide a stored date.
    EXPECT_EQ(stored.LastDate == 0.0, neverBackedUp);
    EXPECT_EQ(PressStart().fullBackup, neverBackedUp);
    form.reset();
    // Gives the next pass an empty data directory, without the definition as edited here.
    std::filesystem::remove_all(dir / "AKDaten");
  }
}

// Deleting the shown definition empties the details; the frame goes with the last one.
TEST_F(Form1Test, DeletingTheShownDefinitionEmptiesTheDetails) {
  // Once with "Briefe" remaining and once with nothing left.
  for (bool last : {false, true}) {
    SCOPED_TRACE(last);
    if (last)
      Store({{"Daten", "/ziel", EncodeDate(2005, 3, 1), 0, {"/quelle"}}});
    else
      Store({{"Briefe", "/ziel", 0, 0, {"/b"}},
             {"Daten", "/ziel", EncodeDate(2005, 3, 1), 0, {"/quelle"}}});
    Start("Daten");
    // Yes to the question whether to delete.
    boxes.answers = {true};
    WhileModal(
        neu, [&] { control<QPushButton>("Button2")->click(); }, [&] { neu->DelBtnClick(); });

    EXPECT_EQ(Backups->Count(), last ? 0 : 1);
    // No neighbour takes the place of the deleted definition; the user has to pick again.
    EXPECT_EQ(control<QComboBox>("CB1")->currentIndex(), -1);
    EXPECT_EQ(control<QComboBox>("CB1")->findText(QStringLiteral("Daten")), -1);
    EXPECT_TRUE(LB1().empty());
    EXPECT_EQ(text("Edit1"), QString());
    EXPECT_EQ(text("Edit2"), QString());
    EXPECT_EQ(text("Edit3"), QString());
    EXPECT_FALSE(control<QPushButton>("BitBtn1")->isEnabled());
    EXPECT_FALSE(control<QPushButton>("Button3")->isEnabled());
    // The frame stays as long as there is something to pick.
    EXPECT_EQ(control<QGroupBox>("GroupBox1")->isVisible(), !last);
    form.reset();
    std::filesystem::remove_all(dir / "AKDaten");
  }
}

TEST_F(Form1Test, NeuAddsADefinitionAndShowsIt) {
  Start("0");
  dir.makeDir("Quellen");
  WhileModal(
      neu, [&] { control<QPushButton>("Button1")->click(); },
      [&] {
        EXPECT_EQ(neu->windowTitle(), QStringLiteral("Neue Datensicherung definieren"));
        EXPECT_FALSE(neu->findChild<QWidget*>(QStringLiteral("DelBtn"))->isVisible());
        // Filled through the dialog's own setters; the click on OK then takes name, target and
        // directories as typed input would be taken.
        neu->SetName("Neu");
        neu->SetTarget(dir / "Ziel");
        neu->SetDirectoryList({dir / "Quellen"});
        neu->OKBtnClick();
      });

  EXPECT_TRUE(control<QGroupBox>("GroupBox1")->isVisible());
  // The new definition is selected at once, without a pick by the user.
  EXPECT_EQ(control<QComboBox>("CB1")->currentText(), QStringLiteral("Neu"));
  EXPECT_EQ(LB1(), std::vector<std::string>{dir / "Quellen"});
  EXPECT_TRUE(control<QPushButton>("BitBtn1")->isEnabled());
  EXPECT_TRUE(control<QPushButton>("Button3")->isEnabled());
  // It has never been backed up, so a full backup is the only choice.
  EXPECT_TRUE(control<QRadioButton>("RadioButton1")->isChecked());
  EXPECT_FALSE(control<QRadioButton>("RadioButton2")->isEnabled());
}

TEST_F(Form1Test, UnreadableDirectoryListIsReported) {
  Store({{"Daten", "/ziel", 0, 0, {"/quelle"}}});
  // The definition stays in arkivo.dat while its directory list is gone.
  std::filesystem::remove(DataDir() + "Daten.lst");
  Start("Daten");
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, ApplyLineBreakRule("Die Datei\r" + DataDir() +
                                                    "Daten.lst\rkann nicht gelesen werden."));
  // Without the list the sources are unknown, so there is nothing that could be started.
  EXPECT_FALSE(control<QPushButton>("BitBtn1")->isEnabled());
}

// A definition whose directory list cannot be read is shown without anything of the
// definition shown before: no rows and dates of that one, and no "&Start", which would
// copy the old sources into the new target. "&Bearbeiten" reads the list again rather
// than save an empty one over it.
TEST_F(Form1Test, DefinitionShownOnlyInPartCannotBeStartedOrEditedWithoutItsList) {
  // Both have a last backup, with different dates, so a date left over from "Briefe" would be
  // noticed.
  Store({{"Briefe", "/ziel/b", EncodeDate(2005, 3, 1), 0, {"/home/briefe"}},
         {"Fotos", "/ziel/f", EncodeDate(2006, 4, 2), 0, {"/home/fotos"}}});
  const std::string fotosList = DataDir() + "Fotos.lst";
  std::filesystem::remove(fotosList);
  std::filesystem::create_directory(fotosList);  // there, and no file to read
  Start("Briefe");
  ASSERT_TRUE(control<QPushButton>("BitBtn1")->isEnabled());
  QComboBox* names = control<QComboBox>("CB1");
  // The same box is expected twice, at the pick and at the attempt to edit.
  const RecordedBox unreadable{
      RecordedBox::Information,
      ApplyLineBreakRule("Die Datei\r" + fotosList + "\rkann nicht gelesen werden."), true};

  names->setCurrentIndex(1);
  emit names->activated(1);

  EXPECT_EQ(boxes.boxes, std::vector<RecordedBox>{unreadable});
  EXPECT_EQ(names->currentText(), QStringLiteral("Fotos"));
  // The target is shown, since it comes from the store and not from the list that failed; rows and
  // dates stay empty.
  EXPECT_EQ(text("Edit1"), QStringLiteral("/ziel/f"));
  EXPECT_TRUE(LB1().empty());
  EXPECT_EQ(text("Edit2"), QString());
  EXPECT_EQ(text("Edit3"), QString());
  EXPECT_FALSE(control<QPushButton>("BitBtn1")->isEnabled());

  boxes.boxes.clear();
  control<QPushButton>("Button2")->click();
  EXPECT_EQ(boxes.boxes, std::vector<RecordedBox>{unreadable});
  // The dialog stays closed: opened with an empty list, its OK would save that list.
  EXPECT_FALSE(neu->isVisible());
  // The obstacle is still there, so nothing was written in its place.
  EXPECT_TRUE(std::filesystem::is_directory(fotosList));

  // Back to a definition that can be read: whole again.
  names->setCurrentIndex(0);
  emit names->activated(0);
  EXPECT_EQ(LB1(), std::vector<std::string>{"/home/briefe"});
  EXPECT_EQ(text("Edit2"), QStringLiteral("01.03.2005"));
  EXPECT_TRUE(control<QPushButton>("BitBtn1")->isEnabled());
}

// Check and synchronisation panels.

const RecordedBox kNoCheckChoice{RecordedBox::Information,
                                 ApplyLineBreakRule("Keine Sicherung ausgewählt."), false};

// Exactly one of the three flags must be true after each switch, by click first and then by key.
TEST_F(Form1Test, NavigationShowsExactlyOnePanelByMouseAndByKey) {
  Start("0");
  using Seen = std::array<bool, 3>;
  EXPECT_EQ(PanelsSeen(), (Seen{true, false, false}));
  control<QPushButton>("BitBtn10")->click();
  EXPECT_EQ(PanelsSeen(), (Seen{false, true, false}));
  control<QPushButton>("BitBtn11")->click();
  EXPECT_EQ(PanelsSeen(), (Seen{false, false, true}));
  control<QPushButton>("BitBtn9")->click();
  EXPECT_EQ(PanelsSeen(), (Seen{true, false, false}));

  // Needed for the keys, as Qt serves shortcuts in the active window only.
  Activate();
  EXPECT_TRUE(PressAlt(Qt::Key_P));
  EXPECT_EQ(PanelsSeen(), (Seen{false, true, false}));
  EXPECT_TRUE(PressAlt(Qt::Key_C));
  EXPECT_EQ(PanelsSeen(), (Seen{false, false, true}));
  EXPECT_TRUE(PressAlt(Qt::Key_I));
  EXPECT_EQ(PanelsSeen(), (Seen{true, false, false}));
}

// After a switch by its key the focus is on the shown panel's first control, not on
// the navigation button: Enter does not switch back. On the check panel Alt+S reaches
// "&Sicherung überprüfen" at the second press at the latest, and with a definition
// picked the check starts.
TEST_F(Form1Test, AfterAPanelSwitchByKeyTheKeysWorkOnTheShownPanel) {
  Store({{"Daten", dir / "Ziel", 0, 0, {dir / "Quellen"}}});
  Start("Daten");
  Activate();
  using Seen = std::array<bool, 3>;
  // Goes to the control that has the focus at that moment, which is what the test is about.
  const auto pressEnter = [&] {
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(form->focusWidget(), &enter);
  };
  // The key, the control that should have the focus afterwards, and the panels then seen.
  struct Step {
    int key;
    const char* focused;
    Seen seen;
  } steps[] = {
      {Qt::Key_P, "CB2", {false, true, false}},
      {Qt::Key_C, "CB3", {false, false, true}},
      {Qt::Key_I, "BitBtn1", {true, false, false}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.focused);
    ASSERT_TRUE(PressAlt(step.key));
    EXPECT_EQ(form->focusWidget(), control<QWidget>(step.focused));
    // The list of names was entered: it is filled.
    if (step.key == Qt::Key_P) {
      // A filled list shows that the focus really entered it, because entering is what reads the
      // names.
      EXPECT_EQ(control<QComboBox>("CB2")->count(), 1);
    }
    // Left out for the backup panel: there the focus is on the start button and Enter would open
    // the run dialog.
    if (step.key != Qt::Key_I) {
      pressEnter();
      EXPECT_EQ(PanelsSeen(), step.seen);
    }
  }

  // Alt+P, Down picks the definition, Alt+S (once or twice), Enter: the check.
  ASSERT_TRUE(PressAlt(Qt::Key_P));
  // On a closed list, Down moves from no choice to the first entry and counts as the user's pick.
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QCoreApplication::sendEvent(form->focusWidget(), &down);
  EXPECT_EQ(control<QComboBox>("CB2")->currentText(), QStringLiteral("Daten"));
  QWidget* checkButton = control<QWidget>("BitBtn2");
  // Stops pressing as soon as the button has the focus; two presses are the limit.
  for (int press = 0; press < 2 && form->focusWidget() != checkButton; ++press) PressAlt(Qt::Key_S);
  EXPECT_EQ(form->focusWidget(), checkButton);
  EXPECT_TRUE(Opens(check, pressEnter));
  // No "nothing selected" box, so the pick made by key was accepted.
  EXPECT_TRUE(boxes.boxes.empty());
}

// A covered panel is hidden: its accelerators and its default button do nothing.
TEST_F(Form1Test, OnlyTheShownPanelsKeysWork) {
  Store({{"Daten", "/ziel", 0, 0, {"/quelle"}}});
  Start("Daten");
  // The start button works before the switch; otherwise its silence afterwards would prove
  // nothing.
  ASSERT_TRUE(control<QPushButton>("BitBtn1")->isEnabled());
  Activate();
  control<QPushButton>("BitBtn10")->click();
  // Alt+S twice, since the first press might do no more than move the focus, then Enter sent to
  // the window for its default button.
  for (int key : {Qt::Key_S, Qt::Key_S, Qt::Key_Return}) {
    EXPECT_FALSE(Opens(kopie, [&] {
      if (key == Qt::Key_Return) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &enter);
      } else {
        PressAlt(key);
      }
    }));
  }
  // The backup panel's "&Neu" and "&Bearbeiten" are not there.
  EXPECT_FALSE(Opens(neu, [&] {
    // False means that no control seen at this moment has the key.
    EXPECT_FALSE(PressAlt(Qt::Key_N));
    EXPECT_FALSE(PressAlt(Qt::Key_B));
  }));

  // On the synchronisation panel Alt+U is its own "Ne&u", Alt+B its own "&Bearbeiten",
  // and Alt+Y its start button.
  control<QPushButton>("BitBtn11")->click();
  // Nested on purpose: the inner call closes the synchronisation dialog, the outer one proves that
  // the definition dialog did not come up with it.
  EXPECT_FALSE(
      Opens(neu, [&] { EXPECT_TRUE(Opens(synNeu, [&] { EXPECT_TRUE(PressAlt(Qt::Key_U)); })); }));
  // The dialog just closed had the activation, and without it the next keys would not be served.
  Activate();
  EXPECT_FALSE(Opens(neu, [&] { EXPECT_TRUE(PressAlt(Qt::Key_B)); }));
  EXPECT_TRUE(PressAlt(Qt::Key_Y));
  // The first box answers Alt+B, the second Alt+Y: nothing is chosen on this panel, so both
  // refuse.
  EXPECT_EQ(boxes.boxes, (std::vector<RecordedBox>{
                             {RecordedBox::Information,
                              ApplyLineBreakRule("Es ist keine Synchronisation ausgewählt."), true},
                             {RecordedBox::Information,
                              ApplyLineBreakRule("Keine Synchronisation ausgewählt."), false}}));
}

TEST_F(Form1Test, PickingOnTheCheckPanelShowsTheDefinitionOnTheBackupPanelToo) {
  Store({{"Briefe", "/ziel/b", 0, 0, {"/home/briefe"}},
         {"Daten", "/ziel/d", 0, 0, {"/home/daten"}},
         {"Fotos", "/ziel/f", EncodeDate(2005, 3, 1), 0, {"/home/fotos", "/srv/fotos"}}});
  Start("Briefe");
  Activate();
  control<QPushButton>("BitBtn10")->click();
  // Nothing picked on the check panel yet: the backup panel's choice stays.
  EXPECT_EQ(control<QComboBox>("CB2")->currentIndex(), -1);
  EXPECT_EQ(CurrentBackup, 0);

  PickOnCheckPanel(2);
  EXPECT_EQ(CurrentBackup, 2);
  // One pick on the check panel moves the backup panel's list, its details and CurrentBackup
  // together, so they agree.
  EXPECT_EQ(control<QComboBox>("CB1")->currentIndex(), 2);
  EXPECT_EQ(LB1(), (std::vector<std::string>{"/home/fotos", "/srv/fotos"}));
  EXPECT_EQ(text("Edit1"), QStringLiteral("/ziel/f"));
  EXPECT_TRUE(control<QRadioButton>("RadioButton2")->isChecked());
  // The keyboard stays on the check panel.
  EXPECT_TRUE(form->focusWidget()->isVisible());

  // "S&ichern" comes back to the entry last picked in CB1; "Über&prüfen" to CB2's.
  control<QPushButton>("BitBtn9")->click();
  // Entry 0 was CB1's own choice from the start; the pick in CB2 changed what CB1 showed, not that
  // choice.
  EXPECT_EQ(control<QComboBox>("CB1")->currentIndex(), 0);
  EXPECT_EQ(CurrentBackup, 0);
  EXPECT_EQ(text("Edit1"), QStringLiteral("/ziel/b"));
  control<QPushButton>("BitBtn10")->click();
  // Each panel remembers its own pick, and switching panels brings back the details belonging to
  // it.
  EXPECT_EQ(control<QComboBox>("CB2")->currentIndex(), 2);
  EXPECT_EQ(control<QComboBox>("CB1")->currentIndex(), 2);
  EXPECT_EQ(CurrentBackup, 2);
  EXPECT_EQ(text("Edit1"), QStringLiteral("/ziel/f"));
}

// With no entry ever picked in CB1, "S&ichern" keeps the definition shown, so the
// name list and the details never disagree.
TEST_F(Form1Test, SichernWithoutAChoiceOfItsOwnKeepsTheShownDefinition) {
  Store({{"Briefe", "/ziel/b", 0, 0, {"/home/briefe"}}, {"Daten", "/ziel/d", 0, 0, {"/d"}}});
  // The name matches nothing, so CB1 has no choice to come back to.
  Start("0");
  control<QPushButton>("BitBtn10")->click();
  PickOnCheckPanel(1);
  control<QPushButton>("BitBtn9")->click();
  // "Daten" came from the check panel and stays, so the name, the target and the run opened below
  // belong to the same definition.
  EXPECT_EQ(control<QComboBox>("CB1")->currentText(), QStringLiteral("Daten"));
  EXPECT_EQ(text("Edit1"), QStringLiteral("/ziel/d"));
  EXPECT_EQ(PressStart().caption, QStringLiteral("Sicherung \"Daten\""));
}

TEST_F(Form1Test, EnteringTheCheckListRefillsItAndTheCheckWaitsForAPick) {
  Store({{"Daten", "/ziel", 0, 0, {"/quelle"}}});
  Start("Daten");
  control<QPushButton>("BitBtn10")->click();
  // A definition is shown, but none was picked on this panel.
  ASSERT_TRUE(control<QPushButton>("BitBtn2")->isEnabled());
  control<QPushButton>("BitBtn2")->click();
  // The completion button refuses in the same way, which makes two equal boxes.
  control<QPushButton>("BitBtn5")->click();
  EXPECT_EQ(boxes.boxes, (std::vector<RecordedBox>{kNoCheckChoice, kNoCheckChoice}));

  PickOnCheckPanel(0);
  Backups->AddBackup("Neu", "/ziel/n", 0, 0);
  QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
  // Entering the list again reads both names and drops the pick; the list on the backup panel
  // keeps its selection instead.
  QCoreApplication::sendEvent(control<QComboBox>("CB2"), &focus);
  EXPECT_EQ(control<QComboBox>("CB2")->count(), 2);
  EXPECT_EQ(control<QComboBox>("CB2")->currentIndex(), -1);
  boxes.boxes.clear();
  control<QPushButton>("BitBtn2")->click();
  // The earlier pick of "Daten" must not be used after the list has lost it.
  EXPECT_EQ(boxes.boxes, std::vector<RecordedBox>{kNoCheckChoice});
}

TEST_F(Form1Test, ShownDefinitionEnablesTheCheckAndJoinsTheDescriptions) {
  Store({{"Daten", "/ziel", 0, 0, {"/quelle"}}});
  Start("0");
  // Without a definition shown the check is disabled, while the completion button is enabled and
  // would refuse by message.
  EXPECT_FALSE(control<QPushButton>("BitBtn2")->isEnabled());
  EXPECT_TRUE(control<QPushButton>("BitBtn5")->isEnabled());
  // Before a definition is shown the text still has its line break after "Alle"; afterwards,
  // below, the same text is one line.
  EXPECT_EQ(control<QPlainTextEdit>("Memo4")->toPlainText(),
            QStringLiteral("Zielverzeichnisse auf fehlende Dateien überprüfen. Alle\n"
                           "fehlenden Dateien werden automatisch kopiert."));
  control<QPushButton>("BitBtn10")->click();
  PickOnCheckPanel(0);
  EXPECT_TRUE(control<QPushButton>("BitBtn2")->isEnabled());
  // Compared to the letter, the double spaces included.
  EXPECT_EQ(control<QPlainTextEdit>("Memo2")->toPlainText(),
            QStringLiteral("Auswählen der Datensicherung, die überprüft werden  soll."));
  EXPECT_EQ(
      control<QPlainTextEdit>("Memo3")->toPlainText(),
      QStringLiteral("Zielverzeichnisse auf fehlende Dateien überprüfen. Es  werden keine Dateien "
                     "kopiert."));
  EXPECT_EQ(control<QPlainTextEdit>("Memo4")->toPlainText(),
            QStringLiteral("Zielverzeichnisse auf fehlende Dateien überprüfen. Alle fehlenden "
                           "Dateien werden automatisch kopiert."));
}

TEST_F(Form1Test, AfterADeletionTheCheckIsDisabledButCompletionIsNot) {
  Store({{"Briefe", "/ziel", 0, 0, {"/b"}}, {"Daten", "/ziel", 0, 0, {"/quelle"}}});
  Start("Briefe");
  control<QPushButton>("BitBtn10")->click();
  // Picked on the check panel, then left: back on the backup panel "Briefe" is shown again, and
  // that is the definition deleted below.
  PickOnCheckPanel(1);
  control<QPushButton>("BitBtn9")->click();
  boxes.answers = {true};
  WhileModal(
      neu, [&] { control<QPushButton>("Button2")->click(); }, [&] { neu->DelBtnClick(); });

  // The deletion leaves nothing shown, which disables the check; the completion button keeps its
  // state and refuses when pressed.
  EXPECT_FALSE(control<QPushButton>("BitBtn2")->isEnabled());
  EXPECT_TRUE(control<QPushButton>("BitBtn5")->isEnabled());
  // The check panel no longer offers the deleted definition, nor a stale choice.
  control<QPushButton>("BitBtn10")->click();
  EXPECT_EQ(control<QComboBox>("CB2")->findText(QStringLiteral("Briefe")), -1);
  // "Daten" still exists and was picked here, yet the choice is cleared as well.
  EXPECT_EQ(control<QComboBox>("CB2")->currentIndex(), -1);
  boxes.boxes.clear();
  control<QPushButton>("BitBtn5")->click();
  EXPECT_EQ(boxes.boxes, std::vector<RecordedBox>{kNoCheckChoice});
}

// The pairs that SG1 of the synchronisation panel shows in its rows 1 to 4.
std::vector<std::pair<std::string, std::string>> PanelPairs(const StringGrid* grid) {
  std::vector<std::pair<std::string, std::string>> pairs;
  // Row 0 holds the titles, and rows without a first directory are the unused ones of the panel's
  // grid.
  for (int row = 1; row < grid->gridRowCount(); ++row)
    if (!grid->cell(0, row).empty()) pairs.emplace_back(grid->cell(0, row), grid->cell(1, row));
  return pairs;
}

TEST_F(Form1Test, SynchronisationPanelListsShowsAndRunsTheStoredSynchronisations) {
  {
    store::SyncStore stored;
    // Stored out of alphabetical order, so entry 1 being "Briefe" shows that the list keeps the
    // stored order.
    stored.Add("Fotos", {{"/home/anna/Fotos", "/media/stick/Fotos"}});
    stored.Add("Briefe", {{"/home/anna/Briefe", "/media/stick/Briefe"}, {"/a", "/b"}});
    ASSERT_EQ(stored.Save(), 0);
  }
  Start("0");
  control<QPushButton>("BitBtn11")->click();
  auto* names = control<QComboBox>("CB3");
  const auto* grid = control<StringGrid>("SG1");
  EXPECT_EQ(names->count(), 2);
  EXPECT_EQ(names->itemText(1), QStringLiteral("Briefe"));
  // Nothing is chosen by itself, so the grid is empty as well.
  EXPECT_EQ(names->currentIndex(), -1);
  EXPECT_TRUE(PanelPairs(grid).empty());
  const auto* memo = control<QPlainTextEdit>("Memo7");
  EXPECT_EQ(memo->toPlainText(),
            QStringLiteral("Abgleich der Verzeichnisse samt Unterverzeichnissen: Fehlendes wird "
                           "ergänzt, Älteres durch Neueres ersetzt. Gelöscht wird nichts: "
                           "Gelöschtes kommt von der anderen Seite zurück."));
  // The whole text is seen: nothing to scroll.
  EXPECT_EQ(memo->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(grid->columnCount(), 2);
  EXPECT_EQ(grid->horizontalHeader()->sectionSize(1), 226);
  EXPECT_EQ(grid->rowHeight(0), 18);
  EXPECT_EQ(grid->titleColor(), QColor(255, 128, 0));
  EXPECT_EQ(grid->cell(0, 0), "");

  // None chosen: nothing to start.
  control<QPushButton>("BitBtn8")->click();
  EXPECT_EQ(
      boxes.boxes,
      (std::vector<RecordedBox>{{RecordedBox::Information,
                                 ApplyLineBreakRule("Keine Synchronisation ausgewählt."), false}}));

  names->setCurrentIndex(1);
  // As with the other lists, the choice takes effect through this signal.
  emit names->activated(1);
  EXPECT_EQ(PanelPairs(grid), (std::vector<std::pair<std::string, std::string>>{
                                  {"/home/anna/Briefe", "/media/stick/Briefe"}, {"/a", "/b"}}));
  // Started: the run dialog shows the synchronisation, placed beside the window.
  form->move(100, 80);
  QString caption;
  std::vector<std::string> rows;
  QPoint place;
  WhileModal(
      syncRun, [&] { control<QPushButton>("BitBtn8")->click(); },
      [&] {
        caption = syncRun->windowTitle();
        // Read while the dialog is up, as its place and contents are asked for during the run.
        place = syncRun->pos();
        const auto* runGrid = FindControl<StringGrid>(*syncRun, "SG1");
        // From row 0 this time, so the titles are compared along with the pairs.
        for (int row = 0; row < runGrid->gridRowCount(); ++row)
          rows.push_back(runGrid->cell(0, row) + " | " + runGrid->cell(1, row));
      });
  EXPECT_EQ(caption, QStringLiteral("Synchronisation \"Briefe\""));
  // 30 pixels right of and below the window at (100, 80).
  EXPECT_EQ(place, QPoint(130, 110));
  EXPECT_EQ(rows, (std::vector<std::string>{"1. Verzeichnis | 2. Verzeichnis",
                                            "/home/anna/Briefe | /media/stick/Briefe", "/a | /b"}));
  // The one box from the start without a choice; the real start added none.
  EXPECT_EQ(boxes.boxes.size(), 1u);
}

// "Ne&u" opens the dialog empty and shows what it added; "&Bearbeiten" opens it for the
// shown synchronisation with "Löschen", and after a deletion nothing is shown.
TEST_F(Form1Test, NewAndEditOnTheSynchronisationPanel) {
  dir.makeDir("eins");
  dir.makeDir("zwei");
  Start("0");
  control<QPushButton>("BitBtn11")->click();
  auto* names = control<QComboBox>("CB3");
  const auto* grid = control<StringGrid>("SG1");

  control<QPushButton>("SyncEditButton")->click();
  EXPECT_EQ(boxes.boxes,
            (std::vector<RecordedBox>{
                {RecordedBox::Information,
                 ApplyLineBreakRule("Es ist keine Synchronisation ausgewählt."), true}}));

  QString caption;
  // Starts with the value that must not come out, so a dialog that never opened cannot pass as a
  // hidden button.
  bool deleteShown = true;
  WhileModal(
      synNeu, [&] { control<QPushButton>("BitBtn7")->click(); },
      [&] {
        caption = synNeu->windowTitle();
        deleteShown = FindControl<QPushButton>(*synNeu, "DelBtn")->isVisible();
        FindControl<QLineEdit>(*synNeu, "SName")->setText(QStringLiteral("Stick"));
        FindControl<QLineEdit>(*synNeu, "Edit1")->setText(QString::fromStdString(dir / "eins"));
        FindControl<QLineEdit>(*synNeu, "Edit2")->setText(QString::fromStdString(dir / "zwei"));
        // Takes the two directories typed above into the list of pairs; OK then stores the whole
        // synchronisation.
        FindControl<QPushButton>(*synNeu, "BitBtn4")->click();
        FindControl<QPushButton>(*synNeu, "OKBtn")->click();
      });
  EXPECT_EQ(caption, QStringLiteral("Neue Synchronisation"));
  EXPECT_FALSE(deleteShown);
  EXPECT_EQ(names->count(), 1);
  // What was just added is chosen at once, and its pair is on the grid.
  EXPECT_EQ(names->currentText(), QStringLiteral("Stick"));
  EXPECT_EQ(PanelPairs(grid),
            (std::vector<std::pair<std::string, std::string>>{{dir / "eins", dir / "zwei"}}));

  // Yes to the question that the delete button asks.
  boxes.answers = {true};
  WhileModal(
      synNeu, [&] { control<QPushButton>("SyncEditButton")->click(); },
      [&] {
        caption = synNeu->windowTitle();
        deleteShown = FindControl<QPushButton>(*synNeu, "DelBtn")->isVisible();
        // The dialog opens with the shown synchronisation, not with what was left in its fields.
        EXPECT_EQ(FindControl<QLineEdit>(*synNeu, "SName")->text(), QStringLiteral("Stick"));
        FindControl<QPushButton>(*synNeu, "DelBtn")->click();
      });
  EXPECT_EQ(caption, QStringLiteral("Synchronisation bearbeiten"));
  EXPECT_TRUE(deleteShown);
  EXPECT_EQ(names->count(), 0);
  EXPECT_EQ(names->currentIndex(), -1);
  EXPECT_TRUE(PanelPairs(grid).empty());
  // Gone from the store too, not just from the list.
  EXPECT_EQ(store::Synchronisations->Count(), 0u);
}

// A synchronisations file that cannot be read is reported at start; the panel then
// changes nothing, so the file is never written over.
TEST_F(Form1Test, AnUnreadableSynchronisationsFileIsReportedAndNeverWritten) {
  // One line that is no synchronisation, in place before the start reads the file.
  dir.writeFile("AKDaten/synchronisationen.dat", "kaputt\r\n");
  Start("0");
  // The message names the damaged line and promises that the file stays as it is; the last line of
  // this test holds it to that.
  const std::string failure =
      "Die Datei\r" + (dir / "AKDaten/synchronisationen.dat") +
      "\rist beschädigt (Zeile 1). Die Synchronisationen stehen nicht zur Verfügung; die Datei "
      "bleibt unverändert.";
  const RecordedBox reported{RecordedBox::Information, ApplyLineBreakRule(failure), true};
  EXPECT_EQ(boxes.boxes, std::vector<RecordedBox>{reported});
  control<QPushButton>("BitBtn11")->click();
  // The dialog does not open, since its OK would save the store over the damaged file; the same
  // report comes again instead.
  EXPECT_FALSE(Opens(synNeu, [&] { control<QPushButton>("BitBtn7")->click(); }));
  EXPECT_EQ(boxes.boxes, (std::vector<RecordedBox>{reported, reported}));
  EXPECT_EQ(dir.readFile("AKDaten/synchronisationen.dat"), "kaputt\r\n");
}

TEST_F(Form1Test, ProductLabelOpensTheAboutBox) {
  Start("0");
  QLabel* product = control<QLabel>("Label8");
  EXPECT_EQ(product->cursor().shape(), Qt::PointingHandCursor);
  WhileModal(
      about,
      [&] {
        SendMouse(product, QEvent::MouseButtonPress, QPoint(2, 2));
        // Press and release land on the same point of the label, as a click does.
        SendMouse(product, QEvent::MouseButtonRelease, QPoint(2, 2));
      },
      [] {});
}

TEST_F(Form1Test, CheckAndSynchronisationPanelsHaveTheirColoursAndNoCutOffText) {
  Store({{"Daten", "/ziel", 0, 0, {"/quelle"}}});
  Start("Daten");
  const QColor navy(0, 0, 128);
  // The two panels have different yellows, so a mix-up of their palettes would be noticed.
  EXPECT_EQ(control<QWidget>("Panel4")->palette().color(QPalette::Window), QColor(241, 238, 107));
  EXPECT_EQ(control<QWidget>("Panel6")->palette().color(QPalette::Window), QColor(253, 226, 121));
  for (const char* bar : {"Panel5", "Panel7"})
    EXPECT_EQ(control<QWidget>(bar)->palette().color(QPalette::Window), navy) << bar;
  for (const char* navyText : {"Label13", "Label17", "CB2", "CB3", "Label8"}) {
    const QWidget* widget = control<QWidget>(navyText);
    EXPECT_EQ(TextColour(widget), navy) << navyText;
  }
  for (const char* memo : {"Memo2", "Memo3", "Memo4", "Memo5", "Memo7"})
    EXPECT_EQ(control<QPlainTextEdit>(memo)->palette().color(QPalette::Base), QColor(230, 230, 230))
        << memo;

  for (const char* navigation : {"BitBtn10", "BitBtn11"}) {
    // The panel is brought up before its texts are measured, since the other panels are hidden.
    control<QPushButton>(navigation)->click();
    EXPECT_EQ(ClippedTexts(*form), std::vector<std::string>{}) << navigation;
  }
}

// Runs `action` whenever the widget is about to be shown.
class OnShow : public QObject {
 public:
  OnShow(QWidget* widget, std::function<void()> action) : action_(std::move(action)) {
    // The widget does not take ownership. Qt drops the filter when this object is destroyed, so a
    // local OnShow ends with its test.
    widget->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    // Qt sends this event immediately before the widget appears, so the action sees the state that
    // was prepared for showing.
    if (event->type() == QEvent::Show) action_();
    // The event goes on to the widget, whose own handling must still take place.
    return false;
  }

 private:
  std::function<void()> action_;
};

TEST_F(Form1Test, CheckDialogGetsTheDefinitionAndTheMainWindowWaits) {
  dir.writeFile("Quellen/Briefe/brief.txt", "Hallo");
  dir.makeDir("Quellen/Fotos");
  Store({{"Briefe", "/ziel", 0, 0, {"/b"}},
         {"Daten", dir / "Ziel", 0, 0, {dir / "Quellen/Briefe", dir / "Quellen/Fotos"}}});
  Start("Briefe");
  // Both lists are written after the start, so the check has to read them when it is asked for.
  ASSERT_EQ(WriteTextFile(DataDir() + Backups->GetExtListName(1), {"*.bak", "*.äpfel"}), 0);
  ASSERT_EQ(WriteTextFile(DataDir() + Backups->GetExclListName(1), {"/home/jörg/x.doc"}), 0);
  form->move(100, 80);
  control<QPushButton>("BitBtn10")->click();
  PickOnCheckPanel(1);

  QString caption, label2;
  QPoint position;
  // Starts as true, the value that must not come out, so the spy has to have run for the test to
  // pass.
  bool mainWindowSeen = true;
  std::string extensions, files;
  std::vector<std::array<std::string, 3>> rows;
  // Looks at the moment of showing, because the check starts with the activation and would replace
  // the "?" cells before a queued timer could read them.
  OnShow spy(check, [&] {
    caption = check->windowTitle();
    label2 = check->findChild<QLabel*>(QStringLiteral("Label2"))->text();
    position = check->pos();
    mainWindowSeen = form->isVisible();
    extensions = check->ExcludedExtensions;
    files = check->ExcludedFiles;
    const auto* grid = check->findChild<StringGrid*>(QStringLiteral("SG1"));
    for (int row = 1; row < grid->gridRowCount(); ++row)
      rows.push_back({grid->cell(0, row), grid->cell(1, row), grid->cell(2, row)});
  });
  // Nothing to do inside; WhileModal closes the dialog once it has been seen.
  WhileModal(
      check, [&] { control<QPushButton>("BitBtn2")->click(); }, [] {});

  EXPECT_EQ(caption, QStringLiteral("Sicherungsüberprüfung für \"Daten\""));
  EXPECT_EQ(label2, QStringLiteral("Daten"));
  // The window's place plus 30 in both directions, taken before the window was hidden.
  EXPECT_EQ(position, QPoint(130, 110));
  EXPECT_FALSE(mainWindowSeen);
  // Upper case with umlauts, one entry to a line, just as the run dialog gets them.
  EXPECT_EQ(extensions, "*.BAK\r\n*.ÄPFEL\r\n");
  EXPECT_EQ(files, "/HOME/JÖRG/X.DOC\r\n");
  // Each source is paired with the target plus its own last part, and the third cell waits for the
  // figure.
  EXPECT_EQ(rows, (std::vector<std::array<std::string, 3>>{
                      {dir / "Quellen/Briefe", dir / "Ziel/Briefe", "?"},
                      {dir / "Quellen/Fotos", dir / "Ziel/Fotos", "?"}}));
  // Back from the check: the window is there again; without "Details" no count file.
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(std::filesystem::exists(DataDir() + Backups->GetCountName(1)));
}

TEST_F(Form1Test, CompletingCopiesWhatIsMissingAndWritesTheCountFile) {
  dir.writeFile("Quellen/Briefe/brief.txt", "Hallo");
  // Two levels deep in folders that the target does not have, so they must be created on the way.
  dir.writeFile("Quellen/Briefe/2003/Mai/bewerbung.doc", "Bewerbung");
  dir.writeFile("Ziel/Briefe/brief.txt", "Hallo");
  Store({{"Daten", dir / "Ziel", 0, 0, {dir / "Quellen/Briefe"}}});
  Start("Daten");
  control<QPushButton>("BitBtn10")->click();
  PickOnCheckPanel(0);

  // The completion dialog copies by itself; the user then closes it.
  bool completionSeen = false;
  // Plays the user: it looks every 10 ms and closes the dialog when the file has arrived. It has
  // to run before the click, which blocks until the dialogs are gone.
  QTimer user;
  user.setInterval(10);
  QObject::connect(&user, &QTimer::timeout, [&] {
    // Asks for the file as well as the dialog, because closing at first sight could come before
    // the copy.
    if (!rest->isVisible() || !dir.exists("Ziel/Briefe/2003/Mai/bewerbung.doc")) return;
    completionSeen = true;
    rest->reject();
  });
  user.start();
  control<QPushButton>("BitBtn5")->click();
  user.stop();

  EXPECT_TRUE(completionSeen);
  EXPECT_EQ(dir.readFile("Ziel/Briefe/2003/Mai/bewerbung.doc"), "Bewerbung");
  EXPECT_FALSE(check->isVisible());
  EXPECT_TRUE(form->isVisible());
  std::vector<std::string> count;
  // ReadTextFile gives the text decoded, so the umlaut can be compared as it is written here.
  ASSERT_TRUE(ReadTextFile(DataDir() + Backups->GetCountName(0), count));
  ASSERT_FALSE(count.empty());
  EXPECT_EQ(count.front(), "Dateizählung \"Daten\" am 17.05.2024 um 14:30 Uhr.");
  // Just the one file: brief.txt was in the target already.
  EXPECT_EQ(count.back(), "Summe: 1");
}

TEST_F(Form1Test, ADefinitionThatCannotBeShownWholeIsNotChecked) {
  Store({{"Briefe", "/ziel/b", 0, 0, {"/home/briefe"}}, {"Daten", "/ziel/d", 0, 0, {"/quelle"}}});
  std::filesystem::remove(DataDir() + "Daten.lst");
  Start("Briefe");
  control<QPushButton>("BitBtn10")->click();
  PickOnCheckPanel(1);
  ASSERT_EQ(boxes.boxes.size(), 1u);  // the unreadable list
  // The failed pick is taken back, so the list does not name a definition that was not loaded.
  EXPECT_EQ(control<QComboBox>("CB2")->currentIndex(), -1);
  boxes.boxes.clear();
  // Refused for want of a choice; without that, the check would work on rows that do not belong to
  // "Daten".
  EXPECT_FALSE(Opens(check, [&] { control<QPushButton>("BitBtn5")->click(); }));
  EXPECT_EQ(boxes.boxes, std::vector<RecordedBox>{kNoCheckChoice});
}

// A definition one of whose list files is there but cannot be read is not shown whole:
// the box names the file, and the definition is neither run nor checked nor completed
// (without its exclusion lists a run would copy what the user excluded).
TEST_F(Form1Test, AListFileThatCannotBeReadKeepsTheDefinitionFromRunCheckAndCompletion) {
  // One pass for each of the three list files: the directories and the two exclusion lists.
  for (const char* extension : {".lst", ".ext", ".dat"}) {
    SCOPED_TRACE(extension);
    Store({{"Briefe", "/ziel/b", 0, 0, {"/home/briefe"}},
           {"Daten", dir / "Ziel", EncodeDate(2005, 3, 1), 0, {dir / "Quellen"}}});
    const std::string blocked = DataDir() + "Daten" + extension;
    // Does nothing where Store() wrote no such file, as with the exclusion lists.
    std::filesystem::remove(blocked);
    // A folder of that name exists but cannot be read as a file, which is different from a list
    // that is simply not there.
    std::filesystem::create_directory(blocked);
    const std::vector<RecordedBox> unreadable{
        {RecordedBox::Information,
         ApplyLineBreakRule("Die Datei\r" + blocked + "\rkann nicht gelesen werden."), true}};

    boxes.boxes.clear();
    Start("Daten");
    EXPECT_EQ(boxes.boxes, unreadable);
    EXPECT_EQ(control<QComboBox>("CB1")->currentText(), QStringLiteral("Daten"));
    EXPECT_FALSE(control<QPushButton>("BitBtn1")->isEnabled());
    // Nothing of the definition is shown, even when its directory list could be read and an
    // exclusion list is the one at fault.
    EXPECT_TRUE(LB1().empty());

    control<QPushButton>("BitBtn10")->click();
    boxes.boxes.clear();
    // A second way to the same definition, which has to report the file again and drop the pick.
    PickOnCheckPanel(1);
    EXPECT_EQ(boxes.boxes, unreadable);
    EXPECT_EQ(control<QComboBox>("CB2")->currentIndex(), -1);
    // A completion dialog that came all the same is closed after its run.
    QTimer closeCompletion;
    // A safeguard for the failing case: without it a completion that opened after all would block
    // the test for good.
    closeCompletion.setInterval(10);
    QObject::connect(&closeCompletion, &QTimer::timeout, [&] {
      if (rest->isVisible() && !rest->completion().Busy) rest->reject();
    });
    closeCompletion.start();
    // Both the check and the completion, as either would work without the exclusions.
    for (const char* button : {"BitBtn2", "BitBtn5"})
      EXPECT_FALSE(Opens(check, [&] { control<QPushButton>(button)->click(); })) << button;
    // Looks at the disk too: no target folder and no count file, so nothing ran unseen.
    EXPECT_FALSE(dir.exists("Ziel"));
    EXPECT_FALSE(std::filesystem::exists(DataDir() + "Daten.cou"));
    form.reset();
    std::filesystem::remove_all(dir / "AKDaten");
  }
}

// A list that cannot be read any more when "&Start" is pressed stops the run before
// its dialog opens; the box names the file.
TEST_F(Form1Test, AnExclusionListUnreadableAtTheStartKeepsTheRunDialogClosed) {
  Store({{"Daten", dir / "Ziel", 0, 0, {dir / "Quellen"}}});
  Start("Daten");
  // All lists were fine when the definition was shown; the trouble starts after this line.
  ASSERT_TRUE(control<QPushButton>("BitBtn1")->isEnabled());
  const std::string blocked = DataDir() + Backups->GetExtListName(0);
  // There was no such list before, so the folder can take its name directly.
  std::filesystem::create_directory(blocked);

  // Pressing the start button reads the lists again and has to notice the change.
  EXPECT_FALSE(Opens(kopie, [&] { control<QPushButton>("BitBtn1")->click(); }));

  EXPECT_EQ(
      boxes.boxes,
      (std::vector<RecordedBox>{
          {RecordedBox::Information,
           ApplyLineBreakRule("Die Datei\r" + blocked + "\rkann nicht gelesen werden."), true}}));
}

// The definition shown at start cannot be read; the user picks another on the check
// panel and checks it. Back from the check the window keeps that one, and completing
// then completes it: its rows, its count file, not the other's.
TEST_F(Form1Test, BackFromTheCheckTheDefinitionPickedOnTheCheckPanelStays) {
  dir.writeFile("Quellen/Briefe/brief.txt", "Hallo");
  dir.makeDir("Ziel");
  // "Fehler" has another target and another source, so its data would stand out in the results.
  Store({{"Fehler", "/ziel/f", 0, 0, {"/home/f"}},
         {"Daten", dir / "Ziel", 0, 0, {dir / "Quellen/Briefe"}}});
  const std::string blocked = DataDir() + "Fehler.lst";
  std::filesystem::remove(blocked);
  std::filesystem::create_directory(blocked);
  Start("Fehler");
  // The report from the start. The count must still be 1 after the check, as going back to
  // "Fehler" would report again.
  ASSERT_EQ(boxes.boxes.size(), 1u);
  control<QPushButton>("BitBtn10")->click();
  PickOnCheckPanel(1);
  // Opened and closed again; what matters is the state of the window afterwards.
  WhileModal(
      check, [&] { control<QPushButton>("BitBtn2")->click(); }, [] {});
  ASSERT_TRUE(form->isVisible());

  EXPECT_EQ(boxes.boxes.size(), 1u);  // the window did not go back to "Fehler"
  // Index, both lists and the directories must agree on "Daten", since the completion below takes
  // its work from them.
  EXPECT_EQ(CurrentBackup, 1);
  EXPECT_EQ(control<QComboBox>("CB1")->currentText(), QStringLiteral("Daten"));
  EXPECT_EQ(control<QComboBox>("CB2")->currentText(), QStringLiteral("Daten"));
  EXPECT_EQ(LB1(), std::vector<std::string>{dir / "Quellen/Briefe"});

  QTimer user;
  user.setInterval(10);
  // The empty list of rows shows that the run did its work, which the end of Busy alone would not
  // tell.
  QObject::connect(&user, &QTimer::timeout, [&] {
    // Closed once the automatic run has left no row.
    if (rest->isVisible() && !rest->completion().Busy && rest->completion().Rows.empty())
      rest->reject();
  });
  user.start();
  control<QPushButton>("BitBtn5")->click();
  user.stop();

  EXPECT_EQ(dir.readFile("Ziel/Briefe/brief.txt"), "Hallo");
  std::vector<std::string> count;
  ASSERT_TRUE(ReadTextFile(DataDir() + "Daten.cou", count));
  // One file, brief.txt, in the count file of "Daten"; a file for "Fehler" must not exist.
  EXPECT_EQ(count.back(), "Summe: 1");
  EXPECT_FALSE(std::filesystem::exists(DataDir() + "Fehler.cou"));
}

// "Dateien &wiederherstellen" (Alt+W, free on the check panel) opens the restore dialog
// for the definition picked there, over the window, which stays; without a pick it
// says so, as the check does.
TEST_F(Form1Test, TheThirdActionOfTheCheckPanelOpensTheRestoreDialog) {
  dir.writeFile("Quellen/brief.txt", "Hallo");
  dir.writeFile("Ziel/Quellen/brief.txt", "Hallo");
  // Exists in the backup only, so it is the one file to offer; brief.txt is on both sides.
  dir.writeFile("Ziel/Quellen/weg.txt", "weg");
  Store({{"Daten", dir / "Ziel", 0, 0, {dir / "Quellen"}}});
  Start("Daten");
  Activate();
  ASSERT_TRUE(PressAlt(Qt::Key_P));
  QPushButton* restoreButton = control<QPushButton>("BitBtn13");
  EXPECT_EQ(restoreButton->text(), QStringLiteral("Dateien &wiederherstellen"));
  EXPECT_TRUE(restoreButton->isVisible());
  EXPECT_EQ(control<QPlainTextEdit>("Memo8")->toPlainText(),
            QStringLiteral("Gelöschte Dateien aus der Sicherung zurückholen. Es  wird keine "
                           "vorhandene Datei ersetzt."));
  // The shortcut is taken, so the button does react, but without a pick it brings the box and no
  // dialog.
  EXPECT_FALSE(Opens(restore, [&] { EXPECT_TRUE(PressAlt(Qt::Key_W)); }));
  EXPECT_EQ(boxes.boxes, std::vector<RecordedBox>{kNoCheckChoice});

  PickOnCheckPanel(0);
  QString caption;
  bool windowShown = false;
  std::string found;
  // The search goes on after the dialog has opened, so its result is polled for. The timer must
  // run before the key is pressed, because that call blocks until the dialog closes.
  auto* waitForSearch = new QTimer(restore);
  waitForSearch->setInterval(5);
  QObject::connect(waitForSearch, &QTimer::timeout, restore, [&] {
    const auto* memo = FindControl<QPlainTextEdit>(*restore, "Memo1");
    // The memo begins with this word once the result is there; before that, the rows could be
    // incomplete.
    if (!restore->isVisible() || !memo->toPlainText().startsWith(QStringLiteral("Wieder"))) return;
    // Stopped first, so the function cannot run again while the dialog is closing.
    waitForSearch->stop();
    caption = restore->windowTitle();
    windowShown = form->isVisible();
    for (const engine::CompletionRow& row : restore->restoration().Rows)
      for (const engine::RowFile& file : row.files) found += row.target + file.name;
    restore->reject();
  });
  waitForSearch->start();
  // The box and the pick came in between, so the window is made active again and the focus put on
  // the button for the next key.
  Activate();
  restoreButton->setFocus();
  EXPECT_TRUE(PressAlt(Qt::Key_W));
  EXPECT_EQ(caption, QStringLiteral("Wiederherstellung aus \"Daten\""));
  // The main window stays up behind this dialog, whereas the check hides it.
  EXPECT_TRUE(windowShown);
  // The target of a row is the source folder here, as a restoration copies the other way: weg.txt
  // belongs to Quellen/.
  EXPECT_EQ(found, dir / "Quellen/weg.txt");
  EXPECT_EQ(restore->pos(), form->pos() + QPoint(30, 30));
  EXPECT_FALSE(dir.exists("Quellen/weg.txt")) << "nothing restored unasked";
}

}  // namespace
