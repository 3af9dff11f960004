// Backup run benchmark: generates source trees and runs full and supplementary backups
// through the engine alone (no window, no Qt: the engine and the file copies), timed by
// run_backup_bench.sh as whole processes against cp -a and rsync -a on the same trees.
// run_backup_display_bench adds the run dialog's display.
//
//   run_backup_bench generate-small <dir> <files>
//   run_backup_bench generate-wide <dir> <files>
//   run_backup_bench generate-large <dir> <files> <MiB each>
//   run_backup_bench run <full|supplementary> <source dir> <target root> [--no-flush]
//   run_backup_bench define <program folder> <name> <target root> <source dir>...
//
// generate-small makes the deep shape (20 x 10 nested directories), generate-wide a
// photo library's (1,080 directories four levels deep, files only in the lowest).
// "run" prints "engine_seconds=<s> copied=<n> status=<RunStatus> pumps=<n>".
// --no-flush leaves out the run's flush of the target to disk (its figure is compared
// with cp -a without sync). "define" stores a definition never backed up in the data
// folder beside a copy of arkivo in the program folder, for the command line's figures.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench/backup_bench.h"
#include "shared/platform/textfile.h"

namespace {

// Shows nothing; counts the message passes.
class SilentDisplay : public engine::RunDisplay {
 public:
  SilentDisplay(std::string source, std::string target)
      : source_(std::move(source)), target_(std::move(target)) {}

  int rowCount() const override { return 1; }
  std::string sourceDirectory(int) const override { return source_; }
  std::string targetDirectory(int) const override { return target_; }
  void setResultCell(int, const std::string&) override {}
  void setCurrentFileText(const std::string&) override {}
  void setCountText(const std::string&) override {}
  void switchToRunning() override {}
  void switchToFinished() override {}
  void pump() override { ++pumps; }
  bool checkDirDate() const override { return false; }
  bool quitOptionOn() const override { return false; }
  void switchOffQuitOption() override {}
  void closeSoThatProgramEnds() override {}
  std::string definitionName() const override { return "Bench"; }

  int pumps = 0;

 private:
  std::string source_, target_;
};

int Usage() {
  std::cerr << "usage: run_backup_bench generate-small|generate-wide <dir> <files>\n"
               "       run_backup_bench generate-large <dir> <files> <MiB each>\n"
               "       run_backup_bench run <full|supplementary> <source> <target root>"
               " [--no-flush]\n"
               "       run_backup_bench define <program folder> <name> <target root>"
               " <source>...\n";
  return 2;
}

// Appends the definition to those stored in the program folder's data folder.
int Define(const std::string& programFolder, const std::string& name, const std::string& target,
           const std::vector<std::string>& sources) {
  SetDataDirForTesting(programFolder + "/AKDaten/");
  tBackups stored;
  if (!stored.LoadBackups()) return 1;
  const int32_t index = stored.AddBackup(name, target, 0.0, 0.0);
  if (platform::WriteTextFile(DataDir() + stored.GetDirListName(index), sources) != 0) return 1;
  return stored.SaveBackups() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "generate-small") {
    bench::GenerateSmall(args[1], std::stoi(args[2]));
    return 0;
  }
  if (args.size() == 3 && args[0] == "generate-wide") {
    bench::GenerateWide(args[1], std::stoi(args[2]));
    return 0;
  }
  if (args.size() == 4 && args[0] == "generate-large") {
    bench::GenerateLarge(args[1], std::stoi(args[2]), std::stoi(args[3]));
    return 0;
  }
  if (args.size() >= 5 && args[0] == "define")
    return Define(args[1], args[2], args[3],
                  std::vector<std::string>(args.begin() + 4, args.end()));
  bench::RunOptions options;
  if (!bench::ReadRunArguments(args, options, [](const std::string&) { return false; }))
    return Usage();
  const bench::RunSetting setting(options);
  SilentDisplay display(options.source, options.target());
  engine::BackupRun run(display);
  run.FullBackup = options.full;
  run.CutOff = options.cutOff();
  return bench::TimeRun([&] { run.RunBackup(); }, run, &display.pumps);
}
