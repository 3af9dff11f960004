// The backup definition dialog "Datensicherung definieren": name, source directories,
// target, excluded files and file groups, time of the last backup. It writes the
// definition into the store and the definition's list files, and keeps the shared
// pool of exclusion patterns ("extens.dat").
#pragma once

#include <QDialog>
#include <QModelIndex>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Ui {
class TFNeu;
}
class QFileSystemModel;
class Tfscan;

class TFNeu final : public QDialog {
  Q_OBJECT

 public:
  // Results of EditDefinition (also the modal results of the dialog).
  static constexpr int32_t kEditCancelled = 0;
  static constexpr int32_t kEditChanged = 1;
  static constexpr int32_t kEditDeleted = 2;

  explicit TFNeu(QWidget* parent = nullptr);
  ~TFNeu() override;

  // Filled by the main window before NewDefinition or EditDefinition. The caption
  // is the window title (setWindowTitle).
  void SetDeleteButtonVisible(bool visible);                     // "Löschen"
  void SetDatePick(double dateValue);                            // DatePick
  void SetTimePick(double dateValue);                            // TimePick
  void SetDirectoryList(const std::vector<std::string>& lines);  // VList, in this order
  void SetExtensionList(const std::vector<std::string>& lines);  // LiBo1, sorted
  void SetExclusionList(const std::vector<std::string>& lines);  // LiBo3, sorted
  void SetName(const std::string& name);                         // EName
  void SetTarget(const std::string& target);                     // EVerz

  // Empties name, target and directory list and shows the dialog modally; on OK
  // adds the definition (never backed up), makes it CurrentBackup and writes its
  // list files. True exactly when a definition was added.
  bool NewDefinition();
  // Shows the dialog modally as filled; on OK changes the definition CurrentBackup
  // and writes its list files (1); after a confirmed deletion 2; otherwise 0. The
  // pickers' moment is stored as the last backup unless the definition was never
  // backed up and the user left both pickers as they were preset (ChangeDefinition).
  int32_t EditDefinition();

  // Handlers.
  void FormShow();
  bool FormCloseQuery(int result);
  void FormResize();
  void IncludeBtnClick();
  void ExcludeBtnClick();
  void ExcAllBtnClick();
  void VListClick();
  void SB5Click();
  void SB6Click();
  void SB7Click();
  void Button4Click();
  void BitBtn1Click();
  void BitBtn2Click();
  void BitBtn3Click();
  void LiBo1DblClick();
  void LiBo2DblClick();
  void LiBo2KeyUp(int key);
  void LiBo3DblClick();
  void OKBtnClick();
  void CancelBtnClick();
  void DelBtnClick();

  // Writes VList, LiBo1, LiBo3 and LiBo2 into their files; a file that cannot be
  // written is reported to the user.
  void SaveLists();
  // Path of the folder selected in the folder tree; empty when none is selected.
  std::string TreeFolderPath() const;
  void UpdateListButtons();

  void setVisible(bool visible) override;
  // Every close passes here: FormCloseQuery may refuse it. A close asked for while a
  // pattern scan runs stops the scan and takes place when the scan has returned.
  void done(int result) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildFolderTree();
  void selectTreeIndex(const QModelIndex& index);

  std::unique_ptr<Ui::TFNeu> ui_;
  QFileSystemModel* folders_ = nullptr;
  Tfscan* runningScan_ = nullptr;
  std::optional<int> closeAfterScan_;
};
