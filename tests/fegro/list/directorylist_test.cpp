/*
 * Drives the cleaner's directory list from loading fegro.dat through adding, sorting, counting and
 * cleaning to saving it again. The fixture makes a temporary folder the working directory, which
 * is where the list finds and writes its file, so a test prepares that file, calls the list and
 * reads the file or the rows back. Rows are numbered from 1, and their marker tells a usable
 * directory (a blank) from a missing or refused one and from a cleaned one. Two recording classes
 * stand in for the window and note the state at the moment of each call, which makes the order of
 * steps testable. Cases that depend on file permissions run in a child process as an ordinary
 * user.
 */
#include "fegro/list/directorylist.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <locale>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/fegro/fixtures.h"
#include "tests/support/childprocess.h"
#include "tests/support/environment.h"
#include "tests/support/tempdir.h"

using namespace fegro;
using namespace platform;

namespace {

// Each test gets a new folder, working directory and list. The members are destroyed in reverse
// order, so the process leaves the temporary folder before temp itself goes.
class DirectoryListTest : public ::testing::Test {
 protected:
  // A directory below the temporary folder, created with the given files.
  std::string MakeDirectory(const std::string& name, int files = 0) {
    temp.makeDir(name);
    for (int i = 0; i < files; ++i) temp.writeFile(name + "/f" + std::to_string(i), "x");
    return temp / name;
  }
  // Walks all rows, free ones included, so the result has RowCount entries and not FilledCount.
  std::vector<std::string> Directories(const DirectoryList& shown) {
    std::vector<std::string> directories;
    for (int row = 1; row <= shown.RowCount(); ++row)
      directories.push_back(shown.Row(row).directory);
    return directories;
  }
  std::vector<std::string> SavedLines() { return CrLfLines(temp.readFile("fegro.dat")); }

