// The main window. Its creation and its close are the program's start and end: it
// refuses a second running copy, creates and loads the definitions and the settings,
// and saves both when it closes. Between the two it is the hub: a navigation strip on
// the left switches between three panels in the same place. On the backup panel the
// user picks a definition, sees its details, creates or edits definitions, starts a
// backup run and opens the log; on the check panel he checks or completes a backup or
// gets files back out of it;
// on the synchronisation panel he picks, creates, edits and runs synchronisations. Only
// the shown panel is visible, so only its accelerators work.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "arkivo/engine/checkstart.h"

class QCloseEvent;
class QKeyEvent;
class QComboBox;
class Tabout;
class TFCheck;
class TFKopie;
class TFNeu;
class TFRest;
class TFSynNeu;
namespace windows {
class RestoreDialog;
class ScheduleDialog;
class SyncRunDialog;
}  // namespace windows

namespace Ui {
class Form1;
}

class TForm1 final : public QWidget {
  Q_OBJECT

 public:
  // Every dialog of the program, created before the window. The window becomes their
  // parent and owner at once, so no handler can run before its dialog exists. The
  // window fills each one before it shows it; it never opens the completion dialog
  // itself (the check dialog does) but owns it too.
  struct Dialogs {
    TFNeu* neu;
    TFCheck* check;
    TFKopie* kopie;
    TFRest* rest;
    TFSynNeu* synNeu;
    Tabout* about;
    windows::SyncRunDialog* syncRun;
    windows::RestoreDialog* restore;
    windows::ScheduleDialog* schedule;
  };
  // The program's dialogs, newly made without a parent.
  static Dialogs CreateDialogs();

  // Builds the window with its fixed size and caption; creates no store.
  explicit TForm1(const Dialogs& dialogs, QWidget* parent = nullptr);
  ~TForm1() override;

  // The start steps, run by the entry routine right after creating the window.
  // False when the program must end at once: another copy runs, or a settings or
  // definitions file exists but cannot be read. The user has been told then, and
  // nothing has been created, loaded or saved.
  bool FormCreate();

  // Shows the definition CurrentBackup in the backup panel and prepares the run
  // dialog's cut-off. False when one of its list files (.lst, .ext, .dat) is there but
  // cannot be read, or the directory list is missing: the user has been told which,
  // the panel shows the definition's name and target without rows or dates, "&Start"
  // is disabled and "&Bearbeiten" reads the lists again first.
  bool ShowBackup();
  // Fills the check dialog from the definition CB2 names and opens it: complete false
  // checks, true checks and copies what is missing. Refused while CB2 shows no name,
  // and for a definition that cannot be shown whole (ShowBackup).
  void StartCheck(bool complete);
  // "Dateien &wiederherstellen": the restore dialog for the definition CB2 names, refused
  // as StartCheck refuses.
  void StartRestore();
  // "S&ynchronisation starten": runs the synchronisation shown in CB3 in the run
  // dialog. Refused while CB3 shows none.
  void StartSync();

  // Handlers.
  void BitBtn9Click();
  void CB1Enter();
  void CB1Change();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void RadioButton1Click();
  void RadioButton2Click();
  void BitBtn1Click();
  void BitBtn3Click();
  void Label23Click();
  void Label16Click();
  void Label8Click();
  void CB2Enter();
  void CB2Change();
  void BitBtn2Click();
  void BitBtn5Click();
  void BitBtn13Click();
  void BitBtn7Click();
  void BitBtn8Click();
  void CB3Change();
  void SyncEditButtonClick();  // "&Bearbeiten" on the synchronisation panel
  // "&Zeitplan …": the daily backup of the shown definition, switched in its dialog.
  void ScheduleButtonClick();

  // Runs FormShow before the window is shown; a window hidden and shown again comes
  // back where it was.
  void setVisible(bool visible) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Enter presses the default button "&Start" unless a focused button takes it.
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // At the first show: the window placed where it was at the last end (its frame's
  // left and top) and the definition shown then. Later shows keep both.
  void FormShow();
  // The end steps: settings line 0 and window position (the frame's left and top), the
  // definitions saved and released, the settings saved and released. Runs once, after
  // a successful FormCreate; a failed save is reported and the program still ends.
  void FormClose();

  // Each failure of a run without a window since the last start, once: its box, with the
  // offer to open its log when it has one.
  void ShowFailedRuns();
  // The check's inputs for the definition CB2 names, which is shown (ShowBackup); nullopt,
  // the user told, when CB2 names none or it cannot be read whole.
  std::optional<engine::CheckStart> CheckPanelStart();
  // The names list's entries := GetNames, with no entry selected.
  void SetNames(QComboBox* names);
  // Shows one of the three panels and hides the other two.
  void ShowPanel(QWidget* panel);
  // The panel's first control gets the focus.
  void FocusShownPanel(QWidget* first);
  void UpdateLogButton();
  // The daily backup of the definition CB1 shows, as the user's systemd manager has it.
  void ShowSchedule();
  // After the definition was renamed or deleted in its dialog: its daily backup moves
  // with it or ends.
  void FollowSchedule(const std::string& before, int32_t edited);
  void ClearDetails();
  // The entries of LB1, in order.
  std::vector<std::string> SourceDirectories() const;
  // CB3's entries := the stored synchronisations' names; the one at `shown` (-1: none)
  // selected and its pairs in SG1.
  void ShowSynchronisation(int shown);
  // False (the user told) while the synchronisations file could not be read at start.
  bool SynchronisationsUsable();

  std::unique_ptr<Ui::Form1> ui_;
  bool storesOpen_ = false;  // from a successful FormCreate to FormClose
  bool shownBefore_ = false;
  bool shownWhole_ = true;         // the shown definition's list files could all be read
  int rememberedIndex_ = -1;       // the entry of CB1 last picked
  int rememberedCheckIndex_ = -1;  // the entry of CB2 last picked
  TFNeu* FNeu;
  TFCheck* FCheck;
  TFKopie* FKopie;
  TFSynNeu* FSynNeu;
  Tabout* about;
  windows::SyncRunDialog* FSyncRun;
  windows::RestoreDialog* FRestore;
  windows::ScheduleDialog* FSchedule;
};
