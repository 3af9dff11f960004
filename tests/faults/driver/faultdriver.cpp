// Runs one operation of the engine, the store or the cleaner on a fault tree
// (faulttree.h), without windows, with the box presenter and launcher doubles and fake
// dialogs, and prints what a test needs to judge it, one fact per line with its fields
// separated by tabs:
//
//   fault_driver run-full <tree>          a full backup run of the definition
//   fault_driver run-supplementary <tree> a supplementary run (cut-off: the last backup)
//   fault_driver check <tree>             the check, then its count file saved
//   fault_driver complete <tree> <rows>   the completion of the rows a check printed
//   fault_driver clean <tree>             the cleaner's start and countdown end
//   fault_driver save <tree>              the program's start and every data file saved
//   fault_driver sync-prepare <tree>      a synchronised pair, then changed (syncdriver.h)
//   fault_driver sync <tree>              the synchronisation of that pair
//   fault_driver serve                    the operations of the jobs on its input (Serve)
//
// Every operation prints the boxes shown ("box", kind, beep 0/1, text with "\r" as
// "\\r") at its end. Exit code 0 unless the command line was wrong.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "arkivo/engine/backupcheck.h"
#include "arkivo/engine/backupcompletion.h"
#include "arkivo/engine/backuprun.h"
#include "arkivo/store/backups.h"
#include "arkivo/store/definitionfiles.h"
#include "arkivo/store/optio.h"
#include "arkivo/store/session.h"
#include "fegro/list/directorylist.h"
#include "shared/clock.h"
#include "tests/arkivo/engine/fakecheckdisplay.h"
#include "tests/arkivo/engine/fakecompletiondisplay.h"
#include "tests/arkivo/engine/fakerundisplay.h"
#include "tests/faults/driver/syncdriver.h"
#include "tests/faults/faulttree.h"
#include "tests/support/doubles.h"

// The leak sanitizer's check, when it is built in.
extern "C" void __lsan_do_leak_check() __attribute__((weak));

namespace {

using namespace faults;

std::string Escaped(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '\r')
      escaped += "\\r";
    else if (c == '\n')
      escaped += "\\n";
    else if (c == '\t')
      escaped += "\\t";
    else
      escaped += c;
  }
  return escaped;
}

void Print(const std::vector<std::string>& fields) {
  for (size_t i = 0; i < fields.size(); ++i) std::cout << (i ? "\t" : "") << Escaped(fields[i]);
  std::cout << '\n';
}

void PrintBoxes(const RecordingBoxPresenter& boxes) {
  static const char* const kinds[] = {"information", "plain", "question"};
  for (const RecordedBox& box : boxes.boxes)
    Print({"box", kinds[box.kind], box.beeped ? "1" : "0", box.text});
}

// The definition as the main window holds it when it runs or checks: in memory, named
// after the tree's data directory (its files Test.lst, Test.log, Test.cou).
void HoldDefinition(const std::string& tree) {
  SetDataDirForTesting(tree + "/" + kData + "/");
  Backups = std::make_unique<tBackups>();
  const double last = LastBackup();
  CurrentBackup = Backups->AddBackup(kDefinitionName, tree + "/" + kTarget, std::floor(last),
                                     last - std::floor(last));
}

// The grid rows of the definition: each source directory and its target directory.
std::vector<std::pair<std::string, std::string>> DefinitionRows(const std::string& tree) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const char* source : {kAlpha, kBeta}) {
    const std::string path = tree + "/" + source;
    rows.emplace_back(path, tree + "/" + kTarget + "/" + path.substr(path.rfind('/') + 1));
  }
  return rows;
}

std::string StoredTime() {
  return Backups->GetLastDateText(CurrentBackup) + " " + Backups->GetLastTimeText(CurrentBackup);
}

