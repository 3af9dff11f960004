// Backup check and completion benchmark: checks a backup of a source tree and completes
// it, through the real check and completion dialogs (offscreen) or through the engine
// alone. Driven by run_check_bench.sh, which times rsync -an and cp -a on the same trees.
//
//   check_bench check <source dir> <target root> [--no-window]
//   check_bench complete <source dir> <target root> [--no-window]
//   check_bench check-and-complete <source dir> <target root>
//
// The source is one row: <source dir> against <target root>/<its last level>.
// "check" prints "check_seconds=<s> check_cpu_seconds=<s> missing=<n>"; "complete"
// checks with the engine alone, then completes through the completion dialog (or the
// engine alone) and prints "check_seconds=<s> completion_seconds=<s>
// completion_cpu_seconds=<s> status=<CopyStatus> rows_left=<n>" (cpu: the processor's
// seconds of all threads);
// "check-and-complete" is the completion mode of the check dialog, as the main window
// starts it, and prints "seconds=<s>".
#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "arkivo/engine/backupcheck.h"
#include "arkivo/engine/backupcompletion.h"
#include "arkivo/store/backups.h"
#include "arkivo/windows/checkform.h"
#include "arkivo/windows/restform.h"
#include "bench/backup_bench.h"
#include "shared/boxpresenter.h"
#include "shared/grundprc.h"
#include "shared/launcher.h"

using namespace engine;
using namespace shared;

namespace {

using bench::BenchBoxes;
using bench::NoCheckWindow;
using bench::NoCompletionWindow;
using bench::NoLauncher;
using bench::Stopwatch;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Closes the completion dialog once its automatic run is over, as its user would.
void CloseWhenCompleted(TFRest& rest) {
  auto* timer = new QTimer(&rest);
  timer->setInterval(1);
  QObject::connect(timer, &QTimer::timeout, &rest, [&rest, timer] {
    const BackupCompletion& completion = rest.completion();
    if (!rest.isVisible() || completion.Busy ||
        (!completion.Rows.empty() && completion.CopyStatus == 0))
      return;
    timer->stop();
    rest.reject();
  });
  timer->start();
}

struct Dialogs {
  QWidget mainWindow;
  TFRest* rest = new TFRest(&mainWindow);
  TFCheck* check = new TFCheck(rest, &mainWindow);

  Dialogs(const std::string& source, const std::string& target) {
    check->ShowDefinitionName("Bench");
    check->SetRowCount(1);
    check->SetRowText(1, source + "\r" + target + "\r?");
  }
};

int Check(const std::string& source, const std::string& target, bool window) {
  int32_t missing = 0;
  double seconds = 0;
  double processorSeconds = 0;
  if (window) {
    Dialogs dialogs(source, target);
    const Stopwatch shown;
    dialogs.check->show();
    QCoreApplication::processEvents();  // the activation runs the check
    seconds = shown.seconds();
    processorSeconds = shown.processorSeconds();
    dialogs.check->reject();
  } else {
    NoCheckWindow display(source, target);
    BackupCheck check(display);
    const Stopwatch start;
    check.RunCount();
    seconds = start.seconds();
    processorSeconds = start.processorSeconds();
    missing = check.MissingTotal;
  }
  std::printf("check_seconds=%.4f check_cpu_seconds=%.4f missing=%d\n", seconds, processorSeconds,
              missing);
  return 0;
}

int Complete(const std::string& source, const std::string& target, bool window) {
  NoCheckWindow checkDisplay(source, target);
  BackupCheck check(checkDisplay);
  Clock::time_point start = Clock::now();
  check.RunCount();
  const double checkSeconds = SecondsSince(start);

  int32_t status = 0;
  size_t rowsLeft = 0;
  double seconds = 0;
  double processorSeconds = 0;
  if (window) {
    TFRest rest;
    rest.AutoComplete = true;
    CloseWhenCompleted(rest);
    const Stopwatch shown;
    rest.ShowReport(check.Report, std::string(), std::string());
    seconds = shown.seconds();
    processorSeconds = shown.processorSeconds();
    status = rest.completion().CopyStatus;
    rowsLeft = rest.completion().Rows.size();
  } else {
    NoCompletionWindow display;
    BackupCompletion completion(display);
    const Stopwatch started;
    completion.FillRows(check.Report);
    completion.AutomaticRun();
    seconds = started.seconds();
    processorSeconds = started.processorSeconds();
    status = completion.CopyStatus;
    rowsLeft = completion.Rows.size();
  }
  std::printf(
      "check_seconds=%.4f completion_seconds=%.4f completion_cpu_seconds=%.4f status=%d "
      "rows_left=%zu\n",
      checkSeconds, seconds, processorSeconds, status, rowsLeft);
  return status == 0 && rowsLeft == 0 ? 0 : 1;
}

int CheckAndComplete(const std::string& source, const std::string& target) {
  Dialogs dialogs(source, target);
  CloseWhenCompleted(*dialogs.rest);
  const Clock::time_point start = Clock::now();
  dialogs.check->CheckAndComplete();
  std::printf("seconds=%.4f\n", SecondsSince(start));
  const BackupCompletion& completion = dialogs.rest->completion();
  return completion.CopyStatus == 0 && completion.Rows.empty() ? 0 : 1;
}

int Usage() {
  std::cerr << "usage: check_bench check|complete <source> <target root> [--no-window]\n"
               "       check_bench check-and-complete <source> <target root>\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 3 || args.size() > 4) return Usage();
  const std::string& mode = args[0];
  const bool window = args.size() == 3;
  if (!window && args[3] != "--no-window") return Usage();
  if (mode != "check" && mode != "complete" && mode != "check-and-complete") return Usage();
  if (mode == "check-and-complete" && !window) return Usage();

  BenchBoxes boxes;
  NoLauncher launcher;
  SetBoxPresenter(&boxes);
  SetLauncher(&launcher);
  Backups = std::make_unique<tBackups>();
  CurrentBackup = Backups->AddBackup("Bench", args[2], 0.0, 0.0);
  const std::string& source = args[1];
  const std::string target = AddBackslash(args[2]) + LastLevel(source);

  int result = 0;
  if (!window) {
    result = mode == "check" ? Check(source, target, false) : Complete(source, target, false);
  } else {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (mode == "check")
      result = Check(source, target, true);
    else if (mode == "complete")
      result = Complete(source, target, true);
    else
      result = CheckAndComplete(source, target);
  }
  Backups.reset();
  SetBoxPresenter(nullptr);
  SetLauncher(nullptr);
  return result;
}
