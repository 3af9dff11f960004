// The cleaner's one window: the list of directories in the grid, the countdown that
// empties them at 0, and the commands that edit the list.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "fegro/list/directorylist.h"

namespace Ui {
class TForm1;
}
class QFileSystemModel;
class QMenu;
class QModelIndex;
class QTimer;

class TForm1 final : public QWidget, public fegro::ListDisplay, public fegro::CountdownWindow {
  Q_OBJECT

 public:
  // The countdown starts at this many seconds.
  static constexpr int kCountdownStart = 10;

  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // Handlers, named after their control and event.
  void FormCreate();
  void FormShow();
  void FormActivate();
  void Panel1Resize();
  void Timer1Timer();
  void Label1Click();
  void BitBtn1Click();
  void BitBtn2Click();
  void BitBtn3Click();
  void SGClick();
  void SGDblClick();
  void PopPopup();
  void LoeschenClick();
  void Alleentfernen1Click();
  void Aktualisieren1Click();
  void Sortieren1Click();
  void STVClick();
  void STVChange();
  // Also Enter in the tree.
  void STVDblClick();
  // Adds the ticked subfolders, or with none ticked the path field's folder itself;
  // "Hinzufügen" is enabled while either is there.
  void BB4Click();
  void Label3Click();
  void Label3DblClick();
  void CLB1ClickCheck();
  void Allemarkieren1Click();
  void Auswahlaufheben1Click();
  void Auswahlumkehren1Click();

  void StopCountdown() override;
  // Label2 and the line under the number say whether the countdown runs and how to
  // stop or resume it.
  void ShowCountdownState();
  void ShowAddPanel(bool visible);
  int CheckedCount() const;
  // The folder's file-system path (its bytes), or "" for a tree item that has none.
  std::string NodePath(const QModelIndex& node) const;

  // The grid shows the list.
  void RowChanged(int row) override;
  void Repaint() override;
  void CloseWindow() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void BuildFolderTree();
  void BuildMenus();
  void ConnectHandlers();
  void KeepBitBtn3AtTheBottom();
  // The hint under the buttons: why the countdown did not start, what "?" means.
  void ShowHint();
  void SetAllChecks(const std::function<Qt::CheckState(Qt::CheckState)>& newState);

  std::unique_ptr<Ui::TForm1> ui_;
  fegro::DirectoryList list_;
  QTimer* Timer1;
  QMenu* Pop;
  QMenu* Pop2;
  QFileSystemModel* folders_;
  int bitBtn3BottomGap_;
  int hintBottomGap_;
  // The path field's folder as bytes; the field shows it as text.
  std::string pathField_;
  bool listLoaded_ = false;
};
