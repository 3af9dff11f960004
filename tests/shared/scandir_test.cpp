/*
 * Exercises a directory scan that fills a sorted text list and reports the extensions it met as
 * one text of lines separated by carriage returns. The fixture joins a real temporary tree, a
 * recording display and the scanner. Scan drives the display while it walks, and a test steers the
 * walk from inside those callbacks by clearing Running, which the scanner looks at when it enters
 * a directory. The results are read in two places: the extension text comes back through a
 * parameter, while the file entries stay in the scanner, which is itself the list.
 */
#include "shared/scandir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shared/platform/filetime.h"
#include "shared/textutil.h"
#include "shared/timeproc.h"
#include "tests/support/childprocess.h"
#include "tests/support/filefixtures.h"
#include "tests/support/tempdir.h"

using namespace platform;
using namespace shared;

namespace {

// Records what the scan shows; a test can press "Abbrechen" at a chosen point.
class FakeScanDisplay : public ScanDisplay {
 public:
  void ShowAndFocus() override {
    visible = true;
    ++shows;
  }
  void hideDialog() override { visible = false; }
  void pump() override {
    ++pumps;
    // An empty std::function throws when called, so tests without a hook need this check. The hook
    // runs inside the scan, which lets a test cancel or start another scan in the middle of it.
    if (onPump) onPump();
  }
  void showDirectory(const std::string& directory) override {
    // Recorded before the comparison, so the directory in which a test cancels still appears in
    // the list. The comparison is exact: the start directory arrives as it was passed,
    // subdirectories arrive with a trailing slash.
    directories.push_back(directory);
    if (directory == cancelWhileReading) Running = false;
  }
  void showFileCount(int32_t count) override { counts.push_back(count); }

  bool visible = false;
  int shows = 0;
  int pumps = 0;
  std::function<void()> onPump;
  std::string cancelWhileReading;  // "Abbrechen" while this directory's files are read
  std::vector<std::string> directories;
  std::vector<int32_t> counts;
};

// Splits at each carriage return, so n of them give n + 1 lines: ".*\r.TXT" becomes ".*" and
// ".TXT". A carriage return at the end would show up as an additional empty line and fail the
// comparisons.
std::vector<std::string> Lines(const std::string& extensions) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t cr; (cr = extensions.find('\r', start)) != std::string::npos; start = cr + 1)
    lines.push_back(extensions.substr(start, cr - start));
  lines.push_back(extensions.substr(start));
  return lines;
}

// Copies in the list's own iteration order, which is what the order tests compare. A scanner can
// be passed too.
std::vector<std::string> Entries(const TListe& list) { return {list.begin(), list.end()}; }

struct ScanResult {
  int32_t result;
  std::vector<std::string> lines;
  int32_t count;
};

class ScanDirTest : public ::testing::Test {
 protected:
  ScanResult scan(const std::string& directory, bool recursive = true) {
    // The initial text proves that Scan replaces the parameter: if it appended, the first line
    // would begin with "untouched".
    std::string extensions = "untouched";
    int32_t result = scanner.Scan(directory, "*.*", extensions, recursive);
    return {result, Lines(extensions), scanner.count()};
  }

  TempDir dir;
  FakeScanDisplay display;
  // Must stay below display, because members are constructed in declaration order and the scanner
  // is given a reference to it.
  tScanDir scanner{display};
};

TEST(TListeTest, KeepsTextsInByteOrderWithPrefixesFirst) {
  TListe list;
  for (const char* text : {"b", "ab", "a", "B", "a", ""}) list.Add(text);
  // 'B' (0x42) sorts before 'a' (0x61), so this is plain byte order and not alphabetical order.
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"", "B", "a", "a", "ab", "b"}));
  EXPECT_EQ(list.count(), 6);
}

