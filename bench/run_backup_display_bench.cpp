// Backup run benchmark with the run dialog's display: the engine's run with a display
// made of Qt widgets under the offscreen platform, as in the program, timed by
// run_backup_bench.sh as a whole process (which then includes starting Qt).
//
//   run_backup_display_bench run <full|supplementary> <source dir> <target root>
//                                [--paint-per-file] [--no-flush]
//
// Prints "engine_seconds=<s> copied=<n> status=<RunStatus> pumps=<n>".
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench/backup_bench.h"

namespace {

// How the display works: texts kept and painted at most at the screen's frame rate,
// messages let through at most once a millisecond (the default); or every text set on
// its control at once and messages let through at every pass, so that each pass
// paints (the cost of painting per file).
enum class Paint { Coalesced, PerFile };

// The run dialog's display part: two labels and a grid; pump lets the Qt event loop run.
class BenchDisplay : public bench::CountingDisplay {
 public:
  BenchDisplay(std::string source, std::string target, Paint paint)
      : source_(std::move(source)), target_(std::move(target)), paint_(paint) {
    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    grid_ = new QTableWidget(1, 3, window_.get());
    grid_->setItem(0, 0, new QTableWidgetItem(QString::fromStdString(source_)));
    grid_->setItem(0, 1, new QTableWidgetItem(QString::fromStdString(target_)));
    grid_->setItem(0, 2, new QTableWidgetItem());
    currentFile_ = new QLabel(window_.get());
    count_ = new QLabel(window_.get());
    layout->addWidget(grid_);
    layout->addWidget(currentFile_);
    layout->addWidget(count_);
    window_->resize(539, 367);
    window_->show();
    QCoreApplication::processEvents();
    sincePaint_.start();
  }

  int rowCount() const override { return 1; }
  std::string sourceDirectory(int) const override { return source_; }
  std::string targetDirectory(int) const override { return target_; }
  void setResultCell(int, const std::string& text) override { show(result_, text); }
  void setCurrentFileText(const std::string& text) override { show(currentText_, text); }
  void setCountText(const std::string& text) override { show(countText_, text); }
  void switchToRunning() override {}
  void switchToFinished() override { flush(); }
  void pump() override {
    ++pumps;
    if (paint_ == Paint::Coalesced && sincePump_.isValid() && sincePump_.nsecsElapsed() < 1000000)
      return;
    QCoreApplication::processEvents();
    sincePump_.start();
  }
  bool checkDirDate() const override { return false; }
  bool quitOptionOn() const override { return false; }
  void switchOffQuitOption() override {}
  void closeSoThatProgramEnds() override {}
  std::string definitionName() const override { return "Bench"; }

 private:
  struct Shown {
    std::string text;
    bool changed = false;
  };

  void show(Shown& shown, const std::string& text) {
    shown.text = text;
    shown.changed = true;
    if (paint_ == Paint::PerFile || sincePaint_.elapsed() >= 16) flush();
  }
  void flush() {
    apply(currentText_, [&](const QString& text) { currentFile_->setText(text); });
    apply(countText_, [&](const QString& text) { count_->setText(text); });
    apply(result_, [&](const QString& text) { grid_->item(0, 2)->setText(text); });
    if (paint_ == Paint::Coalesced) window_->repaint();
    sincePaint_.restart();
  }
  template <typename Set>
  void apply(Shown& shown, Set set) {
    if (!shown.changed) return;
    set(QString::fromStdString(shown.text));
    shown.changed = false;
  }

  std::string source_, target_;
  Paint paint_;
  std::unique_ptr<QWidget> window_;
  QTableWidget* grid_ = nullptr;
  QLabel* currentFile_ = nullptr;
  QLabel* count_ = nullptr;
  Shown currentText_, countText_, result_;
  QElapsedTimer sincePaint_;
  QElapsedTimer sincePump_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  bench::RunOptions options;
  Paint paint = Paint::Coalesced;
  const bool known = bench::ReadRunArguments(args, options, [&](const std::string& option) {
    if (option != "--paint-per-file") return false;
    paint = Paint::PerFile;
    return true;
  });
  if (!known) {
    std::cerr << "usage: run_backup_display_bench run <full|supplementary> <source> <target root>"
                 " [--paint-per-file] [--no-flush]\n";
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return bench::RunBackupBench(options, [&](const std::string& source, const std::string& target) {
    return std::make_unique<BenchDisplay>(source, target, paint);
  });
}
