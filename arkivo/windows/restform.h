// The completion dialog: the directories a check found lacking files, as a list with
// check boxes; beside it the selected directory's files. Copies the missing files of
// the ticked directories, on "Ergänzen" or, in completion mode, by itself.
//
// The check dialog sets AutoComplete and calls ShowReport, which returns when the
// dialog is closed.
#pragma once

#include <QDialog>
#include <QRegion>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "arkivo/engine/backupcompletion.h"
#include "arkivo/engine/completiondisplay.h"
#include "shared/widgets/progresspacer.h"

class FilesOnly;
class QFileSystemModel;

namespace Ui {
class TFRest;
}

class TFRest final : public QDialog, public engine::CompletionDisplay {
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

  // Handlers.
  void LV1Change(int row);
  void LV1ColumnClick(int column);
  void LV1SelectItem();
  void FLB1DblClick();
  void BitBtn2Click();
  void Button1Click();
  void BitBtn1Click();
  // The automatic run, once per showing, when the dialog has become active.
  void FormActivate();

  // CompletionDisplay
  void clearRows() override;
  void addRow(const engine::CompletionRow& row) override;
  void removeRow(size_t row) override;
  void setRowTicked(size_t row, bool ticked) override;
  void setRowCountText(size_t row, const std::string& text) override;
  void keepRowInView(size_t row) override;
  void showSelection(int32_t figure, bool anyTicked) override;
  void switchToRunning() override;
  void switchToFinished() override;
  void pump() override;

  // Escape and the close box act as "S&chließen": during a run the dialog closes when
  // the run has ended.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // FLB1 and the status bar show the directory of shownRow_, the files the backup lacks
  // marked; without a row nothing.
  void ShowDirectory();
  std::string ShownDirectory() const;
  void ShowStatusPath();
  // After a run: the files it copied as the run dialog counts them, and the failure that
  // stopped it; before one (shown false): nothing.
  void ShowRunResult(bool shown);
  // The run, then its result and a close asked for during it.
  template <typename Run>
  void RunThenHonourClose(Run run);
  void PlaceAnchoredControls();
  // Count texts and the row to keep in view are kept at every step and put on the
  // screen at most at the frame rate.
  void paintWhenDue();
  void paintProgress();
  // The pending count texts set and the row brought into view; the cells that changed.
  QRegion ApplyCountTexts();
  // The rows removed since the list last changed taken out of it, in one step.
  void TakeRemovedRows();

  std::unique_ptr<Ui::TFRest> ui_;
  QFileSystemModel* files_;
  FilesOnly* filesOnly_;
  engine::BackupCompletion completion_;
  bool autoRunPending_ = false;
  bool closeRequested_ = false;
  bool fillingList_ = false;
  bool ran_ = false;  // the copies of the current run began
  // The row whose directory the file list shows; none (no files shown) until a report
  // has a row.
  std::optional<engine::CompletionRow> shownRow_;
  // The list changes once a directory: ten times a second is enough to follow it, and
  // painting a whole list costs more than a label.
  widgets::ProgressPacer pacer_{std::chrono::milliseconds(100)};
  // In completion mode the file list is filled when the automatic run has ended, so
  // that reading a directory does not compete with the copies.
  bool fileListPending_ = false;
  std::map<size_t, QString> countTexts_;  // not yet shown, by row
  std::optional<size_t> rowInView_;
  // A run removes its finished rows one by one, the last first; neighbours leave the
  // list together, rows removedFirst_ to removedFirst_ + removedCount_ - 1 (in the
  // numbering before they go), before anything else addresses a row.
  int removedFirst_ = 0;
  int removedCount_ = 0;
};