TEST(TListeTest, SameTextTwiceCountsTwiceAndClearEmpties) {
  TListe list;
  EXPECT_TRUE(list.IsEmpty());
  list.Add("x");
  list.Add("x");
  EXPECT_EQ(list.count(), 2);
  EXPECT_FALSE(list.IsEmpty());
  list.Clear();
  EXPECT_EQ(list.count(), 0);
  EXPECT_TRUE(list.IsEmpty());
}

TEST(TListeTest, CutsTextsAt255Characters) {
  std::string umlauts;
  for (int i = 0; i < 300; ++i) umlauts += "ä";
  TListe list;
  list.Add(umlauts);
  list.Add(std::string(255, 'x'));
  ASSERT_EQ(list.count(), 2);
  // The x text comes first although it was added second: 'x' is 0x78 and "ä" begins with 0xC3. The
  // umlauts take two bytes each, so the limit of 255 counts characters; the kept text is 510 bytes
  // long.
  EXPECT_EQ(CharCount(*list.begin()), 255u);
  EXPECT_EQ(*list.begin(), std::string(255, 'x'));
  EXPECT_EQ(CharCount(*std::next(list.begin())), 255u);
}

TEST_F(ScanDirTest, AddUpperUsesLatinCaseRules) {
  scanner.AddUpper("grüße.doc");
  EXPECT_EQ(Entries(scanner), (std::vector<std::string>{"GRÜßE.DOC"}));
}

TEST_F(ScanDirTest, EmptyDirectoryGivesOnlyTheWildcardLine) {
  ScanResult r = scan(dir.path());
  EXPECT_EQ(r.result, tScanDir::kComplete);
  EXPECT_EQ(r.lines, (std::vector<std::string>{".*"}));
  EXPECT_EQ(r.count, 0);
  EXPECT_TRUE(scanner.IsEmpty());
}

// Each directory's files come before its subdirectories, so nesting fixes the order
// in which the files are met.
TEST_F(ScanDirTest, ExtensionLinesFollowTheSubstringRule) {
  // An extension gets a line only if it does not already occur inside the text gathered so far.
  // ".DOC" is contained in ".DOCX" and is dropped when it comes second; in the opposite order both
  // are kept. Only the part from the last dot counts, and a name ending in a dot has no extension.
  struct Case {
    std::vector<std::string> filesInMeetingOrder;
    std::vector<std::string> lines;
  } cases[] = {
      {{"a.docx", "b.doc", "c.txt"}, {".*", ".DOCX", ".TXT"}},
      {{"b.doc", "a.docx", "c.txt"}, {".*", ".DOC", ".DOCX", ".TXT"}},
      {{"readme", "x.", ".profile"}, {".*", ".PROFILE"}},
      {{"Brief.Txt", "notiz.TXT", "archiv.tar.gz"}, {".*", ".TXT", ".GZ"}},
  };
  for (const Case& c : cases) {
    TempDir tree;
    std::string level;
    for (const std::string& name : c.filesInMeetingOrder) {
      tree.writeFile(level + name, "x");
      // Puts each file one level deeper than the one before: "a.docx", "d/b.doc", "d/d/c.txt".
      level += "d/";
    }
    std::string extensions;
    EXPECT_EQ(scanner.Scan(tree.path(), "*.*", extensions, true), tScanDir::kComplete);
    EXPECT_EQ(Lines(extensions), c.lines) << c.filesInMeetingOrder[0];
    // The same scanner serves all cases, so a count of 3 each time also shows that a scan starts
    // with an emptied list.
    EXPECT_EQ(scanner.count(), 3) << "files without extension are listed too";
  }
}

TEST_F(ScanDirTest, AnExtensionWithALineBreakIsLeftOut) {
  // It could be no line of the pattern file.
  dir.writeFile("a.b\nc", "");
  // A carriage return is the separator of the extension text itself, so this name would also break
  // the splitting in Lines.
  dir.writeFile("d.e\rf", "");
  dir.writeFile("g.txt", "");
  EXPECT_EQ(scan(dir.path()).lines, (std::vector<std::string>{".*", ".TXT"}));
}