void Run(const std::string& tree, bool full) {
  HoldDefinition(tree);
  RecordingBoxPresenter boxes;
  RecordingLauncher launcher;
  FakeRunDisplay display;
  for (const auto& [source, target] : DefinitionRows(tree))
    display.rows.push_back({source, target});
  engine::BackupRun run(display);
  run.FullBackup = full;
  const double last = LastBackup();
  run.CutOff = engine::BackupCutOff(std::floor(last), last - std::floor(last));
  const std::string before = StoredTime();
  run.RunBackup();
  Print({"status", std::to_string(run.RunStatus)});
  Print({"copied", std::to_string(run.TotalCopied)});
  for (int row = 1; row <= display.rowCount(); ++row)
    Print({"row", std::to_string(row), display.resultCell(row)});
  const std::string after = StoredTime();
  Print({"stored", after == before ? "none" : after});
  PrintBoxes(boxes);
}

void Check(const std::string& tree) {
  HoldDefinition(tree);
  RecordingBoxPresenter boxes;
  FakeCheckDisplay display;
  for (const auto& [source, target] : DefinitionRows(tree))
    display.rows.push_back({source, target});
  engine::BackupCheck check(display);
  check.RunCount();
  for (const std::string& line : check.Report.lines) Print({"report", line});
  for (const engine::MissingFiles& missing : check.Report.missing)
    Print({"missing", std::to_string(missing.count), missing.source, missing.relative,
           missing.target, missing.targetRoot});
  for (int row = 1; row <= display.rowCount(); ++row)
    Print({"row", std::to_string(row), display.result(row)});
  Print({"total", std::to_string(check.MissingTotal)});
  Print({"complete", display.complete ? "1" : "0"});
  // "Details": the report is saved as the count file.
  check.SaveCountFile();
  PrintBoxes(boxes);
}

// The rows are the "missing" lines of a check's output.
void Complete(const std::string& tree, const std::string& rowsFile) {
  HoldDefinition(tree);
  engine::CheckReport report;
  std::ifstream rows(rowsFile);
  for (std::string line; std::getline(rows, line);) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    if (fields.size() == 5) fields.emplace_back();  // getline drops an empty last field
    if (fields.size() != 6 || fields[0] != "missing") continue;
    report.missing.push_back({std::stoi(fields[1]), fields[2], fields[3], fields[4], fields[5]});
  }
  RecordingBoxPresenter boxes;
  FakeCompletionDisplay display;
  engine::BackupCompletion completion(display);
  completion.FillRows(report);
  completion.AutomaticRun();
  Print({"copystatus", std::to_string(completion.CopyStatus)});
  Print({"rowsleft", std::to_string(completion.Rows.size())});
  PrintBoxes(boxes);
}

class Window : public fegro::CountdownWindow {
 public:
  void StopCountdown() override {}
  void CloseWindow() override {}
};

// fegro's first activation and the end of its countdown, in the data directory.
void Clean(const std::string& tree) {
  if (chdir((tree + "/" + kData).c_str()) != 0) {
    Print({"chdir failed"});
    return;
  }
  fegro::DirectoryList list;
  static const char* const kListFiles[] = {"missing", "trusted", "foreign owner",
                                           "writable by others", "unreadable"};
  Print({"listfile", kListFiles[static_cast<int>(list.LoadList())]});
  if (!list.CountdownMayRun()) {
    Print({"countdown", "refused"});
    return;
  }
  Window window;
  fegro::EndOfCountdown(list, window);
  for (int row = 1; row <= list.FilledCount(); ++row)
    Print({"row", list.Row(row).marker, list.Row(row).directory, list.Row(row).count});
}

