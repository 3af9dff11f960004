// The main window and the runs without a window: the failures of such runs shown once
// at the next start, and the daily backup of the shown definition switched on the
// backup panel through the user's systemd manager (a double here).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>

#include "arkivo/desktop/schedule.h"
#include "arkivo/store/backups.h"
#include "arkivo/store/failedruns.h"
#include "arkivo/store/optio.h"
#include "arkivo/store/synchronisations.h"
#include "arkivo/windows/form1.h"
#include "arkivo/windows/neuform.h"
#include "arkivo/windows/scheduledialog.h"
#include "shared/errorbox.h"
#include "shared/platform/textfile.h"
#include "tests/support/clipping.h"
#include "tests/support/controls.h"
#include "tests/support/desktopdoubles.h"
#include "tests/support/doubles.h"
#include "tests/support/tempdir.h"

using namespace platform;

namespace {

// Brings up the real main window over stored definitions. A test that needs systemd creates a
// FakeUserManager before Start(); the window finds it without being handed it.
class Form1ScheduleTest : public ::testing::Test {
 protected:
  Form1ScheduleTest() {
    SetDataDirForTesting(dir / "AKDaten/");
    // The user's systemd configuration lies in the test's folder.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Kept as an optional, so that a variable that was not set is unset again rather than left
    // empty.
    if (config) savedConfig_ = config;
    // The unit files then belong under config/systemd/user/, the folder that `units` names.
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    // A global index that an earlier test may have left pointing at another definition.
    CurrentBackup = 0;
  }
  ~Form1ScheduleTest() override {
    // The window goes before the stores it reads.
    form.reset();
    Backups.reset();
    Optionen.reset();
    store::Synchronisations.reset();
    if (savedConfig_)
      setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    SetDataDirForTesting("");
  }

  // Writes the definitions through a store of its own, so the window has to load them from disk. A
  // failed ASSERT just leaves this function, which is why callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  void Store(const std::vector<std::string>& names) {
    tBackups stored;
    for (const std::string& name : names) {
      const int32_t index = stored.AddBackup(name, dir / "Ziel", 0.0, 0.0);
      ASSERT_EQ(WriteTextFile(DataDir() + stored.GetDirListName(index), {dir / "Quelle"}), 0);
    }
    ASSERT_EQ(stored.SaveBackups(), 0);
  }

  void Start(const std::string& shown) {
    const TForm1::Dialogs dialogs = TForm1::CreateDialogs();
    neu = dialogs.neu;
    schedule = dialogs.schedule;
    form = std::make_unique<TForm1>(dialogs);
    ASSERT_TRUE(form->FormCreate());
    // Between FormCreate() and show(): the settings exist by now, and show() displays the
    // definition they name.
    Optionen->SetLastBackup(shown);
    Optionen->SetMainFormPos(0, 0);
    form->show();
    // One event pass, so that what show() leaves to the event loop has happened when the test
    // looks.
    QCoreApplication::processEvents();
  }

  template <typename T>
  T* control(const char* name) const {
    return FindControl<T>(*form, name);
  }
  QString panelText() const { return control<QLabel>("ScheduleLabel")->text(); }

  // Runs `whileShown` inside the dialog's modal loop; fails when it did not come up.
  void WhileModal(QDialog* dialog, const std::function<void()>& open,
                  const std::function<void()>& whileShown) {
    bool shown = false;
    // Queued before open(), which blocks in the dialog's loop; that loop then makes this call. The
    // closing reject() ends the loop when `whileShown` left the dialog open.
    QTimer::singleShot(0, dialog, [&] {
      shown = dialog->isVisible();
      whileShown();
      if (dialog->isVisible()) dialog->reject();
    });
    open();
    EXPECT_TRUE(shown);
  }
  void InScheduleDialog(const std::function<void()>& whileShown) {
    WhileModal(
        schedule, [&] { control<QPushButton>("ScheduleButton")->click(); }, whileShown);
  }
  template <typename T>
  T* inDialog(const char* name) const {
    return FindControl<T>(*schedule, name);
  }

  TempDir dir;
  // Built from `dir` and therefore declared after it, since members are initialised in this order.
  const std::string units = dir / "config/systemd/user/";
  RecordingBoxPresenter boxes;
  RecordingLauncher launcher;
  std::unique_ptr<TForm1> form;
  TFNeu* neu = nullptr;
  windows::ScheduleDialog* schedule = nullptr;

 private:
  std::optional<std::string> savedConfig_;
};

// With a log the run failed with code 1 and a short reason; without one it failed with code 5
// because its target does not exist.
store::FailedRun Failure(const std::string& name, const std::string& log) {
  store::FailedRun run;
  run.command = "sichern";
  run.name = name;
  run.title = "Sicherung \"" + name + "\"";
  run.date = "15.12.2026";
  run.time = "00:00";
  run.code = log.empty() ? 5 : 1;
  run.reason = log.empty() ? "Das Zielverzeichnis /media/platte existiert nicht." : "Fehler.";
  run.log = log;
  return run;
}

