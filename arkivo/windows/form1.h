// The main window. Its creation and its close are the program's start and end: it
// refuses a second running copy, creates and loads the definitions and the settings,
// and saves both when it closes.
#pragma once

#include <QWidget>
#include <memory>

class QCloseEvent;
class QShowEvent;
class SingleInstanceLock;

namespace Ui {
class Form1;
}

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // Builds the window with its fixed size and caption; creates no store.
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // The start steps, run by the entry routine right after creating the window.
  // False when the program must end at once: another copy runs, or a settings or
  // definitions file exists but cannot be read. The user has been told then, and
  // nothing has been created, loaded or saved.
  bool FormCreate();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormShow();
  // The end steps: settings line 0 and window position, the definitions saved and
  // released, the settings saved and released. Runs once, after a successful
  // FormCreate; a failed save is reported and the program still ends.
  void FormClose();

  std::unique_ptr<Ui::Form1> ui_;
  std::unique_ptr<SingleInstanceLock> instanceLock_;
  bool storesOpen_ = false;  // from a successful FormCreate to FormClose
};