// The program's start, then what the dialogs and the end save: the definition's lists,
// a run's log, a check's count file, arkivo.dat and arkivo.ini.
void Save(const std::string& tree) {
  const std::string dataDir = tree + "/" + kStore + "/";
  SetDataDirForTesting(dataDir);
  RecordingBoxPresenter boxes;
  RecordingLauncher launcher;
  if (const auto failure = store::OpenStores(dataDir + kSettingsFile)) {
    Print({"start", *failure});
    PrintBoxes(boxes);
    return;
  }
  Print({"start", "ok"});
  CurrentBackup = 0;
  const double now = FixedNow();
  Backups->ChangeBackup(0, kDefinitionName, tree + "/" + kTarget, std::floor(now),
                        now - std::floor(now));
  store::DefinitionLists lists;
  lists.directories = {tree + "/" + kAlpha, tree + "/" + kBeta, tree + "/" + kSibling};
  lists.extensions = {"*.tmp", "*.bak"};
  lists.exclusions = {tree + "/" + kAlpha + "/brief.txt"};
  lists.patternPool = {"*.bak", "*.tmp", "*.~pa"};
  const auto listsFailure = store::SaveDefinitionLists(0, lists);
  Print({"lists", listsFailure ? *listsFailure : "ok"});

  FakeRunDisplay runDisplay;
  engine::BackupRun run(runDisplay);
  run.TotalCopied = 7;
  try {
    run.WriteRunReport();
    Print({"log", "ok"});
  } catch (const engine::RunFailure& failure) {
    Print({"log", failure.what()});
  }

  FakeCheckDisplay checkDisplay;
  engine::BackupCheck check(checkDisplay);
  check.Report.lines = {"Dateizählung \"Test\" am 17.05.2024 um 09:05 Uhr.", "",
                        "Anzahl der fehlenden Dateien:", "", "Summe: 0"};
  check.SaveCountFile();

  for (const std::string& failure :
       store::CloseStores(kDefinitionName, 10, 20, dataDir + kSettingsFile))
    Print({"close", failure});
  PrintBoxes(boxes);
}

void Synchronise(const std::string& tree) {
  RecordingBoxPresenter boxes;
  RecordingLauncher launcher;
  for (const std::vector<std::string>& fields : RunSync(tree)) Print(fields);
  PrintBoxes(boxes);
}

// One operation; 2 when the arguments name none.
int RunOperation(const std::vector<std::string>& args) {
  if (args.size() < 2) return 2;
  const std::string& operation = args[0];
  const std::string& tree = args[1];
  if (operation == "run-full" || operation == "run-supplementary")
    Run(tree, operation == "run-full");
  else if (operation == "check")
    Check(tree);
  else if (operation == "complete" && args.size() == 3)
    Complete(tree, args[2]);
  else if (operation == "clean")
    Clean(tree);
  else if (operation == "save")
    Save(tree);
  else if (operation == "sync-prepare")
    PrepareSync(tree);
  else if (operation == "sync")
    Synchronise(tree);
  else
    return 2;
  Backups.reset();
  std::cout.flush();
  return 0;
}

// One job in a child of the server: its output files, whether leaks are looked for, its
// fault library settings, its operation. The child ends with exit, so the library
// writes its report.
[[noreturn]] void RunJob(const std::vector<std::string>& fields) {
  const auto separator = std::find(fields.begin(), fields.end(), "--");
  if (fields.size() < 3 || separator < fields.begin() + 3) _exit(2);
  const int output = open(fields[0].c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int errors = open(fields[1].c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (output < 0 || errors < 0 || dup2(output, 1) < 0 || dup2(errors, 2) < 0) _exit(2);
  for (auto assignment = fields.begin() + 3; assignment != separator; ++assignment)
    putenv(const_cast<char*>(assignment->c_str()));
  if (void* configure = dlsym(RTLD_DEFAULT, "FaultInjectionConfigure"))
    reinterpret_cast<void (*)()>(configure)();
  const int code = RunOperation(std::vector<std::string>(separator + 1, fields.end()));
  // The leak sanitizer's check costs as much as a small operation.
  if (fields[2] == "1" && __lsan_do_leak_check) __lsan_do_leak_check();
  exit(code);
}

// Reads jobs from the standard input, one a line, its fields separated by tabs: the
// output file, the error file, "1" to look for leaks (when the leak sanitizer is built
// in and does not look at exit) or "0", the fault library's variables as NAME=value,
// "--", the operation's arguments. Each runs in a child of this process, which starts only once
// however many jobs there are; for each, "done <exit code>" is written (-1 when the
// child did not end normally).
int Serve() {
  for (std::string line; std::getline(std::cin, line);) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    std::cout.flush();
    const pid_t child = fork();
    if (child == 0) RunJob(fields);
    int status = 0;
    while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const int code = child > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::cout << "done " << code << std::endl;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  SetClockForTesting(&FixedNow);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "serve") return Serve();
  const int code = RunOperation(args);
  if (code == 2) std::cerr << "usage: fault_driver <operation> <tree> [rows] | serve\n";
  return code;
}
