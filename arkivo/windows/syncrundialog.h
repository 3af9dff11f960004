// The synchronisation's run dialog, in the backup run dialog's style: the pairs of one
// stored synchronisation, "Synchronisation starten", the current file and the count
// while the run goes on, "&Abbrechen", and each pair's result when it is done. The
// main window fills and places it before it shows it modally.
#pragma once

#include <QDialog>
#include <cstddef>
#include <memory>
#include <string>

#include "arkivo/engine/syncdisplay.h"
#include "arkivo/windows/runprogress.h"

namespace Ui {
class SyncRunDialog;
}
namespace engine {
class SyncRun;
}

namespace windows {

class SyncRunDialog final : public QDialog, public engine::SyncDisplay {
  Q_OBJECT

 public:
  explicit SyncRunDialog(QWidget* parent = nullptr);
  ~SyncRunDialog() override;

  // The stored synchronisation `index` in the caption, the name label and one grid row
  // per pair, with the start controls shown.
  void ShowSynchronisation(size_t index);

  // Handlers.
  void FormShow();
  void BitBtn2Click();  // "Synchronisation starten"
  void BitBtn4Click();  // "&Abbrechen"

  // SyncDisplay
  void setResultCell(int row, const std::string& text) override;
  void setCurrentFileText(const std::string& text) override;
  void setCountText(const std::string& text) override;
  void switchToRunning() override;
  void switchToFinished() override;
  void pump() override;

  // Escape and the close box close the dialog, except while a run is going on.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::unique_ptr<Ui::SyncRunDialog> ui_;
  RunProgress progress_;
  size_t index_ = 0;
  engine::SyncRun* run_ = nullptr;  // while a run goes on
};

}  // namespace windows
