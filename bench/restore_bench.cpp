// Restore benchmark: searches a backup for what its source lacks and restores it, in the
// real restore dialog (offscreen) or through the engine alone. Driven by
// run_restore_bench.sh, which times rsync and cp -a on the same trees.
//
//   restore_bench search <source dir> <target root> [--no-window]
//   restore_bench restore <source dir> <target root> [--no-window]
//
// The source is one row: <source dir> against <target root>/<its last level>.
// "search" prints "search_seconds=<s> search_cpu_seconds=<s> missing=<n>"; "restore"
// searches with the engine alone, then restores every file found, through the dialog's
// "An den ursprünglichen Ort" (or the engine alone), and prints "search_seconds=<s>
// restore_seconds=<s> restore_cpu_seconds=<s> restored=<n> failures=<n>" (cpu: the
// processor's seconds of all threads).
#include <QApplication>
#include <QPlainTextEdit>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "arkivo/engine/checkstart.h"
#include "arkivo/engine/restoration.h"
#include "arkivo/store/backups.h"
#include "arkivo/windows/restoredialog.h"
#include "bench/backup_bench.h"
#include "shared/boxpresenter.h"
#include "shared/grundprc.h"
#include "shared/launcher.h"

using namespace engine;
using namespace shared;

namespace {

using bench::BenchBoxes;
using bench::NoLauncher;
using bench::Stopwatch;

// The engine alone: one row, nothing shown, messages never let through.
class NoWindow : public bench::NoCheckWindow, public bench::NoCompletionWindow {
 public:
  using NoCheckWindow::NoCheckWindow;
};

struct Figures {
  double seconds = 0;
  double processorSeconds = 0;
};

int32_t Missing(const Restoration& restoration) {
  int32_t missing = 0;
  for (const CompletionRow& row : restoration.Rows) missing += row.count;
  return missing;
}

// The dialog as the check panel opens it, until its search has ended.
void ShowSearched(windows::RestoreDialog& dialog, const std::string& source,
                  const std::string& root, const std::string& target) {
  CheckStart start;
  start.Rows = {source + "\r" + target + "\r?"};
  dialog.Prepare("Bench", root, start);
  dialog.show();
  // The activation runs the search.
  const auto* head = dialog.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
  while (!head->toPlainText().startsWith(QStringLiteral("Wiederherstellung")))
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

int Search(const std::string& source, const std::string& root, const std::string& target,
           bool window) {
  Figures figures;
  int32_t missing = 0;
  if (window) {
    windows::RestoreDialog dialog;
    const Stopwatch shown;
    ShowSearched(dialog, source, root, target);
    figures = {shown.seconds(), shown.processorSeconds()};
    missing = Missing(dialog.restoration());
  } else {
    NoWindow display(source, target);
    Restoration restoration(display, display);
    restoration.Target = root;
    const Stopwatch started;
    restoration.Search();
    figures = {started.seconds(), started.processorSeconds()};
    missing = Missing(restoration);
  }
  std::printf("search_seconds=%.4f search_cpu_seconds=%.4f missing=%d\n", figures.seconds,
              figures.processorSeconds, missing);
  return 0;
}

int Restore(const std::string& source, const std::string& root, const std::string& target,
            bool window) {
  Figures search;
  Figures restore;
  int32_t restored = 0;
  size_t failures = 0;
  if (window) {
    windows::RestoreDialog dialog;
    const Stopwatch shown;
    ShowSearched(dialog, source, root, target);
    search = {shown.seconds(), shown.processorSeconds()};
    dialog.LV1ColumnClick(windows::CompletionListDialog::kTick);  // every row ticked
    const Stopwatch clicked;
    dialog.BitBtn2Click();
    restore = {clicked.seconds(), clicked.processorSeconds()};
    restored = dialog.restoration().TotalCopied;
    failures = dialog.restoration().Messages.size();
  } else {
    NoWindow display(source, target);
    Restoration restoration(display, display);
    restoration.Target = root;
    const Stopwatch searching;
    restoration.Search();
    search = {searching.seconds(), searching.processorSeconds()};
    const Stopwatch started;
    restoration.RestoreAll(false);
    restore = {started.seconds(), started.processorSeconds()};
    restored = restoration.TotalCopied;
    failures = restoration.Messages.size();
  }
  std::printf(
      "search_seconds=%.4f restore_seconds=%.4f restore_cpu_seconds=%.4f restored=%d "
      "failures=%zu\n",
      search.seconds, restore.seconds, restore.processorSeconds, restored, failures);
  return failures == 0 ? 0 : 1;
}

int Usage() {
  std::cerr << "usage: restore_bench search|restore <source> <target root> [--no-window]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 3 || args.size() > 4) return Usage();
  const std::string& mode = args[0];
  const bool window = args.size() == 3;
  if (!window && args[3] != "--no-window") return Usage();
  if (mode != "search" && mode != "restore") return Usage();

  BenchBoxes boxes;
  NoLauncher launcher;
  SetBoxPresenter(&boxes);
  SetLauncher(&launcher);
  const std::string& source = args[1];
  const std::string& root = args[2];
  // The restore's log goes into the folder that holds the target root.
  SetDataDirForTesting(AddBackslash(CutLastLevel(RemoveBackslash(root))));
  const std::string target = AddBackslash(root) + LastLevel(source);

  int result = 0;
  if (!window) {
    result = mode == "search" ? Search(source, root, target, false)
                              : Restore(source, root, target, false);
  } else {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    result =
        mode == "search" ? Search(source, root, target, true) : Restore(source, root, target, true);
  }
  SetDataDirForTesting(std::string());
  SetBoxPresenter(nullptr);
  SetLauncher(nullptr);
  return result;
}
