/*
 * Checks the comparison of two entries, each named relative to an open directory descriptor. The
 * answer comes in two parts: the return value is 0 or an error code, and the verdict goes into a
 * bool passed by reference. Each test builds its entries below a and b in a temporary folder and
 * opens both directories before comparing.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "shared/platform/errorcodes.h"
#include "shared/platform/fdguard.h"
#include "shared/platform/filecompare.h"
#include "tests/support/tempdir.h"

using namespace platform;

namespace {

TEST(CompareEntries, FilesByTheirBytesLinksByTheirText) {
  TempDir dir;
  const std::string big(600000, 'x');  // more than one piece read at a time
  std::string bigChangedAtTheEnd = big;
  // Both files keep the same length and differ in the last byte alone, so neither their sizes nor
  // their first piece can tell them apart.
  bigChangedAtTheEnd.back() = 'y';
  dir.writeFile("a/gleich", "derselbe Inhalt");
  dir.writeFile("b/gleich", "derselbe Inhalt");
  dir.writeFile("a/anders", "Inhalt A");
  dir.writeFile("b/anders", "Inhalt B");
  dir.writeFile("a/kuerzer", "kurz");
  dir.writeFile("b/kuerzer", "kürzer");
  dir.writeFile("a/gross", big);
  dir.writeFile("b/gross", bigChangedAtTheEnd);
  dir.writeFile("a/leer", "");
  dir.writeFile("b/leer", "");
  // The file's bytes equal the link's text, so only the kind of the entries makes them differ.
  dir.writeFile("a/datei-oder-verweis", "ziel");
  std::filesystem::create_symlink("ziel", dir / "b/datei-oder-verweis");
  std::filesystem::create_symlink("dorthin", dir / "a/verweis");
  std::filesystem::create_symlink("dorthin", dir / "b/verweis");
  std::filesystem::create_symlink("hierhin", dir / "a/anderer-verweis");
  std::filesystem::create_symlink("dorthin", dir / "b/anderer-verweis");
  const FdGuard a(open((dir / "a").c_str(), O_RDONLY | O_DIRECTORY));
  const FdGuard b(open((dir / "b").c_str(), O_RDONLY | O_DIRECTORY));

  struct Case {
    std::string name;
    bool same;
  } cases[] = {{"gleich", true},   {"anders", false},
               {"kuerzer", false}, {"gross", false},
               {"leer", true},     {"datei-oder-verweis", false},
               {"verweis", true},  {"anderer-verweis", false}};
  for (const Case& c : cases) {
    // Starting from the opposite of the expected verdict catches a call that returns 0 without
    // setting it.
    bool same = !c.same;
    EXPECT_EQ(CompareEntries(a.get(), c.name, b.get(), c.name, same), 0) << c.name;
    EXPECT_EQ(same, c.same) << c.name;
  }
}

TEST(CompareEntries, MissingAndSpecialEntriesAreErrorsAndNeverOpened) {
  TempDir dir;
  dir.writeFile("a/datei", "x");
  dir.writeFile("b/datei", "x");
  // A plain open of a FIFO for reading waits for a writer, so opening it here would hang the test.
  ASSERT_EQ(mkfifo((dir / "b/fifo").c_str(), 0600), 0);
  dir.writeFile("a/fifo", "x");
  const FdGuard a(open((dir / "a").c_str(), O_RDONLY | O_DIRECTORY));
  const FdGuard b(open((dir / "b").c_str(), O_RDONLY | O_DIRECTORY));
  bool same = false;
  EXPECT_EQ(CompareEntries(a.get(), "datei", b.get(), "fehlt", same), kErrorFileNotFound);
  EXPECT_EQ(CompareEntries(a.get(), "fifo", b.get(), "fifo", same), kErrorAccessDenied);
}

}  // namespace
