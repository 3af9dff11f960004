// The synchronisation definition dialog "Neue Synchronisation ": a name and a pair of
// directories. It checks its input, but nothing entered is stored anywhere; the one
// dialog of the program run keeps its fields and its grid until the program ends.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TFSynNeu;
}

class TFSynNeu final : public QDialog {
  Q_OBJECT

 public:
  explicit TFSynNeu(QWidget* parent = nullptr);
  ~TFSynNeu() override;

  // Handlers.
  void OKBtnClick();
  void CancelBtnClick();
  void BitBtn2Click();
  void BitBtn3Click();
  void BitBtn4Click();
  // False refuses the close: an OK without a name or without a pair taken over.
  bool FormCloseQuery(int result);

  // Every close passes here: FormCloseQuery may refuse it.
  void done(int result) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::unique_ptr<Ui::TFSynNeu> ui_;
};