TEST_F(ScanDirTest, ExtensionIsCutAt20Characters) {
  dir.writeFile("f.abcdefghijklmnopqrstuvwxy", "");
  // The dot is not counted: 20 letters, A to T, follow it.
  EXPECT_EQ(scan(dir.path()).lines, (std::vector<std::string>{".*", ".ABCDEFGHIJKLMNOPQRST"}));
}

TEST_F(ScanDirTest, HiddenFilesCountButHiddenSubdirectoriesAreNotSearched) {
  dir.writeFile(".versteckt.abc", "");
  dir.writeFile(".geheim/innen.xyz", "");
  dir.writeFile("offen/datei.txt", "");
  ScanResult r = scan(dir.path());
  EXPECT_EQ(r.result, tScanDir::kComplete);
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(r.lines, (std::vector<std::string>{".*", ".ABC", ".TXT"}));
  // The count alone would not reveal a hidden directory that was entered but yielded nothing, so
  // the announced directories are checked as well.
  for (const std::string& shown : display.directories)
    EXPECT_EQ(shown.find(".geheim"), std::string::npos) << shown;
}

TEST_F(ScanDirTest, NotRecursiveTakesOnlyTheDirectoryItself) {
  dir.writeFile("oben.txt", "");
  dir.writeFile("unter/unten.doc", "");
  ScanResult r = scan(dir.path(), false);
  EXPECT_EQ(r.count, 1);
  EXPECT_EQ(r.lines, (std::vector<std::string>{".*", ".TXT"}));
  EXPECT_EQ(display.directories, (std::vector<std::string>{dir.path()}));
}

TEST_F(ScanDirTest, MaskAppliesToFilesOnly) {
  dir.writeFile("a.txt", "");
  dir.writeFile("b.doc", "");
  // "sub.d" does not match "*.txt" and is entered all the same, unlike in CountFilesBelow, where
  // the mask also selects the directories.
  dir.writeFile("sub.d/c.txt", "");
  std::string extensions;
  EXPECT_EQ(scanner.Scan(dir.path(), "*.txt", extensions, true), tScanDir::kComplete);
  EXPECT_EQ(scanner.count(), 2);
  EXPECT_EQ(Lines(extensions), (std::vector<std::string>{".*", ".TXT"}));
}

TEST_F(ScanDirTest, FileEntryHoldsNameDirectoryTimeAndLowSizeInUpperCase) {
  dir.writeFile("Brief.txt", "");
  std::filesystem::resize_file(dir / "Brief.txt", 0xC0000005ull);  // sparse, beyond 2^31
  // Must come after the resize, which sets the modification time itself.
  SetTimes(dir / "Brief.txt", LocalTime(2005, 3, 1, 9, 5, 8), 0);

  scan(dir.path());
  // Four fields joined by carriage returns. The size keeps only its low 32 bits, read as signed:
  // 0xC0000005 is written as -1073741819. The even second matters because DOS times have a
  // resolution of two seconds.
  std::string expected = "BRIEF.TXT\r" + AnsiUpperCase(dir.path() + "/") + "\r" +
                         IntText(PackDosTime(2005, 3, 1, 9, 5, 8)) + "\r" +
                         IntText(static_cast<int32_t>(0xC0000005u));
  EXPECT_EQ(Entries(scanner), (std::vector<std::string>{expected}));
}

TEST_F(ScanDirTest, ShowsEachDirectoryAsPassedAndTheRunningCount) {
  dir.writeFile("a.txt", "");
  dir.writeFile("unter/b.txt", "");
  dir.writeFile("unter/c.txt", "");
  scan(dir.path());
  EXPECT_EQ(display.directories, (std::vector<std::string>{dir.path(), dir / "unter/"}));
  // Shown once per directory, when its walk has finished.
  EXPECT_EQ(display.counts, (std::vector<int32_t>{3, 3}));
  EXPECT_EQ(display.shows, 1);
  EXPECT_FALSE(display.visible);
}

