// What the benchmarks of the engine share: the generated trees, the boxes and launcher
// that never block, a stopwatch, and one timed run of the engine through a given
// display.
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
#include <utility>
#include <vector>

#include "arkivo/engine/backuprun.h"
#include "arkivo/engine/checkdisplay.h"
#include "arkivo/engine/completiondisplay.h"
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

// Spreads files of 1 to 16 KiB over the directories in turn, some of them hidden. A
// directory that gets no file is not made (a backup leaves empty ones out).
inline void FillDirectories(const std::vector<fs::path>& directories, int files) {
  Random random;
  for (size_t i = 0; i < directories.size() && i < static_cast<size_t>(files); ++i)
    fs::create_directories(directories[i]);
  for (int i = 0; i < files; ++i) {
    const fs::path& directory = directories[static_cast<size_t>(i) % directories.size()];
    const std::string name = (i % 17 == 0 ? ".datei" : "datei") + std::to_string(i) +
                             (i % 3 == 0   ? ".txt"
                              : i % 3 == 1 ? ".doc"
                                           : ".dat");
    WriteRandomFile(directory / name, 1024 + random.next() % (15 * 1024 + 1), random);
  }
}

// The deep shape: 20 x 10 nested directories, a few files at the upper levels.
inline void GenerateSmall(const fs::path& root, int files) {
  std::vector<fs::path> directories = {root};
  for (int top = 0; top < 20; ++top) {
    const fs::path upper = root / ("ordner" + std::to_string(top));
    directories.push_back(upper);
    for (int sub = 0; sub < 10; ++sub)
      directories.push_back(upper / ("teil" + std::to_string(sub)));
  }
  FillDirectories(directories, files);
}

// The wide shape of a photo library: years, months and days below the root (four
// levels in all), the files in the days' directories only, about 90 to a directory at
// 100,000 files.
inline void GenerateWide(const fs::path& root, int files) {
  std::vector<fs::path> directories;
  for (int year = 0; year < 10; ++year) {
    const fs::path yearDirectory = root / ("jahr" + std::to_string(2010 + year));
    for (int month = 1; month <= 12; ++month) {
      const fs::path monthDirectory = yearDirectory / ("monat" + std::to_string(month));
      for (int day = 1; day <= 9; ++day)
        directories.push_back(monthDirectory / ("tag" + std::to_string(day)));
    }
  }
  FillDirectories(directories, files);
}

inline void GenerateLarge(const fs::path& root, int files, int mebibytes) {
  Random random;
  fs::create_directories(root);
  for (int i = 0; i < files; ++i)
    WriteRandomFile(root / ("gross" + std::to_string(i) + ".bin"),
                    static_cast<size_t>(mebibytes) << 20, random);
}

// ------------------------------------------------------------------ the run

// Seconds and processor seconds (of every thread) from its start; on a busy machine the
// processor's time shows what a part costs more steadily than the clock's.
struct Stopwatch {
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  std::clock_t processor = std::clock();
  double seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
  }
  double processorSeconds() const {
    return static_cast<double>(std::clock() - processor) / CLOCKS_PER_SEC;
  }
};

// Answers "Ja" to the target question and to the question before a restore, "Nein" to
// everything else; prints every box.
class BenchBoxes : public shared::BoxPresenter {
 public:
  void beep() override {}
  void showInformation(const std::string& text) override { std::cerr << "box: " << text << "\n"; }
  void showPlain(const std::string& text) override { std::cerr << "box: " << text << "\n"; }
  bool askQuestion(const std::string& text, shared::Answer) override {
    std::cerr << "question: " << text << "\n";
    return text.starts_with("Das Zielverzeichnis ") || text.ends_with(" Dateien wiederherstellen?");
  }
};

// The check engine alone: one row, nothing shown, messages never let through.
class NoCheckWindow : public engine::CheckDisplay {
 public:
  NoCheckWindow(std::string source, std::string target)
      : source_(std::move(source)), target_(std::move(target)) {}
  int rowCount() const override { return 1; }
  std::string sourceDirectory(int) const override { return source_; }
  std::string targetDirectory(int) const override { return target_; }
  void setRowResult(int, const std::string&) override {}
  std::string definitionName() const override { return "Bench"; }
  void setDirectoryText(const std::string&) override {}
  void setSourceTotal(int32_t) override {}
  void setCopyTotals(int32_t, int32_t) override {}
  void setMissingFigure(int32_t, bool) override {}
  void switchToRunning() override {}
  void switchToFinished() override {}
  void pump() override {}

 private:
  std::string source_, target_;
};

// The completion engine alone: nothing shown, messages never let through.
class NoCompletionWindow : public engine::CompletionDisplay {
 public:
  void clearRows() override {}
  void addRow(const engine::CompletionRow&) override {}
  void removeRow(size_t) override {}
  void setRowTicked(size_t, bool) override {}
  void setRowCountText(size_t, const std::string&) override {}
  void keepRowInView(size_t) override {}
  void showSelection(int32_t, bool) override {}
  void switchToRunning() override {}
  void switchToFinished() override {}
  void pump() override {}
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

  // The source's directory in the target, as the main window names it.
  std::string target() const { return AddBackslash(targetRoot) + LastLevel(source); }
  // A supplementary run's last backup is now, so nothing written before counts as
  // changed.
  int64_t cutOff() const { return full ? engine::kNeverBackedUp : platform::FileClockNow(); }
};

// What a run needs beside its display, for as long as it lives: the boxes, the
// launcher and the definition "Bench" as the current one.
class RunSetting {
 public:
  explicit RunSetting(const RunOptions& options) {
    if (!options.flush) platform::SetFileSystemFlushForTesting([](int) { return 0; });
    shared::SetBoxPresenter(&boxes_);
    shared::SetLauncher(&launcher_);
    Backups = std::make_unique<tBackups>();
    CurrentBackup = Backups->AddBackup("Bench", options.targetRoot, 0.0, 0.0);
  }
  ~RunSetting() {
    Backups.reset();
    shared::SetBoxPresenter(nullptr);
    shared::SetLauncher(nullptr);
  }
  RunSetting(const RunSetting&) = delete;
  RunSetting& operator=(const RunSetting&) = delete;

 private:
  BenchBoxes boxes_;
  NoLauncher launcher_;
};

// Times runBackup() and prints "engine_seconds=<s> cpu_seconds=<s> copied=<n>
// status=<RunStatus>" (and " pumps=<n>" when pumps is given); returns the process's
// exit code. The processor's seconds (of all threads) show what a part costs more
// steadily than the clock's on a busy machine.
template <typename RunBackup>
int TimeRun(RunBackup runBackup, const engine::BackupRun& run, const int* pumps = nullptr) {
  const Stopwatch started;
  runBackup();
  std::printf("engine_seconds=%.4f cpu_seconds=%.4f copied=%d status=%d", started.seconds(),
              started.processorSeconds(), run.TotalCopied, run.RunStatus);
  if (pumps) std::printf(" pumps=%d", *pumps);
  std::printf("\n");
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