TEST_F(Form1ScheduleTest, FailuresWithoutAWindowAreShownOnceAtTheNextStart) {
  ASSERT_NO_FATAL_FAILURE(Store({"Briefe", "Fotos"}));
  dir.writeFile("AKDaten/Briefe.log", "Protokoll");
  const store::FailedRun withLog = Failure("Briefe", DataDir() + "Briefe.log");
  const store::FailedRun withoutLog = Failure("Fotos", std::string());
  ASSERT_EQ(store::RecordFailedRun(withLog), 0);
  ASSERT_EQ(store::RecordFailedRun(withoutLog), 0);
  // Yes to the one question expected, whether to see the log of "Briefe".
  boxes.answers = {true};

  Start("Briefe");

  // The failure with a log comes as a question, the one without as plain information, in the order
  // they were recorded.
  EXPECT_EQ(boxes.boxes,
            (std::vector<RecordedBox>{
                {RecordedBox::Question,
                 "Sicherung \"Briefe\" ohne Fenster am 15.12.2026 um 00:00 Uhr fehlgeschlagen:\r"
                 "Fehler.\r\rWollen Sie das Protokoll ansehen?",
                 false},
                {RecordedBox::Information,
                 ApplyLineBreakRule("Sicherung \"Fotos\" ohne Fenster am 15.12.2026 um 00:00 Uhr "
                                    "fehlgeschlagen:\rDas Zielverzeichnis /media/platte "
                                    "existiert nicht."),
                 true}}));
  const RecordedStart editor{"notepad.exe", DataDir() + "Briefe.log", "", 5};
  // A single start: "Fotos" has no log that could be opened.
  EXPECT_EQ(launcher.starts, std::vector<RecordedStart>{editor});

  // Shown once.
  form.reset();
  // Nothing is stored anew, so the second window finds what the first one left, and that no longer
  // includes the file of failures.
  boxes.boxes.clear();
  Start("Briefe");
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_FALSE(dir.exists("AKDaten/fehlgeschlagen.dat"));
}

TEST_F(Form1ScheduleTest, PanelShowsTheDailyBackupAndItsNextStart) {
  ASSERT_NO_FATAL_FAILURE(Store({"Briefe und Fotos 203", "Fotos"}));
  FakeUserManager manager(units);
  // In microseconds since the epoch, hence the factor 1000 on Qt's milliseconds.
  manager.nextStart = QDateTime(QDate(2026, 12, 16), QTime(6, 30)).toMSecsSinceEpoch() * 1000;
  // The time of day is given in minutes after midnight: 6 * 60 + 30 = 390 is 06:30.
  ASSERT_EQ(desktop::ScheduleDaily(&manager, "Briefe und Fotos 203", 6 * 60 + 30, units),
            std::nullopt);

  Start("Briefe und Fotos 203");

  EXPECT_EQ(panelText(),
            QStringLiteral("Täglich automatisch um 06:30 Uhr\nnächste: 16.12.2026 um 06:30 Uhr"));
  EXPECT_TRUE(control<QPushButton>("ScheduleButton")->isEnabled());
  EXPECT_EQ(ClippedTexts(*form), std::vector<std::string>{});

  auto* names = control<QComboBox>("CB1");
  names->setCurrentIndex(1);
  // setCurrentIndex() does not send this signal, which Qt keeps for a choice made by the user.
  emit names->activated(1);
  EXPECT_EQ(panelText(), QStringLiteral("Keine tägliche Sicherung"));
}

