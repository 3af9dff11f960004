// fegro.dat as the cleaner loads it: line 1 and blank lines passed over, every other
// line a row of its own, as it was written, in file order; the rows saved and loaded
// again unchanged. Loading only looks at the listed folders; nothing is emptied.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "fegro/list/directorylist.h"
#include "shared/platform/textfile.h"
#include "shared/textutil.h"
#include "tests/fuzz/fuzzing.h"

namespace {

// The scratch folder as working directory while it lives.
class InScratchDir {
 public:
  InScratchDir() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(fuzzing::ScratchDir());
  }
  ~InScratchDir() { std::filesystem::current_path(previous_); }
  InScratchDir(const InScratchDir&) = delete;
  InScratchDir& operator=(const InScratchDir&) = delete;

 private:
  std::filesystem::path previous_;
};

// The corpus reaches the scratch folder through the descriptor kScratchFd, as
// /dev/fd/999/sub (a folder holding one file), since its path differs in every run.
// Lines that name real folders would make the fuzzer count them, /proc and /usr at
// length.
constexpr int kScratchFd = 999;

bool MakeCountedFolder() {
  std::filesystem::create_directory(fuzzing::ScratchDir() + "sub");
  fuzzing::WriteInput(fuzzing::ScratchDir() + "sub/datei", "x");
  const int fd = open(fuzzing::ScratchDir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd >= 0 && dup2(fd, kScratchFd) == kScratchFd && close(fd) == 0;
}

std::vector<std::string> Directories(const fegro::DirectoryList& list) {
  std::vector<std::string> directories;
  for (int row = 1; row <= list.FilledCount(); ++row)
    directories.push_back(list.Row(row).directory);
  return directories;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fegro::DirectoryList;
  static const bool counted = MakeCountedFolder();
  FUZZ_CHECK(counted);
  const InScratchDir inScratchDir;
  fuzzing::WriteInput(DirectoryList::kFileName,
                      std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<std::string> lines;
  FUZZ_CHECK(platform::ReadTextFile(DirectoryList::kFileName, lines));
  std::vector<std::string> expected;
  for (size_t i = 1; i < lines.size(); ++i)
    if (!shared::TrimText(lines[i]).empty()) expected.push_back(lines[i]);

  DirectoryList list;
  FUZZ_CHECK(list.LoadList() == fegro::ListFile::kTrusted && list.CountdownMayRun());
  FUZZ_CHECK(Directories(list) == expected);
  FUZZ_CHECK(list.RowCount() ==
             std::max(DirectoryList::kStartRows, static_cast<int>(expected.size())));
  for (int row = 1; row <= list.RowCount(); ++row) {
    const fegro::ListRow& cells = list.Row(row);
    if (row > list.FilledCount()) {
      FUZZ_CHECK(list.IsFree(row));
      continue;
    }
    // A row is counted exactly when its folder may be emptied, and marked "?" otherwise.
    const bool cleanable = cells.check == platform::FolderCheck::kCleanable;
    FUZZ_CHECK(cells.marker == (cleanable ? " " : fegro::kMarkerMissing));
    // No folder name holds a NUL: such a line must not reach the folder before it.
    FUZZ_CHECK(!cleanable || cells.directory.find('\0') == std::string::npos);
    FUZZ_CHECK(cleanable ? !cells.count.empty() &&
                               cells.count.find_first_not_of("0123456789") == std::string::npos
                         : cells.count.empty());
  }

  // Saved: the title, then one line per row; loaded again: the same directories.
  FUZZ_CHECK(list.SaveList() == 0);
  std::vector<std::string> saved;
  FUZZ_CHECK(platform::ReadTextFile(DirectoryList::kFileName, saved));
  FUZZ_CHECK(saved.size() == static_cast<size_t>(list.RowCount()) + 1 &&
             saved[0] == DirectoryList::kTitle);
  DirectoryList reloaded;
  reloaded.LoadList();
  FUZZ_CHECK(Directories(reloaded) == expected);
  return 0;
}
