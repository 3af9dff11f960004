// The about box: borderless, with the product name, the version, a link to the
// program's handbook and a panel that acts as its OK button. It always stands at its
// designed place on the screen.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>

namespace Ui {
class Tabout;
}

class Tabout final : public QDialog {
  Q_OBJECT

 public:
  explicit Tabout(QWidget* parent = nullptr);
  ~Tabout() override;

  // The box's place at creation, where each activation puts it back.
  int32_t SavedTop = 0;
  int32_t SavedLeft = 0;

  // Handlers.
  void FormCreate();
  void FormActivate();
  void Panel1MouseDown();
  // Closes the box: also a release after a press on the OK panel that ends elsewhere.
  void Panel1MouseUp();
  // The OK panel gets the focus only through Alt+O; that closes the box.
  void Panel1Enter();
  void Label2MouseMove();
  void Panel3MouseMove();
  // Opens the handbook page.
  void Label2Click();

 protected:
  void changeEvent(QEvent* event) override;
  // The focus goes back to the focus holder, so the next showing does not enter the
  // OK panel (which would close the box at once).
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Tab keeps the focus on the focus holder, so only Alt+O reaches the OK panel.
  bool focusNextPrevChild(bool next) override;

 private:
  std::unique_ptr<Ui::Tabout> ui_;
};
