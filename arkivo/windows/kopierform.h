// The run dialog: prepares, starts, shows and cancels one backup run of the
// definition CurrentBackup. The main window fills it before it shows it modally;
// the modal result 3 means that the program is to end after the run.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>

#include "arkivo/engine/backuprun.h"
#include "arkivo/engine/rundisplay.h"
#include "arkivo/windows/runprogress.h"

namespace Ui {
class TFKopie;
}

class TFKopie final : public QDialog, public engine::RunDisplay {
  Q_OBJECT

 public:
  // Modal results: a close button (or the close box), and the end of the program.
  static constexpr int kResultClosed = 2;
  static constexpr int kResultEndProgram = 3;

  explicit TFKopie(QWidget* parent = nullptr);
  ~TFKopie() override;

  // Set by the main window before it shows the dialog.
  bool FullBackup = true;
  int64_t CutOff = engine::kNeverBackedUp;
  std::string ChangedText;
  std::string ExcludedExtensions;
  std::string ExcludedFiles;

  // What the main window prepares: the start controls shown, the name of the
  // definition (caption and Label2), and the grid's rows 1 to rowCount (cells of a
  // row separated by "\r"; a missing cell is empty).
  void ShowStartArea();
  void ShowDefinitionName(const std::string& name);
  void SetRowCount(int rows);
  void SetRowText(int row, const std::string& cells);

  // Handlers.
  void FormShow();
  void FormResize();
  void SG1MouseUp();
  void RB1Click();
  void RB2Click();
  void BitBtn2Click();
  void BitBtn4Click();
  void FormClose();
  void ColourModeButtons();
  void ShowFileChoice();

  // The run this dialog starts and shows.
  const engine::BackupRun& run() const { return run_; }

  // RunDisplay
  int rowCount() const override;
  std::string sourceDirectory(int row) const override;
  std::string targetDirectory(int row) const override;
  void setResultCell(int row, const std::string& text) override;
  void setCurrentFileText(const std::string& text) override;
  void setCountText(const std::string& text) override;
  void switchToRunning() override;
  void switchToFinished() override;
  void pump() override;
  bool checkDirDate() const override;
  bool quitOptionOn() const override;
  void switchOffQuitOption() override;
  void closeSoThatProgramEnds() override;
  std::string definitionName() const override;

  // Every way of closing ends here: the settings are stored, then the dialog hides.
  void done(int result) override;
  // Escape and the close box close the dialog with the result of a close button,
  // except while a run is going on.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::unique_ptr<Ui::TFKopie> ui_;
  engine::BackupRun run_;
  windows::RunProgress progress_;
};
