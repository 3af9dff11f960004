// Synchronisation benchmark: runs one synchronisation of two trees through the engine
// alone (no window, no Qt), and changes files in a tree the way a user would. Timed by
// run_sync_bench.sh as whole processes against rsync -au run in both directions.
//
//   sync_bench generate <dir> <files> [wide|empty]
//   sync_bench change <dir> <every> <offset>
//   sync_bench run <first dir> <second dir> <data dir> [--no-flush]
//
// "generate" makes the tree of small files of run_backup_bench (deep; "wide": the photo
// library's shape; "empty": that shape with empty files, for the size of a state),
// last written a year ago. "change" rewrites every file whose place in the tree's
// sorted listing is <offset> modulo <every>, with new content of another size, written
// a minute from now. "run" synchronises the pair as the synchronisation "Bench" of the
// data directory (made there at its first run; its state lies in the two trees, so the
// first run on new trees compares their contents, and every later run decides from
// the state) and prints "engine_seconds=<s> copied=<n> status=<RunStatus>
// complete=<1 when the pair went through without an error> state_bytes=<size of the
// first directory's state file>"; --no-flush leaves out the flush of what was written.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "arkivo/engine/syncrun.h"
#include "arkivo/engine/syncstate.h"
#include "arkivo/store/backups.h"
#include "bench/backup_bench.h"
#include "shared/platform/filecopy.h"

namespace {

namespace fs = std::filesystem;

class SilentSyncDisplay : public engine::SyncDisplay {
 public:
  void setResultCell(int, const std::string&) override {}
  void setCurrentFileText(const std::string&) override {}
  void setCountText(const std::string&) override {}
  void switchToRunning() override {}
  void switchToFinished() override {}
  void pump() override {}
};

void Generate(const fs::path& root, int files, const std::string& shape) {
  if (shape == "empty") {
    // The wide shape's directories, each file empty.
    for (int i = 0; i < files; ++i) {
      const fs::path directory = root / ("jahr" + std::to_string(2010 + i % 10)) /
                                 ("monat" + std::to_string(1 + i / 10 % 12)) /
                                 ("tag" + std::to_string(1 + i / 120 % 9));
      fs::create_directories(directory);
      std::ofstream(directory / ("foto" + std::to_string(i) + ".jpg"));
    }
  } else if (shape == "wide") {
    bench::GenerateWide(root, files);
  } else {
    bench::GenerateSmall(root, files);
  }
  const auto written = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) fs::last_write_time(entry.path(), written);
}

void Change(const fs::path& root, size_t every, size_t offset) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file() && !engine::IsStateFileName(entry.path().filename().string()))
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  bench::Random random;
  random.state += offset;
  const auto written = fs::file_time_type::clock::now() + std::chrono::minutes(1);
  for (size_t i = offset; i < files.size(); i += every) {
    bench::WriteRandomFile(files[i], 512 + random.next() % 4096, random);
    fs::last_write_time(files[i], written);
  }
}

int Run(const std::string& first, const std::string& second, const std::string& dataDir,
        bool flush) {
  if (!flush) platform::SetFileSystemFlushForTesting([](int) { return 0; });
  bench::BenchBoxes boxes;
  bench::NoLauncher launcher;
  shared::SetBoxPresenter(&boxes);
  shared::SetLauncher(&launcher);
  SetDataDirForTesting(AddBackslash(dataDir));

  const auto start = std::chrono::steady_clock::now();
  store::SyncStore store;
  store.Load();
  if (store.Count() == 0) store.Add("Bench", {{first, second}});
  const auto before = store.Get(0).pairs[0].lastSync;
  SilentSyncDisplay display;
  engine::SyncRun run(display, store);
  run.RunSync(0);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;

  const store::SyncPair& pair = store.Get(0).pairs[0];
  const bool complete = pair.lastSync && pair.lastSync != before;
  std::error_code ignored;
  const auto stateBytes =
      fs::file_size(fs::path(first) / engine::StateFileName(pair.identity), ignored);
  std::printf("engine_seconds=%.4f copied=%d status=%d complete=%d state_bytes=%lld\n",
              seconds.count(), run.TotalCopied, run.RunStatus, complete ? 1 : 0,
              ignored ? -1LL : static_cast<long long>(stateBytes));
  shared::SetBoxPresenter(nullptr);
  shared::SetLauncher(nullptr);
  SetDataDirForTesting(std::string());
  return run.RunStatus == 0 && complete ? 0 : 1;
}

int Usage() {
  std::cerr << "usage: sync_bench generate <dir> <files> [wide|empty]\n"
               "       sync_bench change <dir> <every> <offset>\n"
               "       sync_bench run <first dir> <second dir> <data dir> [--no-flush]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if ((args.size() == 3 || args.size() == 4) && args[0] == "generate") {
    Generate(args[1], std::stoi(args[2]), args.size() == 4 ? args[3] : "deep");
    return 0;
  }
  if (args.size() == 4 && args[0] == "change") {
    Change(args[1], std::stoul(args[2]), std::stoul(args[3]));
    return 0;
  }
  if ((args.size() == 4 || (args.size() == 5 && args[4] == "--no-flush")) && args[0] == "run")
    return Run(args[1], args[2], args[3], args.size() == 4);
  return Usage();
}
