// The restore dialog: getting files back out of a definition's backup (restoration.h).
//
// Once it is up it searches what the source directories lack in their backup folders
// and lists it by folder, as the completion dialog lists what a backup lacks: a tick
// and a count per folder, and beside the list ("Details") the files of the marked
// folder, each of which can be left out. "Sicherung durchsuchen" shows the backup as a
// tree, a branch per source directory, in which folders and files are picked. "An den
// ursprünglichen Ort" copies the ticked files, or the picked ones, back where they were,
// never over a file that is there; "In einen anderen Ordner …" copies them into a
// folder the user picks, never replacing a name there. Either way the list then shows
// what was copied, with each folder's result.
//
// The main window calls Prepare, then exec(); the dialog is hidden between uses.
#pragma once

#include <QString>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "arkivo/engine/checkdisplay.h"
#include "arkivo/engine/checkstart.h"
#include "arkivo/engine/restoration.h"
#include "arkivo/windows/completionlist.h"
#include "shared/widgets/progresspacer.h"

class QTreeWidgetItem;

namespace Ui {
class RestoreDialog;
}

namespace windows {

class RestoreDialog final : public CompletionListDialog, public engine::CheckDisplay {
  Q_OBJECT

 public:
  explicit RestoreDialog(QWidget* parent = nullptr);
  ~RestoreDialog() override;

  // Before exec(): the definition's name (the caption "Wiederherstellung aus "<name>""),
  // its target, and its exclusion texts and rows (source "\r" target) as a check has them.
  void Prepare(const std::string& name, const std::string& target, const engine::CheckStart& start);

  const engine::Restoration& restoration() const { return restoration_; }

  // Handlers (the list's ticks, its header and "S&chließen": CompletionListDialog).
  // The search, once per showing, when the dialog has become active.
  void FormActivate();
  // A folder of the list marked: its files beside it.
  void LV1SelectItem();
  // A file beside the list left out or taken.
  void FLB1Change(QTreeWidgetItem* item);
  // A folder of the backup's tree opened: its entries are read.
  void TV1Expand(QTreeWidgetItem* item);
  // An entry of the tree picked or no longer.
  void TV1Change(QTreeWidgetItem* item);
  void TabsChange();
  // "An den &ursprünglichen Ort", "In einen anderen &Ordner …", "&Abbrechen".
  void BitBtn2Click();
  void BitBtn3Click();
  void Button1Click();

  // CheckDisplay: the rows and the search's progress.
  int rowCount() const override;
  std::string sourceDirectory(int row) const override;
  std::string targetDirectory(int row) const override;
  void setRowResult(int, const std::string&) override {}
  std::string definitionName() const override { return name_; }
  void setDirectoryText(const std::string& text) override;
  void setSourceTotal(int32_t) override {}
  void setCopyTotals(int32_t, int32_t) override {}
  void setMissingFigure(int32_t, bool) override {}

  // Both displays: a search or a run begins and ends; messages run.
  void switchToRunning() override;
  void switchToFinished() override;
  void pump() override;
  // CompletionDisplay (the list: CompletionListDialog); emptying the list empties the
  // files beside it.
  void clearRows() override;
  void showSelection(int32_t figure, bool anyTicked) override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool Running() const override;

 private:
  // A search or a restore: the buttons follow it, a close asked for meanwhile follows it.
  template <typename Work>
  void Run(Work work);
  // The head above the list: what the search found or the restore did, and the notes.
  void ShowSummary();
  // The tree: a branch per row, each read when it is opened.
  void FillTree();
  void AddEntries(QTreeWidgetItem* parent, const engine::BackupListing& listing);
  // The picks of the tree (a picked folder holds what lies below it).
  std::vector<engine::BackupPick> Picks() const;
  // The list's row whose files FLB1 shows (-1: none).
  void ShowFiles(int row);
  bool OnTreePage() const;
  void UpdateButtons();
  void paintSearch();

  std::unique_ptr<Ui::RestoreDialog> ui_;
  engine::Restoration restoration_;
  std::string name_;
  std::vector<std::pair<std::string, std::string>> rows_;  // source, target directory
  bool searchPending_ = false;
  bool running_ = false;
  int shownRow_ = -1;
  bool fillingFiles_ = false;
  bool fillingTree_ = false;
  bool anyTicked_ = false;
  int32_t figure_ = 0;
  // The search's directory, put on the screen at most at the frame rate.
  widgets::ProgressPacer pacer_;
  QString searchText_;
};

}  // namespace windows