  TempDir temp;
  WorkingDirectory cwd{temp.path()};
  DirectoryList list;
};

TEST_F(DirectoryListTest, StartsWithFreeRowsAndSavesTitlePlusOneLinePerRow) {
  EXPECT_EQ(list.RowCount(), 26);
  EXPECT_EQ(list.FilledCount(), 0);
  ASSERT_EQ(list.SaveList(), 0);
  std::vector<std::string> expected{"Verzeichnisse"};
  // The title plus 26 free rows, each saved as an empty line, make 27 lines.
  expected.resize(27);
  EXPECT_EQ(SavedLines(), expected);
}

TEST_F(DirectoryListTest, MissingFileLeavesTheListEmpty) {
  list.LoadList();
  EXPECT_EQ(list.FilledCount(), 0);
  EXPECT_EQ(list.RowCount(), 26);
}

TEST_F(DirectoryListTest, LoadSkipsTheFirstLineAndBlankLines) {
  const std::string first = MakeDirectory("first");
  const std::string a = MakeDirectory("a");
  const std::string b = MakeDirectory("b");
  // Line 1 is a directory here: it is ignored all the same. Mixed line ends.
  temp.writeFile("fegro.dat", first + "\r\n" + a + "\r\n\r\n \t\n" + b + "\r");
  list.LoadList();
  // Of the five lines the first is passed over and the empty one and the one of blank and tab are
  // dropped, which leaves a and b in rows 1 and 2. The lone CR at the end closes the line of b and
  // is not part of its name.
  EXPECT_EQ(list.FilledCount(), 2);
  EXPECT_EQ(list.Row(1).directory, a);
  EXPECT_EQ(list.Row(2).directory, b);
  EXPECT_TRUE(list.IsFree(3));
  EXPECT_FALSE(list.IsInList(first));
}

TEST_F(DirectoryListTest, LoadKeepsTheLineUntrimmed) {
  const std::string a = MakeDirectory("a");
  temp.writeFile("fegro.dat", "Verzeichnisse\r\n " + a + "\r\n");
  list.LoadList();
  // Trimming here would turn the entry into the existing folder a, which cleaning would then
  // empty. Only comparisons between entries ignore the outer blanks.
  EXPECT_EQ(list.Row(1).directory, " " + a);
  EXPECT_EQ(list.Row(1).marker, kMarkerMissing);  // the blank belongs to the path
}

// The directories need not exist: a row is filled for a missing one too. Thirty entries exceed the
// 26 starting rows, so the list grows to exactly 30 and the saved file has no empty lines at its
// end.
TEST_F(DirectoryListTest, ThirtyDirectoriesGrowTheListAndSaveAsThirtyOneLines) {
  std::string content = "Verzeichnisse\r\n";
  std::vector<std::string> expected{"Verzeichnisse"};
  for (int i = 0; i < 30; ++i) {
    std::string directory = "/nowhere/d" + std::to_string(i);
    content += directory + "\r\n";
    expected.push_back(directory);
  }
  temp.writeFile("fegro.dat", content);
  list.LoadList();
  EXPECT_EQ(list.RowCount(), 30);
  EXPECT_EQ(list.FilledCount(), 30);
  ASSERT_EQ(list.SaveList(), 0);
  EXPECT_EQ(SavedLines(), expected);
}

TEST_F(DirectoryListTest, AddDirectoryCountsFilesOrMarksMissing) {
  const std::string existing = MakeDirectory("tree", 3);
  temp.writeFile("tree/sub/one", "1");
  temp.writeFile("tree/sub/.two", "2");
  list.AddDirectory(existing);
  list.AddDirectory(temp / "missing");
  temp.writeFile("plain", "not a directory");
  list.AddDirectory(temp / "plain");

  EXPECT_EQ(list.Row(1).marker, " ");
  // Files f0, f1 and f2 plus sub/one and the hidden sub/.two make 5, so the count goes into
  // subfolders and includes dot files.
  EXPECT_EQ(list.Row(1).count, "5");
  // Row 2 does not exist and row 3 is a plain file; both get the same marker, and an empty count
  // rather than 0.
  for (int row : {2, 3}) {
    EXPECT_EQ(list.Row(row).marker, kMarkerMissing) << row;
    EXPECT_EQ(list.Row(row).count, "") << row;
  }
  EXPECT_EQ(list.FilledCount(), 3);
}

// Growth happens only when no free row is left: the 26th entry still fits, the next one adds a
// single row.
TEST_F(DirectoryListTest, AddDirectoryGrowsByOneRowWhenFull) {
  for (int i = 0; i < 26; ++i) list.AddDirectory("/nowhere/" + std::to_string(i));
  EXPECT_EQ(list.RowCount(), 26);
  list.AddDirectory("/nowhere/27");
  EXPECT_EQ(list.RowCount(), 27);
  EXPECT_EQ(list.Row(27).directory, "/nowhere/27");
}

TEST_F(DirectoryListTest, AddDirectoriesCountsAddedPresentAndRefused) {
  list.AddDirectory("/nowhere/A");
  // The counts stand for added, already present and refused, in this order. All cases work on the
  // same list, so each builds on the entries of those before it and their order matters.
  struct Case {
    std::vector<std::string> directories;
    DirectoryList::AddCounts counts;
  } cases[] = {
      {{}, {0, 0, 0}},
      {{"/nowhere/B", "/nowhere/C"}, {2, 0, 0}},
      {{"/nowhere/A", " /nowhere/B ", "/nowhere/D"}, {1, 2, 0}},  // compared trimmed
      {{"/nowhere/E", "/nowhere/E"}, {1, 1, 0}},                  // the second is a repeat
      {{"/nowhere/a", "/nowhere/F\nG", "/nowhere/H\r"}, {1, 0, 2}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(list.AddDirectories(c.directories), c.counts) << c.directories.size();
  EXPECT_EQ(Directories(list).size(), 26u);
  // A from the start, then B and C, D, E and the lower-case a make six. That last one is new
  // because case counts, while the two paths with a line break take no row.
  EXPECT_EQ(list.FilledCount(), 6);
  EXPECT_EQ(list.Row(6).directory, "/nowhere/a");
}

TEST_F(DirectoryListTest, RemoveRowMovesTheRowsBelowUp) {
  list.AddDirectory("/nowhere/A");
  list.AddDirectory("/nowhere/B");
  list.RemoveRow(1);
  EXPECT_EQ(list.Row(1).directory, "/nowhere/B");
  // The marker moves up together with its directory, so the row is not left with the cells of the
  // removed one.
  EXPECT_EQ(list.Row(1).marker, kMarkerMissing);
  EXPECT_TRUE(list.IsFree(2));
  EXPECT_EQ(list.RowCount(), 26);
  ASSERT_EQ(list.SaveList(), 0);
  std::vector<std::string> lines = SavedLines();
  ASSERT_EQ(lines.size(), 27u);
  EXPECT_EQ(lines[1], "/nowhere/B");
  // The row freed at the bottom is still saved, as an empty line, which keeps the file at 27
  // lines.
  EXPECT_EQ(lines[2], "");
}

// With no row below to move up, the last row is only emptied. The list does not shrink back to 26
// rows once it has grown.
TEST_F(DirectoryListTest, RemoveRowOfTheLastRowFreesIt) {
  for (int i = 0; i < 27; ++i) list.AddDirectory("/nowhere/" + std::to_string(i));
  list.RemoveRow(27);
  EXPECT_EQ(list.RowCount(), 27);
  EXPECT_EQ(list.FilledCount(), 26);
  EXPECT_EQ(list.Row(27).marker, "");
}

TEST_F(DirectoryListTest, RemoveAllRowsFreesEveryRowAndKeepsTheSize) {
  for (int i = 0; i < 28; ++i) list.AddDirectory("/nowhere/" + std::to_string(i));
  list.RemoveAllRows();
  EXPECT_EQ(list.RowCount(), 28);
  EXPECT_EQ(list.FilledCount(), 0);
  EXPECT_EQ(list.Row(1).marker, "");
  EXPECT_EQ(list.Row(1).count, "");
}

TEST_F(DirectoryListTest, IsInListComparesTrimmedAndCaseSensitive) {
  // Stored with a blank before and a tab after it, so the first match below needs trimming on the
  // side of the list, the second on both sides.
  list.AddDirectory(" /tmp/Temp\t");
  struct Case {
    std::string text;
    bool found;
  } cases[] = {{"/tmp/Temp", true},
               {"  /tmp/Temp ", true},
               {"/tmp/temp", false},
               {"/tmp/Tem", false},
               {"/tmp/Temp/", false}};
  for (const Case& c : cases) EXPECT_EQ(list.IsInList(c.text), c.found) << c.text;
}

TEST_F(DirectoryListTest, SortRowsOrdersWithoutRegardToCaseAndAddGoesBelow) {
  // Same marker for all (all exist), so the directory decides.
  const std::string b = MakeDirectory("b");
  const std::string upperA = MakeDirectory("A");
  const std::string c = MakeDirectory("c");
  list.AddDirectory(b);
  list.AddDirectory(c);
  list.AddDirectory(upperA);
  list.SortRows();
  EXPECT_EQ(list.Row(1).directory, upperA);
  EXPECT_EQ(list.Row(2).directory, b);
  EXPECT_EQ(list.Row(3).directory, c);
  list.AddDirectory("/nowhere");
  // Sorting leaves the free rows below the filled ones, so the next directory lands in row 4 and
  // not among the sorted rows.
  EXPECT_EQ(list.Row(4).directory, "/nowhere");
  EXPECT_EQ(list.FilledCount(), 4);
}

TEST_F(DirectoryListTest, SortRowsPutsRowsWithTheSameMarkerTogether) {
  list.AddDirectory("/nowhere/z");  // "?"
  const std::string y = MakeDirectory("y");
  list.AddDirectory(y);             // " "
  list.AddDirectory("/nowhere/a");  // "?"
  list.SortRows();
  // The marker comes first in the row text; whatever order the locale gives the two
  // markers, the missing directories stay together and in directory order.
  std::vector<std::string> order{list.Row(1).directory, list.Row(2).directory,
                                 list.Row(3).directory};
  // Both orders have a before z although z was added first, and neither lets y come between the
  // two missing ones.
  std::vector<std::string> missingFirst{"/nowhere/a", "/nowhere/z", y};
  std::vector<std::string> missingLast{y, "/nowhere/a", "/nowhere/z"};
  EXPECT_TRUE(order == missingFirst || order == missingLast) << order[0] << order[1] << order[2];
}

TEST_F(DirectoryListTest, RefreshCountsRecountsAndMarksVanishedDirectories) {
  const std::string kept = MakeDirectory("kept", 1);
  const std::string gone = MakeDirectory("gone", 2);
  list.AddDirectory(kept);
  list.AddDirectory(gone);
  // Both changes happen after the directories were added, so only RefreshCounts can notice them:
  // kept goes from one file to two, and gone disappears.
  temp.writeFile("kept/new", "n");
  std::filesystem::remove_all(gone);
  list.RefreshCounts();
  EXPECT_EQ(list.Row(1).count, "2");
  EXPECT_EQ(list.Row(1).marker, " ");
  EXPECT_EQ(list.Row(2).marker, kMarkerMissing);
  // A directory that was missing when it was added has an empty count; one that vanishes later
  // keeps the number it had.
  EXPECT_EQ(list.Row(2).count, "2");  // last count stays
}

TEST_F(DirectoryListTest, SortingComparesMarkerThenDirectoryThenCount) {
  // The German collation passes over punctuation at first, so comparing the row as one
  // text mixed "?" rows among the others.
  const char* german = "de_DE.UTF-8";
  // Constructing a locale by name throws runtime_error if the system lacks it. The test is then
  // skipped, since another collation could order the names differently.
  try {
    std::locale{german};
  } catch (const std::runtime_error&) {
    GTEST_SKIP() << "the locale " << german << " is not installed (scripts/setup makes it)";
  }
  ScopedEnvironment environment;
  environment.set("LC_ALL", german);
  const std::string zebra = MakeDirectory("Zebra", 1);
  const std::string apfel = MakeDirectory("Äpfel", 1);
  // Missing, so marked "?"; by directory alone they fall between the others.
  const std::string mango = temp / "Mango";
  const std::string birne = temp / "Birne";
  list.AddDirectory(mango);
  list.AddDirectory(zebra);
  list.AddDirectory(birne);
  list.AddDirectory(apfel);
  // The second file comes between two additions of the same directory, so Zebra stands in the list
  // with count 1 and with count 2. Marker and directory are equal there, and only the count can
  // decide.
  temp.writeFile("Zebra/second", "2");
  list.AddDirectory(zebra);  // the same directory again, counted anew
  list.SortRows();
  std::vector<std::string> rows;
  for (int row = 1; row <= list.FilledCount(); ++row)
    rows.push_back(list.Row(row).marker + list.Row(row).directory + " " + list.Row(row).count);
  // German collation puts Äpfel before Zebra. By plain bytes it would come after, because the
  // UTF-8 form of Ä starts with a byte above any ASCII letter.
  const std::vector<std::string> existing = {" " + apfel + " 1", " " + zebra + " 1",
                                             " " + zebra + " 2"};
  const std::vector<std::string> missing = {"?" + birne + " ", "?" + mango + " "};
  // Which marker sorts first is left to the locale, so two complete orders are accepted. Within
  // each group the order is fixed.
  std::vector<std::string> existingFirst = existing;
  existingFirst.insert(existingFirst.end(), missing.begin(), missing.end());
  std::vector<std::string> missingFirst = missing;
  missingFirst.insert(missingFirst.end(), existing.begin(), existing.end());
  EXPECT_TRUE(rows == existingFirst || rows == missingFirst) << ::testing::PrintToString(rows);
}

TEST_F(DirectoryListTest, APathWithALineBreakCannotBeAddedAndNeverSplitsTheFile) {
  // A folder named "x", a line break and "." would come back as ".": the working
  // directory.
  const std::string kept = MakeDirectory("kept", 1);
  for (const char* name : {"x\n.", "x\r.", "x\r\n.", "\n"}) {
    const std::string folder = MakeDirectory(name);
    // Refusal is a false result and takes no row, which is why kept alone fills the list
    // afterwards.
    EXPECT_FALSE(list.AddDirectory(folder)) << folder;
  }
  EXPECT_TRUE(list.AddDirectory(kept));
  EXPECT_EQ(list.FilledCount(), 1);
  ASSERT_EQ(list.SaveList(), 0);
  std::vector<std::string> expected{"Verzeichnisse", kept};
  expected.resize(27);
  EXPECT_EQ(SavedLines(), expected);
  // A second list reads the saved file back, to show that one entry went out and one entry comes
  // in.
  DirectoryList again;
  again.LoadList();
  EXPECT_EQ(again.FilledCount(), 1);
}

TEST_F(DirectoryListTest, EntriesThatAreNoAbsolutePathAreMarkedAndNeverEmptied) {
  temp.writeFile("work/inner/file", "i");
  temp.writeFile("work/inner/sub/file", "s");
  temp.writeFile("work/beside/file", "b");
  // With this working directory the relative entries below lead to real folders with files in
  // them. If one were accepted, the cleaning would delete something the checks at the end look
  // for.
  WorkingDirectory inner(temp / "work/inner");
  // Starting with a slash is not enough to pass: a path with "." or ".." as one of its parts is
  // refused too. The entry with the leading blank fails because its first character is no slash.
  const std::vector<std::string> odd = {".",
                                        "./",
                                        "..",
                                        "sub",
                                        "./sub",
                                        "~",
                                        " " + (temp / "work/inner"),
                                        temp / "work/inner/.",
                                        temp / "work/inner/sub/..",
                                        temp / "work/./inner",
                                        temp / "work/../work/beside"};
  std::string content = "Verzeichnisse\r\n\r\n \t\r\n";  // blank lines are skipped
  for (const std::string& line : odd) content += line + "\r\n";
  temp.writeFile("work/inner/fegro.dat", content);
  DirectoryList loaded;
  loaded.LoadList();
  // Nothing may be dropped on loading, or the comparison of row and odd[row - 1] below would be
  // off by one.
  ASSERT_EQ(loaded.FilledCount(), static_cast<int>(odd.size()));
  loaded.CleanAll();
  for (int row = 1; row <= loaded.FilledCount(); ++row) {
    const ListRow& cells = loaded.Row(row);
    EXPECT_EQ(cells.directory, odd[row - 1]);
    // CleanAll leaves the marker of a refused entry as it was, whereas a missing directory with an
    // absolute path is marked cleaned.
    EXPECT_EQ(cells.marker, kMarkerMissing) << cells.directory;
    EXPECT_EQ(cells.check, FolderCheck::kNotAbsolute) << cells.directory;
    EXPECT_EQ(cells.count, "") << cells.directory;
  }
  // The list file lies in the folder that "." names, so it would be lost along with the others.
  for (const char* file :
       {"work/inner/file", "work/inner/sub/file", "work/beside/file", "work/inner/fegro.dat"})
    EXPECT_TRUE(temp.exists(file)) << file;
}

TEST_F(DirectoryListTest, AListThatOthersMayHaveWrittenIsShownButDoesNotCountDown) {
  const std::string a = MakeDirectory("a", 1);
  // No file is a result of its own and does not hold back the countdown.
  EXPECT_EQ(list.LoadList(), ListFile::kMissing);
  EXPECT_TRUE(list.CountdownMayRun());
  struct Case {
    const char* what;
    mode_t mode;
    uid_t owner;
    ListFile found;
  } cases[] = {{"the user's, 0644", 0644, geteuid(), ListFile::kTrusted},
               {"the user's, 0600", 0600, geteuid(), ListFile::kTrusted},
               {"the group may write", 0664, geteuid(), ListFile::kWritableByOthers},
               {"all may write", 0666, geteuid(), ListFile::kWritableByOthers},
               {"another user's", 0644, kOtherUid, ListFile::kForeignOwner},
               {"another user's, only readable", 0444, kOtherUid, ListFile::kForeignOwner}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    temp.writeFile("fegro.dat", "Verzeichnisse\r\n" + a + "\r\n");
    ASSERT_EQ(chmod((temp / "fegro.dat").c_str(), c.mode), 0);
    // A group of -1 leaves the group as it is. Setting the user's own id works without special
    // rights, so only the last two cases depend on root.
    if (chown((temp / "fegro.dat").c_str(), c.owner, static_cast<gid_t>(-1)) != 0) {
      std::cout << "[ SKIPPED  ] handing a file to another user needs root\n";
      continue;
    }
    DirectoryList loaded;
    EXPECT_EQ(loaded.LoadList(), c.found);
    // Of the files tried here, only those that belong to the user and that nobody else may write
    // let the countdown run.
    EXPECT_EQ(loaded.CountdownMayRun(), c.found == ListFile::kTrusted);
    EXPECT_EQ(loaded.Row(1).directory, a);  // shown all the same
    EXPECT_EQ(loaded.Row(1).count, "1");
  }
}

TEST_F(DirectoryListTest, AListThatCannotBeReadIsNeverSavedOver) {
  const std::string a = MakeDirectory("a", 1);
  const std::string content = "Verzeichnisse\r\n" + a + "\r\n";
  temp.writeFile("fegro.dat", content);
  ASSERT_EQ(chmod((temp / "fegro.dat").c_str(), 0), 0);
  // Anybody may replace the file, so that only the rule keeps it.
  ASSERT_EQ(chmod(temp.path().c_str(), 0777), 0);
  // Root reads a file whatever its mode is, so the list has to be loaded as an ordinary user. That
  // happens in a child process, and everything worth checking comes back as one string.
  const std::string result = RunAsOrdinaryUser([] {
    DirectoryList loaded;
    const bool unreadable = loaded.LoadList() == ListFile::kUnreadable;
    class Window : public CountdownWindow {
      void StopCountdown() override {}
      void CloseWindow() override {}
    } window;
    // The whole end of the countdown runs on a list that could not be read. It must neither save
    // an empty list over the file nor delete anything, which the checks after the child confirm.
    EndOfCountdown(loaded, window);
    return std::string(unreadable ? "unreadable" : "read") + " code " +
           std::to_string(loaded.listReadError()) + (loaded.CountdownMayRun() ? " runs" : "");
  });
  EXPECT_EQ(result, "unreadable code 5");
  // The mode is still 0, so the file was not replaced by a new one. Only then is it made readable
  // to compare the content.
  EXPECT_EQ(StatOf(temp / "fegro.dat").st_mode & 07777, 0u);
  ASSERT_EQ(chmod((temp / "fegro.dat").c_str(), 0600), 0);
  EXPECT_EQ(temp.readFile("fegro.dat"), content);
  EXPECT_TRUE(temp.exists("a/f0"));

  // Not a file at all: a directory and a FIFO stay as they are.
  std::filesystem::remove(temp / "fegro.dat");
  temp.makeDir("fegro.dat");
  EXPECT_EQ(list.LoadList(), ListFile::kUnreadable);
  EXPECT_NE(list.SaveList(), 0);
  EXPECT_TRUE(std::filesystem::is_directory(temp / "fegro.dat"));
  std::filesystem::remove(temp / "fegro.dat");
  ASSERT_EQ(mkfifo((temp / "fegro.dat").c_str(), 0600), 0);
  // A new list, because the other one still carries the result of loading the directory. A plain
  // open for reading would wait here for a writer, so the load must recognise the FIFO without
  // blocking.
  DirectoryList fifo;
  EXPECT_EQ(fifo.LoadList(), ListFile::kUnreadable);
  EXPECT_NE(fifo.SaveList(), 0);
  EXPECT_TRUE(std::filesystem::is_fifo(temp / "fegro.dat"));
}

// Records what the window would be told.
class RecordingDisplay : public ListDisplay {
 public:
  explicit RecordingDisplay(const TempDir& temp) : temp_(temp) {}
  void RowChanged(int row) override { events.push_back("row " + std::to_string(row)); }
  void Repaint() override {
    events.push_back("repaint");
    // Notes row 1 at every repaint, whichever row caused it, and whether its file still exists at
    // that moment. The list pointer is null at first because the list takes the display in its
    // constructor and so has to be made after it.
    if (list) shownMarkers.push_back(list->Row(1).marker + (temp_.exists("a/f") ? "+files" : ""));
  }
  std::vector<std::string> events;
  std::vector<std::string> shownMarkers;
  const DirectoryList* list = nullptr;

 private:
  const TempDir& temp_;
};

TEST_F(DirectoryListTest, LoadAndCleanShowEachRowAsTheyGo) {
  temp.writeFile("a/f", "x");
  temp.writeFile("fegro.dat", "Verzeichnisse\r\n" + (temp / "a") + "\r\n/nowhere\r\n");
  RecordingDisplay display(temp);
  DirectoryList shown(&display);
  display.list = &shown;
  shown.LoadList();
  EXPECT_EQ(display.events, (std::vector<std::string>{"row 1", "repaint", "row 2", "repaint"}));
  // Forget what loading recorded, so that the next check sees the repaints of the cleaning alone.
  display.events.clear();
  display.shownMarkers.clear();

  shown.CleanAll();
  // Row 1 shows ">" before its files go, then its new count.
  EXPECT_EQ(display.shownMarkers, (std::vector<std::string>{">+files", ">", ">", ">"}));
  EXPECT_EQ(shown.Row(1).count, "0");
  EXPECT_EQ(shown.Row(2).marker, kMarkerCleaned);
  EXPECT_EQ(shown.Row(2).count, "0");  // missing directory: nothing deleted, 0
}

// Notes at each call whether the file to be deleted is still there and whether the list has been
// saved, so one string tells which steps came before it.
class RecordingWindow : public CountdownWindow {
 public:
  explicit RecordingWindow(const TempDir& temp) : temp_(temp) {}
  void StopCountdown() override { steps.push_back(State("stop")); }
  void CloseWindow() override { steps.push_back(State("close")); }
  std::vector<std::string> steps;

 private:
  std::string State(const std::string& step) {
    return step + (temp_.exists("a/f") ? " files" : " empty") +
           (temp_.exists("fegro.dat") ? " saved" : " unsaved");
  }
  const TempDir& temp_;
};

TEST_F(DirectoryListTest, EndOfCountdownStopsCleansSavesAndClosesInThisOrder) {
  temp.writeFile("a/f", "x");
  list.AddDirectory(temp / "a");
  RecordingWindow window(temp);
  EndOfCountdown(list, window);
  // The countdown stops while nothing has been deleted or saved, and the window closes only when
  // both are done. Closing earlier would show up as "files" or "unsaved" in the second entry.
  EXPECT_EQ(window.steps, (std::vector<std::string>{"stop files unsaved", "close empty saved"}));
  EXPECT_EQ(SavedLines().at(1), temp / "a");
}

TEST_F(DirectoryListTest, SaveReportsAFileThatCannotBeWritten) {
  temp.makeDir("fegro.dat");  // a directory where the file should go
  // No load came before, so the error is from the saving itself and not from an earlier failed
  // read.
  EXPECT_NE(list.SaveList(), 0);
}

}  // namespace