TEST_F(Form1ScheduleTest, TheDialogSwitchesTheDailyBackupOnAndOff) {
  ASSERT_NO_FATAL_FAILURE(Store({"Briefe"}));
  FakeUserManager manager(units);
  Start("Briefe");
  ASSERT_EQ(panelText(), QStringLiteral("Keine tägliche Sicherung"));

  InScheduleDialog([&] {
    EXPECT_EQ(schedule->windowTitle(), QStringLiteral("Zeitplan für \"Briefe\""));
    EXPECT_FALSE(inDialog<QCheckBox>("DailyBox")->isChecked());
    EXPECT_FALSE(inDialog<QTimeEdit>("TimePick")->isEnabled());
    EXPECT_EQ(inDialog<QLabel>("StatusLabel")->text(), QStringLiteral("Ausgeschaltet."));
    EXPECT_EQ(ClippedTexts(*schedule), std::vector<std::string>{});
    inDialog<QCheckBox>("DailyBox")->click();
    // Ticking the box is what makes the time editable.
    EXPECT_TRUE(inDialog<QTimeEdit>("TimePick")->isEnabled());
    inDialog<QTimeEdit>("TimePick")->setTime(QTime(21, 15));
    inDialog<QPushButton>("OKBtn")->click();
  });

  // The definition's name is the instance part of the timer unit, between "@" and ".timer".
  EXPECT_EQ(manager.enabled, std::set<std::string>{"arkivo-sichern@Briefe.timer"});
  // The time lies in a drop-in file in a folder named after the timer, and 21:15 appears there as
  // a daily calendar entry.
  EXPECT_NE(dir.readFile("config/systemd/user/arkivo-sichern@Briefe.timer.d/"
                         "arkivo-zeitplan.conf")
                .find("OnCalendar=*-*-* 21:15:00"),
            std::string::npos);
  // One line here, because the double was given no next start to report.
  EXPECT_EQ(panelText(), QStringLiteral("Täglich automatisch um 21:15 Uhr"));

  InScheduleDialog([&] {
    EXPECT_TRUE(inDialog<QCheckBox>("DailyBox")->isChecked());
    EXPECT_EQ(inDialog<QTimeEdit>("TimePick")->time(), QTime(21, 15));
    EXPECT_EQ(inDialog<QLabel>("StatusLabel")->text(), QStringLiteral("Eingeschaltet."));
    inDialog<QCheckBox>("DailyBox")->click();
    inDialog<QPushButton>("OKBtn")->click();
  });
  EXPECT_TRUE(manager.enabled.empty());
  EXPECT_EQ(panelText(), QStringLiteral("Keine tägliche Sicherung"));
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(Form1ScheduleTest, WithoutAUserManagerTheDialogSaysSoPlainly) {
  ASSERT_NO_FATAL_FAILURE(Store({"Briefe"}));
  FakeUserManager manager(units);
  // With this text set, the double plays a session without a systemd service; the dialog repeats
  // the text after its own sentence.
  manager.absent = "Auf dem Sitzungsbus meldet sich kein systemd-Benutzerdienst.";
  Start("Briefe");

  EXPECT_EQ(panelText(), QStringLiteral("Keine tägliche Sicherung möglich"));
  InScheduleDialog([&] {
    EXPECT_FALSE(inDialog<QCheckBox>("DailyBox")->isEnabled());
    EXPECT_FALSE(inDialog<QTimeEdit>("TimePick")->isEnabled());
    EXPECT_EQ(inDialog<QLabel>("StatusLabel")->text(),
              QStringLiteral("Eine tägliche Sicherung ist hier nicht möglich. Auf dem "
                             "Sitzungsbus meldet sich kein systemd-Benutzerdienst."));
    inDialog<QPushButton>("OKBtn")->click();
  });
  // Confirming the dialog with its controls disabled must not ask the manager for anything.
  EXPECT_TRUE(manager.calls.empty());

  // A manager that refuses the change: said, the dialog stays open.
  manager.absent.reset();
  // The manager answers again, but turns the change down with this text.
  manager.refusal = "Access denied";
  InScheduleDialog([&] {
    inDialog<QCheckBox>("DailyBox")->click();
    inDialog<QPushButton>("OKBtn")->click();
    // Checked inside the modal loop, after OK, because WhileModal closes the dialog afterwards.
    EXPECT_TRUE(schedule->isVisible());
  });
  EXPECT_EQ(boxes.boxes,
            (std::vector<RecordedBox>{{RecordedBox::Information,
                                       ApplyLineBreakRule("Die tägliche Sicherung kann nicht "
                                                          "eingestellt werden: Access denied"),
                                       true}}));
}

TEST_F(Form1ScheduleTest, RenamingMovesTheDailyBackupAndDeletingEndsIt) {
  ASSERT_NO_FATAL_FAILURE(Store({"Briefe"}));
  FakeUserManager manager(units);
  // 7 * 60 = 420 minutes, that is 07:00; the same time must still show after the renaming.
  ASSERT_EQ(desktop::ScheduleDaily(&manager, "Briefe", 7 * 60, units), std::nullopt);
  Start("Briefe");

  WhileModal(
      neu, [&] { control<QPushButton>("Button2")->click(); },
      [&] {
        neu->SetName("Post");
        neu->OKBtnClick();
      });
  // The set holds the new name alone, so the timer of "Briefe" was switched off and not left
  // beside it.
  EXPECT_EQ(manager.enabled, std::set<std::string>{"arkivo-sichern@Post.timer"});
  EXPECT_EQ(panelText(), QStringLiteral("Täglich automatisch um 07:00 Uhr"));

  // Confirms the question that the deletion asks.
  boxes.answers = {true};
  WhileModal(
      neu, [&] { control<QPushButton>("Button2")->click(); }, [&] { neu->DelBtnClick(); });
  EXPECT_TRUE(manager.enabled.empty());
  // The drop-in folder has to go as well, or the deleted definition would leave its time behind.
  EXPECT_FALSE(dir.exists("config/systemd/user/arkivo-sichern@Post.timer.d"));
  EXPECT_EQ(panelText(), QString());
  EXPECT_FALSE(control<QPushButton>("ScheduleButton")->isEnabled());
}

}  // namespace
