// Cleaner benchmark: empties a folder of small files in nested folders through the
// cleaner's own deletion (DeleteDirectoryContents, with every check of a listed
// folder) and times it as a whole process against `rm -rf` of the same contents.
// Each pair of runs gets two fresh trees made alike; which tool goes first alternates
// from pair to pair; `sync` runs before every timed run. Prints every pair, the
// medians and their ratio, and the load average before and after.
//
//   clean_bench [files] [pairs]    the comparison (default 20000 files, 9 pairs)
//   clean_bench clean <folder>     empties the folder as the cleaner does
//
// BENCH_DIR says where the trees go (default /tmp). On a disk the figures hold the
// disk's own work (journal, discard) and vary with other load; on a tmpfs
// (BENCH_DIR=/dev/shm) they show the walk and its system calls.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "fegro/list/folders.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

// 20 folders of 10 folders of 5 folders below the top, the files spread over all
// levels, 0 to 4 KiB each, some hidden.
void GenerateTree(const fs::path& top, int files) {
  std::vector<fs::path> folders = {top};
  for (int a = 0; a < 20; ++a) {
    const fs::path upper = top / ("ordner" + std::to_string(a));
    folders.push_back(upper);
    for (int b = 0; b < 10; ++b) {
      const fs::path middle = upper / ("teil" + std::to_string(b));
      folders.push_back(middle);
      for (int c = 0; c < 5; ++c) folders.push_back(middle / ("stück" + std::to_string(c)));
    }
  }
  for (const fs::path& folder : folders) fs::create_directories(folder);
  const std::string block(4096, 'x');
  uint64_t random = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < files; ++i) {
    random ^= random << 13;
    random ^= random >> 7;
    random ^= random << 17;
    const fs::path& folder = folders[static_cast<size_t>(i) % folders.size()];
    std::ofstream out(folder / ((i % 17 == 0 ? ".datei" : "datei") + std::to_string(i)),
                      std::ios::binary);
    out.write(block.data(), static_cast<std::streamsize>(random % (block.size() + 1)));
    if (!out) throw std::runtime_error("cannot write below " + folder.string());
  }
}

// Seconds from the start of the program to its end.
double TimedRun(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
  argv.push_back(nullptr);
  sync();
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot start " + command[0]);
  int status = 0;
  waitpid(child, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(command[0] + " failed");
  return std::chrono::duration<double>(end - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

int Compare(int files, int pairs) {
  const char* benchDir = std::getenv("BENCH_DIR");
  const fs::path work = fs::path(benchDir ? benchDir : "/tmp") / "fegro-bench";
  fs::remove_all(work);
  const fs::path ours = work / "cleaner";  // emptied, stays
  const fs::path theirs = work / "rm";     // its contents go with rm -rf
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  std::cout << "load before: " << LoadAverage() << "\n"
            << files << " files in 1221 folders, " << pairs << " pairs\n"
            << "pair  first    cleaner s  rm -rf s  ratio\n";
  std::vector<double> cleaner, rm, ratios;
  for (int pair = 0; pair < pairs; ++pair) {
    GenerateTree(ours / "inhalt", files);
    GenerateTree(theirs / "inhalt", files);
    auto runCleaner = [&] { cleaner.push_back(TimedRun({self, "clean", ours.string()})); };
    auto runRm = [&] { rm.push_back(TimedRun({"rm", "-rf", (theirs / "inhalt").string()})); };
    const bool cleanerFirst = pair % 2 == 0;
    if (cleanerFirst) {
      runCleaner();
      runRm();
    } else {
      runRm();
      runCleaner();
    }
    if (!fs::is_empty(ours) || fs::exists(theirs / "inhalt"))
      throw std::runtime_error("a tree was not deleted");
    ratios.push_back(cleaner.back() / rm.back());
    std::printf("%4d  %-7s  %9.4f  %8.4f  %5.2f\n", pair + 1, cleanerFirst ? "cleaner" : "rm",
                cleaner.back(), rm.back(), ratios.back());
  }
  fs::remove_all(work);
  const double cleanerMedian = Median(cleaner);
  const double rmMedian = Median(rm);
  std::printf(
      "median  cleaner %.4f s  rm -rf %.4f s  ratio of medians %.2f, median ratio of "
      "the pairs %.2f (goal at most 1.00)\n",
      cleanerMedian, rmMedian, cleanerMedian / rmMedian, Median(ratios));
  std::cout << "load after: " << LoadAverage() << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 3 && std::string(argv[1]) == "clean") {
      const int32_t failed = DeleteDirectoryContents(argv[2]);
      return failed == 0 ? 0 : 1;
    }
    const int files = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int pairs = argc > 2 ? std::atoi(argv[2]) : 9;
    if (files <= 0 || pairs <= 0) {
      std::cerr << "usage: clean_bench [files] [pairs] | clean_bench clean <folder>\n";
      return 2;
    }
    return Compare(files, pairs);
  } catch (const std::exception& error) {
    std::cerr << "clean_bench: " << error.what() << "\n";
    return 1;
  }
}
