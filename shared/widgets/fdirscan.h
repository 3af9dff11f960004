// Progress dialog of the directory scan: the directory being searched, the number
// of files found and "Abbrechen", which stops the scan at its next directory.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <memory>

#include "shared/scandir.h"

namespace Ui {
class Tfscan;
}

class Tfscan final : public QDialog, public ScanDisplay {
  Q_OBJECT

 public:
  explicit Tfscan(QWidget* parent = nullptr);
  ~Tfscan() override;

  void ShowAndFocus() override;
  void hideDialog() override;
  void pump() override;
  void showDirectory(const std::string& directory) override;
  void showFileCount(int32_t count) override;

  void Button1Click();

 protected:
  // Only the scan hides the dialog: the title bar has no close button, and Escape
  // or a close request of the window manager is ignored.
  void closeEvent(QCloseEvent* event) override;
  void reject() override {}

 private:
  void paintSoon(QWidget* control);

  std::unique_ptr<Ui::Tfscan> ui_;
  QElapsedTimer lastPaint_;
};
