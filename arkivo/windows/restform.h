// The completion dialog: the directories a check found lacking files, as a list with
// check boxes; beside it the selected directory's files. Copies the missing files of
// the ticked directories, on "Ergänzen" or, in completion mode, by itself.
//
// The check dialog sets AutoComplete and calls ShowReport, which returns when the
// dialog is closed.
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "arkivo/engine/backupcompletion.h"
#include "arkivo/windows/completionlist.h"

class FilesOnly;
class QFileSystemModel;

namespace Ui {
class TFRest;
}

class TFRest final : public windows::CompletionListDialog {
  Q_OBJECT

 public:
  explicit TFRest(QWidget* parent = nullptr);
  ~TFRest() override;

  // True in completion mode: every row is ticked and copied once the dialog is active.
  bool AutoComplete = false;

  // Fills the dialog from the report (the filter texts are the check's) and shows it
  // modally, centred on its parent, the main window; returns when it has been closed.
  void ShowReport(const engine::CheckReport& report, const std::string& excludedExtensions,
                  const std::string& excludedFiles);

  // The completion this dialog shows.
  const engine::BackupCompletion& completion() const { return completion_; }

  // Handlers (the list's ticks, its header and "S&chließen": CompletionListDialog).
  void LV1SelectItem();
  void FLB1DblClick();
  void BitBtn2Click();
  void Button1Click();
  // The automatic run, once per showing, when the dialog has become active.
  void FormActivate();

  // CompletionDisplay (the list: CompletionListDialog)
  void showSelection(int32_t figure, bool anyTicked) override;
  void switchToRunning() override;
  void switchToFinished() override;

 protected:
  void showEvent(QShowEvent* event) override;
  // "S&chließen", the run's result left of it, and the failure text in the room left.
  void PlaceAnchoredControls() override;

 private:
  // FLB1 and the status bar show the directory of shownRow_, the files the backup lacks
  // marked; without a row nothing.
  void ShowDirectory();
  std::string ShownDirectory() const;
  // After a run: the files it copied as the run dialog counts them, and the failure that
  // stopped it; before one (shown false): nothing.
  void ShowRunResult(bool shown);
  // The run, then its result and a close asked for during it.
  template <typename Run>
  void RunShowingResult(Run run);

  std::unique_ptr<Ui::TFRest> ui_;
  QFileSystemModel* files_;
  FilesOnly* filesOnly_;
  engine::BackupCompletion completion_;
  bool autoRunPending_ = false;
  bool ran_ = false;  // the copies of the current run began
  // The row whose directory the file list shows; none (no files shown) until a report
  // has a row.
  std::optional<engine::CompletionRow> shownRow_;
  // In completion mode the file list is filled when the automatic run has ended, so
  // that reading a directory does not compete with the copies.
  bool fileListPending_ = false;
};
