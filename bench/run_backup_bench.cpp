// Backup run benchmark: generates source trees and runs full and supplementary backups
// through the engine with a run display made of Qt widgets, as in the program.
// Driven by run_backup_bench.sh, which times cp -a and rsync -a on the same trees.
//
//   run_backup_bench generate-small <dir> <files>
//   run_backup_bench generate-large <dir> <files> <MiB each>
//   run_backup_bench run <full|supplementary> <source dir> <target root>
//                        [--paint-per-file | --no-window] [--no-flush]
//
// "run" prints "engine_seconds=<s> copied=<n> status=<RunStatus> pumps=<n>".
// --no-flush leaves out the run's flush of the target to disk (its figure is compared
// with cp -a without sync).
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "arkivo/engine/backuprun.h"
#include "arkivo/engine/rundisplay.h"
#include "arkivo/store/backups.h"
#include "shared/boxpresenter.h"
#include "shared/grundprc.h"
#include "shared/launcher.h"
#include "shared/platform/filecopy.h"
#include "shared/platform/filetime.h"

namespace fs = std::filesystem;

namespace {

// ------------------------------------------------------------------ tree generation

struct Random {
  uint64_t state = 0x9E3779B97F4A7C15ull;
  uint64_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
};

void WriteRandomFile(const fs::path& path, size_t size, Random& random) {
  std::vector<uint64_t> words(1 << 16);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (size_t left = size; left > 0;) {
    const size_t chunk = std::min(left, words.size() * sizeof(uint64_t));
    for (size_t i = 0; i < (chunk + 7) / 8; ++i) words[i] = random.next();
    out.write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(chunk));
    left -= chunk;
  }
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Files of 1 to 16 KiB in 20 x 10 nested directories, a few at the upper levels and
// some hidden ones.
void GenerateSmall(const fs::path& root, int files) {
  Random random;
  std::vector<fs::path> directories = {root};
  for (int top = 0; top < 20; ++top) {
    const fs::path upper = root / ("ordner" + std::to_string(top));
    directories.push_back(upper);
    for (int sub = 0; sub < 10; ++sub)
      directories.push_back(upper / ("teil" + std::to_string(sub)));
  }
  for (const fs::path& directory : directories) fs::create_directories(directory);
  for (int i = 0; i < files; ++i) {
    const fs::path& directory = directories[static_cast<size_t>(i) % directories.size()];
    const std::string name = (i % 17 == 0 ? ".datei" : "datei") + std::to_string(i) +
                             (i % 3 == 0   ? ".txt"
                              : i % 3 == 1 ? ".doc"
                                           : ".dat");
    WriteRandomFile(directory / name, 1024 + random.next() % (15 * 1024 + 1), random);
  }
}

void GenerateLarge(const fs::path& root, int files, int mebibytes) {
  Random random;
  fs::create_directories(root);
  for (int i = 0; i < files; ++i)
    WriteRandomFile(root / ("gross" + std::to_string(i) + ".bin"),
                    static_cast<size_t>(mebibytes) << 20, random);
}

// ------------------------------------------------------------------ the run

// How the display works: texts kept and painted at most at the screen's frame rate,
// messages let through at most once a millisecond (the default); every text set on
// its control at once and messages let through at every pass, so that each pass
// paints (the cost of painting per file); or no window at all (the engine and the
// file copies alone).
enum class Paint { Coalesced, PerFile, None };

// The run dialog's display part: two labels and a grid; pump lets the Qt event loop run.
class BenchDisplay : public RunDisplay {
 public:
  BenchDisplay(std::string source, std::string target, Paint paint)
      : source_(std::move(source)), target_(std::move(target)), paint_(paint) {
    if (paint_ == Paint::None) return;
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

  int pumps = 0;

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
    if (paint_ == Paint::None) return;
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
    if (paint_ == Paint::None) return;
    shown.text = text;
    shown.changed = true;
    if (paint_ == Paint::PerFile || sincePaint_.elapsed() >= 16) flush();
  }
  void flush() {
    if (paint_ == Paint::None) return;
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

// Answers "Ja" to the target question and "Nein" to everything else; prints every box.
class BenchBoxes : public BoxPresenter {
 public:
  void beep() override {}
  void showInformation(const std::string& text) override { std::cerr << "box: " << text << "\n"; }
  void showPlain(const std::string& text) override { std::cerr << "box: " << text << "\n"; }
  bool askQuestion(const std::string& text) override {
    std::cerr << "question: " << text << "\n";
    return text.starts_with("Das Zielverzeichnis ");
  }
};

class NoLauncher : public Launcher {
 public:
  int startFile(const std::string&, const std::string&, const std::string&, int) override {
    return 42;
  }
  void exploreFolder(const std::string&) override {}
};

int Run(const std::string& mode, const std::string& source, const std::string& targetRoot,
        Paint paint, bool flush) {
  if (!flush) SetFileSystemFlushForTesting([](int) { return 0; });
  BenchBoxes boxes;
  NoLauncher launcher;
  SetBoxPresenter(&boxes);
  SetLauncher(&launcher);
  Backups = std::make_unique<tBackups>();
  CurrentBackup = Backups->AddBackup("Bench", targetRoot, 0.0, 0.0);

  BenchDisplay display(source, AddBackslash(targetRoot) + LastLevel(source), paint);
  BackupRun run(display);
  run.FullBackup = mode == "full";
  // Supplementary: the last backup is now, so nothing written before counts as changed.
  if (!run.FullBackup) run.CutOff = PackedFileTime(std::time(nullptr));

  const auto start = std::chrono::steady_clock::now();
  run.RunBackup();
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;

  std::printf("engine_seconds=%.4f copied=%d status=%d pumps=%d\n", seconds.count(),
              run.TotalCopied, run.RunStatus, display.pumps);
  Backups.reset();
  SetBoxPresenter(nullptr);
  SetLauncher(nullptr);
  return run.RunStatus == 0 ? 0 : 1;
}

int Usage() {
  std::cerr << "usage: run_backup_bench generate-small <dir> <files>\n"
               "       run_backup_bench generate-large <dir> <files> <MiB each>\n"
               "       run_backup_bench run <full|supplementary> <source> <target root>"
               " [--paint-per-file | --no-window] [--no-flush]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "generate-small") {
    GenerateSmall(args[1], std::stoi(args[2]));
    return 0;
  }
  if (args.size() == 4 && args[0] == "generate-large") {
    GenerateLarge(args[1], std::stoi(args[2]), std::stoi(args[3]));
    return 0;
  }
  if (args.size() >= 4 && args[0] == "run" && (args[1] == "full" || args[1] == "supplementary")) {
    Paint paint = Paint::Coalesced;
    bool flush = true;
    for (size_t i = 4; i < args.size(); ++i) {
      if (args[i] == "--paint-per-file")
        paint = Paint::PerFile;
      else if (args[i] == "--no-window")
        paint = Paint::None;
      else if (args[i] == "--no-flush")
        flush = false;
      else
        return Usage();
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return Run(args[1], args[2], args[3], paint, flush);
  }
  return Usage();
}
