// The check dialog: runs one backup check each time it is shown and shows its
// progress and result; hands the report to the completion dialog.
//
// What the main window's check panel does with it (StartCheck):
//   - move() to its own left and top plus 30 pixels each;
//   - ShowDefinitionName(name): the caption "Sicherungsüberprüfung für "<name>"" and
//     Label2;
//   - ExcludedExtensions, ExcludedFiles: the upper-case texts of the definition's
//     extension and exclusion list files (ReadListText), each line followed by CR LF;
//   - SetRowCount(n) and SetRowText(i, source + "\r" + target + "\r" + "?") for the
//     rows 1 to n, one per source directory in list order;
//   - it hides itself, then either exec() (check mode: modal; the check starts when the
//     dialog becomes active) or CheckAndComplete() (completion mode: returns when the
//     check and the automatic completion are over and the dialog has closed).
// However the dialog closes, it shows its parent, the main window, again.
// The count file is that of CurrentBackup.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>

#include "arkivo/engine/backupcheck.h"
#include "arkivo/engine/checkdisplay.h"
#include "shared/widgets/progresspacer.h"

class TFRest;

namespace Ui {
class TFCheck;
}

class TFCheck final : public QDialog, public engine::CheckDisplay {
  Q_OBJECT

 public:
  // rest: the completion dialog that takes the report. The parent is the main window:
  // hidden by its owner while the dialog is in use, shown again when the dialog closes.
  explicit TFCheck(TFRest* rest, QWidget* parent = nullptr);
  ~TFCheck() override;

  // Set by the main window before it shows the dialog.
  std::string ExcludedExtensions;
  std::string ExcludedFiles;
  void ShowDefinitionName(const std::string& name);
  void SetRowCount(int rows);
  // Cells of a row separated by "\r"; a missing cell is empty.
  void SetRowText(int row, const std::string& cells);

  // Completion mode: shows the dialog without waiting, runs the check, saves the count
  // file and lets the completion dialog copy every missing file; then closes. A close
  // asked for during the check stops it and skips the count file and the completion.
  void CheckAndComplete();

  // Handlers.
  void FormShow();
  void FormResize();
  void SG1MouseUp();
  // Runs the check once per showing, when the dialog has become active.
  void FormActivate();
  void BitBtn2Click();
  void BitBtn4Click();
  void BitBtn1Click();
  void FormClose();

  // CheckDisplay
  int rowCount() const override;
  std::string sourceDirectory(int row) const override;
  std::string targetDirectory(int row) const override;
  void setRowResult(int row, const std::string& text) override;
  std::string definitionName() const override;
  void setDirectoryText(const std::string& text) override;
  void setSourceTotal(int32_t total) override;
  void setCopyTotals(int32_t toCopy, int32_t found) override;
  void setMissingFigure(int32_t missing, bool complete) override;
  void switchToRunning() override;
  void switchToFinished() override;
  void pump() override;

  // Every way of closing ends here: the report is released and the main window shown.
  void done(int result) override;
  // Escape and the close box act as "S&chließen".
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The completion dialog on the report; then the dialog closes.
  void Complete(bool automatic);
  void PlaceAnchoredControls();
  void paintWhenDue();
  void paintProgress();

  std::unique_ptr<Ui::TFCheck> ui_;
  TFRest* FRest;
  engine::BackupCheck check_;
  bool checkPending_ = false;  // from the show to the activation
  bool running_ = false;
  bool completionMode_ = false;
  bool closeRequested_ = false;

  // Progress kept at every step, put on the screen at most at the frame rate.
  widgets::ProgressPacer pacer_;
  bool progressChanged_ = false;
  QString directoryText_;
  QString sourceTotal_;
  QString toCopy_;
  QString found_;
  QString missing_;
  bool complete_ = true;
};
