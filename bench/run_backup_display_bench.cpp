// Backup run benchmark with the run dialog: the engine's run started by the run
// dialog's "&Start" under the offscreen platform, as the program does, timed by
// run_backup_bench.sh as a whole process (which then includes starting Qt) and inside
// the process (the run alone, to be set against run_backup_bench's).
//
//   run_backup_display_bench run <full|supplementary> <source dir> <target root>
//                                [--no-flush]
//
// Prints "engine_seconds=<s> copied=<n> status=<RunStatus>".
#include <QApplication>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "arkivo/store/optio.h"
#include "arkivo/windows/kopierform.h"
#include "bench/backup_bench.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  bench::RunOptions options;
  if (!bench::ReadRunArguments(args, options, [](const std::string&) { return false; })) {
    std::cerr << "usage: run_backup_display_bench run <full|supplementary> <source> <target root>"
                 " [--no-flush]\n";
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const bench::RunSetting setting(options);
  Optionen = std::make_unique<toptionen>();

  // As the main window prepares the dialog for a definition with one source directory.
  TFKopie dialog;
  dialog.FullBackup = options.full;
  dialog.CutOff = options.cutOff();
  dialog.ShowStartArea();
  dialog.ShowDefinitionName("Bench");
  dialog.SetRowCount(1);
  dialog.SetRowText(1, options.source + "\r" + options.target());
  dialog.show();
  QCoreApplication::processEvents();

  const int result = bench::TimeRun([&] { dialog.BitBtn2Click(); }, dialog.run());
  dialog.done(TFKopie::kResultClosed);
  Optionen.reset();
  return result;
}
