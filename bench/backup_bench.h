// What both backup run benchmarks share: the generated trees, the boxes and launcher
// that never block, and one timed run of the engine through a given display.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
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

namespace bench {

namespace fs = std::filesystem;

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

inline void WriteRandomFile(const fs::path& path, size_t size, Random& random) {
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
inline void GenerateSmall(const fs::path& root, int files) {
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

inline void GenerateLarge(const fs::path& root, int files, int mebibytes) {
  Random random;
  fs::create_directories(root);
  for (int i = 0; i < files; ++i)
    WriteRandomFile(root / ("gross" + std::to_string(i) + ".bin"),
                    static_cast<size_t>(mebibytes) << 20, random);
}

// ------------------------------------------------------------------ the run

// A run display that counts the engine's message passes.
class CountingDisplay : public engine::RunDisplay {
 public:
  int pumps = 0;
};

// Answers "Ja" to the target question and "Nein" to everything else; prints every box.
class BenchBoxes : public shared::BoxPresenter {
 public:
  void beep() override {}
  void showInformation(const std::string& text) override { std::cerr << "box: " << text << "\n"; }
  void showPlain(const std::string& text) override { std::cerr << "box: " << text << "\n"; }
  bool askQuestion(const std::string& text) override {
    std::cerr << "question: " << text << "\n";
    return text.starts_with("Das Zielverzeichnis ");
  }
};

class NoLauncher : public shared::Launcher {
 public:
  int startFile(const std::string&, const std::string&, const std::string&, int) override {
    return 42;
  }
  void exploreFolder(const std::string&) override {}
};

struct RunOptions {
  bool full = true;
  std::string source;
  std::string targetRoot;
  bool flush = true;  // false leaves out the run's flush of the target to disk
};

// Runs one backup of options.source below options.targetRoot through the display that
// makeDisplay(source, target directory) builds, and prints
// "engine_seconds=<s> copied=<n> status=<RunStatus> pumps=<n>".
template <typename MakeDisplay>
int RunBackupBench(const RunOptions& options, MakeDisplay makeDisplay) {
  if (!options.flush) platform::SetFileSystemFlushForTesting([](int) { return 0; });
  BenchBoxes boxes;
  NoLauncher launcher;
  shared::SetBoxPresenter(&boxes);
  shared::SetLauncher(&launcher);
  Backups = std::make_unique<tBackups>();
  CurrentBackup = Backups->AddBackup("Bench", options.targetRoot, 0.0, 0.0);

  std::unique_ptr<CountingDisplay> display =
      makeDisplay(options.source, AddBackslash(options.targetRoot) + LastLevel(options.source));
  engine::BackupRun run(*display);
  run.FullBackup = options.full;
  // Supplementary: the last backup is now, so nothing written before counts as changed.
  if (!run.FullBackup) run.CutOff = platform::PackedFileTime(std::time(nullptr));

  const auto start = std::chrono::steady_clock::now();
  run.RunBackup();
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;

  std::printf("engine_seconds=%.4f copied=%d status=%d pumps=%d\n", seconds.count(),
              run.TotalCopied, run.RunStatus, display->pumps);
  display.reset();
  Backups.reset();
  shared::SetBoxPresenter(nullptr);
  shared::SetLauncher(nullptr);
  return run.RunStatus == 0 ? 0 : 1;
}

// Reads "run <full|supplementary> <source> <target root> [options]" into options;
// each further argument goes to takeOption, which says whether it knew it.
template <typename TakeOption>
bool ReadRunArguments(const std::vector<std::string>& args, RunOptions& options,
                      TakeOption takeOption) {
  if (args.size() < 4 || args[0] != "run" || (args[1] != "full" && args[1] != "supplementary"))
    return false;
  options.full = args[1] == "full";
  options.source = args[2];
  options.targetRoot = args[3];
  for (size_t i = 4; i < args.size(); ++i) {
    if (args[i] == "--no-flush")
      options.flush = false;
    else if (!takeOption(args[i]))
      return false;
  }
  return true;
}

}  // namespace bench
