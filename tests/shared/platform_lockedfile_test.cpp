/*
 * Checks changing a file under a lock, where a callback receives the present bytes and returns the
 * new ones. A missing file is handed over as empty bytes, and returning empty bytes removes the
 * file, so absent and empty mean the same to the callback. The last test lets two processes change
 * one file at once and counts what is left.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "shared/platform/errorcodes.h"
#include "shared/platform/lockedfile.h"
#include "tests/support/tempdir.h"

using namespace platform;

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ChangeFileLocked, MakesChangesAndRemovesTheFileForEmptyBytes) {
  TempDir dir;
  const std::string path = dir / "liste.dat";
  // A start value other than "" shows that the callback really ran and was given empty bytes.
  std::string seen = "unset";
  const auto append = [&](const std::string& line) {
    return ChangeFileLocked(path, [&](const std::string& bytes) {
      seen = bytes;
      return bytes + line + "\n";
    });
  };

  ASSERT_EQ(append("eins"), 0);
  EXPECT_EQ(seen, "") << "no file: no bytes";
  ASSERT_EQ(append("zwei"), 0);
  EXPECT_EQ(dir.readFile("liste.dat"), "eins\nzwei\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Dropping the five bytes of "eins\n" leaves five of ten, so an old tail would remain if the
  // file were only overwritten.
  ASSERT_EQ(ChangeFileLocked(path, [](const std::string& bytes) { return bytes.substr(5); }), 0);
  EXPECT_EQ(dir.readFile("liste.dat"), "zwei\n") << "a shorter file is cut";
  ASSERT_EQ(ChangeFileLocked(path, [](const std::string&) { return std::string(); }), 0);
  EXPECT_FALSE(dir.exists("liste.dat"));
  ASSERT_EQ(ChangeFileLocked(path, [](const std::string&) { return std::string(); }), 0);
  EXPECT_FALSE(dir.exists("liste.dat")) << "nothing made for nothing";
}

TEST(ChangeFileLocked, RefusesWhatIsNoRegularFile) {
  TempDir dir;
  dir.makeDir("ordner");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink("anderswo", (dir / "verweis").c_str()), 0);
  // Stays false only if the callback is not called for any of the three refused entries.
  bool changed = false;
  const auto change = [&](const std::string& bytes) {
    changed = true;
    return bytes + "x";
  };
  EXPECT_NE(ChangeFileLocked(dir / "ordner", change), 0);
  EXPECT_EQ(ChangeFileLocked(dir / "fifo", change), kErrorAccessDenied);
  EXPECT_NE(ChangeFileLocked(dir / "verweis", change), 0) << "a link is never written through";
  EXPECT_FALSE(dir.exists("anderswo"));
  EXPECT_FALSE(changed);
}

// Two processes that change the file at the same time lose none of each other's
// changes, also when one of them removes the file now and then.
TEST(ChangeFileLocked, ProcessesChangingAtOnceKeepEveryChange) {
  TempDir dir;
  const std::string path = dir / "liste.dat";
  constexpr int kChanges = 100;
  const auto append = [&](const std::string& line) {
    return ChangeFileLocked(path, [&](const std::string& bytes) { return bytes + line + "\n"; });
  };
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int code = 0;
    for (int i = 0; i < kChanges && code == 0; ++i) code = append("kind " + std::to_string(i));
    // _exit ends the child without the exit handlers it copied from the parent, and its status
    // carries the first error code, if there was one.
    _exit(code);
  }
  // The parent takes what the file holds now and then, removing it.
  std::string taken;
  for (int i = 0; i < kChanges; ++i) {
    ASSERT_EQ(append("eltern " + std::to_string(i)), 0);
    // Ten times, at i = 9, 19 and so on up to 99, the parent collects the bytes and empties the
    // file in one locked change, so no line can slip in between.
    if (i % 10 == 9) {
      ASSERT_EQ(ChangeFileLocked(path,
                                 [&](const std::string& bytes) {
                                   taken += bytes;
                                   return std::string();
                                 }),
                0);
    }
  }
  int status = 0;
  // The child must have ended before the rest is read, or its last lines could be missed.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // The file may be gone if the parent's last removal came after the child's last line.
  std::vector<std::string> lines =
      Lines(taken + (dir.exists("liste.dat") ? dir.readFile("liste.dat") : ""));
  EXPECT_EQ(lines.size(), 2u * kChanges);
  std::sort(lines.begin(), lines.end());
  // Each appended line is unique, so the count of 200 shows that nothing was lost only if no line
  // occurs twice. Sorting brings equal lines together, which std::unique needs to find them.
  EXPECT_EQ(std::unique(lines.begin(), lines.end()), lines.end());
}

}  // namespace