TEST_F(ScanDirTest, CancelTakesEffectWhenTheNextDirectoryIsEntered) {
  dir.writeFile("a.txt", "");
  dir.writeFile("eins/b.doc", "");
  dir.writeFile("eins/zwei/c.pdf", "");
  // Clears Running when "eins/" is announced. Its file b.doc is still taken, and the scan stops on
  // the way into "zwei", so ".PDF" is absent.
  display.cancelWhileReading = dir / "eins/";
  ScanResult r = scan(dir.path());
  EXPECT_EQ(r.result, tScanDir::kCancelled);
  EXPECT_EQ(r.count, 2) << "the files of the directory being read are still taken";
  EXPECT_EQ(r.lines, (std::vector<std::string>{".*", ".TXT", ".DOC"}));
  EXPECT_FALSE(display.visible);
}

TEST_F(ScanDirTest, CancelInTheLastDirectoryStillCompletes) {
  dir.writeFile("a.txt", "");
  dir.writeFile("eins/b.doc", "");
  // No directory is left to enter after this one, so the cleared flag is never looked at again and
  // the result is complete.
  display.cancelWhileReading = dir / "eins/";
  ScanResult r = scan(dir.path());
  EXPECT_EQ(r.result, tScanDir::kComplete);
  EXPECT_EQ(r.count, 2);
}

TEST_F(ScanDirTest, CancelBeforeTheFirstDirectoryFindsNothing) {
  dir.writeFile("a.txt", "");
  // Works only if Scan does not set Running again between pumping and entering the first
  // directory.
  display.onPump = [&] { display.Running = false; };
  ScanResult r = scan(dir.path());
  EXPECT_EQ(r.result, tScanDir::kCancelled);
  EXPECT_EQ(r.lines, (std::vector<std::string>{".*"}));
  EXPECT_EQ(r.count, 0);
}

TEST_F(ScanDirTest, SecondScanIsRefusedWhileOneRuns) {
  dir.writeFile("a.txt", "");
  dir.writeFile("eins/b.doc", "");
  FakeScanDisplay otherDisplay;
  tScanDir other(otherDisplay);
  std::string otherExtensions = "untouched";
  int32_t otherResult = 0;
  display.onPump = [&] {
    // Zero stands for "not tried yet", so the hook starts the second scan once, however often the
    // first one pumps.
    if (otherResult == 0) otherResult = other.Scan(dir.path(), "*.*", otherExtensions, true);
  };
  ScanResult r = scan(dir.path());
  // The two scanners share neither object nor display, so the refusal must rest on state common to
  // all scanners. A refused scan leaves its output text alone and does not show its dialog.
  EXPECT_EQ(otherResult, tScanDir::kCancelled);
  EXPECT_EQ(otherExtensions, "untouched");
  EXPECT_EQ(otherDisplay.shows, 0);
  EXPECT_EQ(r.result, tScanDir::kComplete);
  EXPECT_EQ(r.lines, (std::vector<std::string>{".*", ".TXT", ".DOC"}));

  // Once the first has ended, a new scan runs.
  EXPECT_EQ(other.Scan(dir.path(), "*.*", otherExtensions, true), tScanDir::kComplete);
}

TEST_F(ScanDirTest, UnreadableDirectoryIsPassedOver) {
  dir.writeFile("a.txt", "");
  dir.writeFile("zu/b.doc", "");
  ASSERT_EQ(chmod((dir / "zu").c_str(), 0), 0);
  // The ordinary user must be able to read the outer directory, so that only "zu" is closed to it.
  // Root would pass over the permission bits, hence the change of user for the scan.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string result = RunAsOrdinaryUser([&] {
    const ScanResult r = scan(dir.path());
    std::string text = std::to_string(r.result) + " " + std::to_string(r.count);
    for (const std::string& line : r.lines) text += " " + line;
    return text;
  });
  EXPECT_EQ(result, std::to_string(tScanDir::kComplete) + " 1 .* .TXT");
}

}  // namespace
