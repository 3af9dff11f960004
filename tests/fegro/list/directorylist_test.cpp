#include "fegro/list/directorylist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fegro/fixtures.h"
#include "tests/support/tempdir.h"

namespace {

class DirectoryListTest : public ::testing::Test {
 protected:
  // A directory below the temporary folder, created with the given files.
  std::string MakeDirectory(const std::string& name, int files = 0) {
    temp.makeDir(name);
    for (int i = 0; i < files; ++i) temp.writeFile(name + "/f" + std::to_string(i), "x");
    return temp / name;
  }
  std::vector<std::string> Directories(const DirectoryList& list) {
    std::vector<std::string> directories;
    for (int row = 1; row <= list.RowCount(); ++row) directories.push_back(list.Row(row).directory);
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
  EXPECT_EQ(list.Row(1).directory, " " + a);
  EXPECT_EQ(list.Row(1).marker, kMarkerMissing);  // the blank belongs to the path
}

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
  EXPECT_EQ(list.Row(1).count, "5");
  for (int row : {2, 3}) {
    EXPECT_EQ(list.Row(row).marker, kMarkerMissing) << row;
    EXPECT_EQ(list.Row(row).count, "") << row;
  }
  EXPECT_EQ(list.FilledCount(), 3);
}

TEST_F(DirectoryListTest, AddDirectoryGrowsByOneRowWhenFull) {
  for (int i = 0; i < 26; ++i) list.AddDirectory("/nowhere/" + std::to_string(i));
  EXPECT_EQ(list.RowCount(), 26);
  list.AddDirectory("/nowhere/27");
  EXPECT_EQ(list.RowCount(), 27);
  EXPECT_EQ(list.Row(27).directory, "/nowhere/27");
}

TEST_F(DirectoryListTest, RemoveRowMovesTheRowsBelowUp) {
  list.AddDirectory("/nowhere/A");
  list.AddDirectory("/nowhere/B");
  list.RemoveRow(1);
  EXPECT_EQ(list.Row(1).directory, "/nowhere/B");
  EXPECT_EQ(list.Row(1).marker, kMarkerMissing);
  EXPECT_TRUE(list.IsFree(2));
  EXPECT_EQ(list.RowCount(), 26);
  ASSERT_EQ(list.SaveList(), 0);
  std::vector<std::string> lines = SavedLines();
  ASSERT_EQ(lines.size(), 27u);
  EXPECT_EQ(lines[1], "/nowhere/B");
  EXPECT_EQ(lines[2], "");
}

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
  std::vector<std::string> missingFirst{"/nowhere/a", "/nowhere/z", y};
  std::vector<std::string> missingLast{y, "/nowhere/a", "/nowhere/z"};
  EXPECT_TRUE(order == missingFirst || order == missingLast) << order[0] << order[1] << order[2];
}

TEST_F(DirectoryListTest, RefreshCountsRecountsAndMarksVanishedDirectories) {
  const std::string kept = MakeDirectory("kept", 1);
  const std::string gone = MakeDirectory("gone", 2);
  list.AddDirectory(kept);
  list.AddDirectory(gone);
  temp.writeFile("kept/new", "n");
  std::filesystem::remove_all(gone);
  list.RefreshCounts();
  EXPECT_EQ(list.Row(1).count, "2");
  EXPECT_EQ(list.Row(1).marker, " ");
  EXPECT_EQ(list.Row(2).marker, kMarkerMissing);
  EXPECT_EQ(list.Row(2).count, "2");  // last count stays
}

// Records what the window would be told.
class RecordingDisplay : public ListDisplay {
 public:
  explicit RecordingDisplay(const TempDir& temp) : temp_(temp) {}
  void RowChanged(int row) override { events.push_back("row " + std::to_string(row)); }
  void Repaint() override {
    events.push_back("repaint");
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
  display.events.clear();
  display.shownMarkers.clear();

  shown.CleanAll();
  // Row 1 shows ">" before its files go, then its new count.
  EXPECT_EQ(display.shownMarkers, (std::vector<std::string>{">+files", ">", ">", ">"}));
  EXPECT_EQ(shown.Row(1).count, "0");
  EXPECT_EQ(shown.Row(2).marker, kMarkerCleaned);
  EXPECT_EQ(shown.Row(2).count, "0");  // missing directory: nothing deleted, 0
}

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
  EXPECT_EQ(window.steps, (std::vector<std::string>{"stop files unsaved", "close empty saved"}));
  EXPECT_EQ(SavedLines().at(1), temp / "a");
}

TEST_F(DirectoryListTest, SaveReportsAFileThatCannotBeWritten) {
  temp.makeDir("fegro.dat");  // a directory where the file should go
  EXPECT_NE(list.SaveList(), 0);
}

}  // namespace
