/*
 * Checks what a backup run does once copying is over: the log it writes, the question after
 * errors, the editor it starts and the date it stores. The tests share RunFixture under another
 * name. Each puts rows into the display double, calls RunBackup, and then compares the log with
 * what the box, launcher and display doubles recorded. Sources that don't exist serve as the cheap
 * way to provoke an error.
 */
#include <filesystem>

#include "arkivo/store/backups.h"
#include "shared/clock.h"
#include "shared/datevalue.h"
#include "shared/errorbox.h"
#include "shared/platform/textfile.h"
#include "tests/arkivo/engine/runfixture.h"

using namespace platform;
using namespace shared;

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

using RunReportTest = RunFixture;

TEST_F(RunReportTest, FirstRunWithoutErrorsWritesFiveCodePageLinesEndedByCrLf) {
  display.name = "Müll & Co";
  dir.writeFile("src/D/a", "a");
  dir.writeFile("src/D/b", "b");
  AddRow(dir / "src/D");

  run.RunBackup();

  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(LogPath(), bytes));
  // The raw bytes are compared because LogLines would convert the text and split it, hiding both
  // the encoding and the line ends. In code page 1252 the "ü" is the single byte FC, where UTF-8
  // would need two.
  EXPECT_EQ(bytes,
            "Datensicherung \"M\xFCll & Co\" am 17.05.2024 um 09:05 Uhr.\r\n"
            "(Vorhergehende Sicherung: keine)\r\n"
            "\r\n"
            "Es sind keine Fehler aufgetreten.\r\n"
            "2 Dateien wurden kopiert.\r\n");
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_TRUE(launcher.starts.empty());
}

TEST_F(RunReportTest, NamesWithLineBreaksStayOnTheirLineOfTheLog) {
  display.name = "Zwei\nZeilen";
  AddRow(dir / "src/Fe\r\nhlt");  // missing
  run.RunBackup();
  // Each line break character becomes one space: "\n" in the name gives one, "\r\n" in the path
  // gives two.
  EXPECT_EQ(LogLines(), (Lines{"Datensicherung \"Zwei Zeilen\" am 17.05.2024 um 09:05 Uhr.",
                               kNoPreviousLine, "", "Folgende Fehler sind aufgetreten:", "",
                               "Das Startverzeichnis " + (dir / "src/Fe  hlt") +
                                   " existiert nicht. Es konnten keine Dateien aus diesem "
                                   "Verzeichnis kopiert werden.",
                               "0 Dateien wurden kopiert."}));
}

TEST_F(RunReportTest, EachRunReplacesTheLogAndNamesThePreviousBackup) {
  AddRow(dir / "src/D");
  dir.makeDir("src/D");
  dir.makeDir("target/Anderes");  // the target root is no bare folder
  run.RunBackup();                // nothing to copy
  EXPECT_EQ(LogLines(), (Lines{TitleLine(), kNoPreviousLine, "",
                               "Es sind keine Fehler aufgetreten.", "0 Dateien wurden kopiert."}));

  // One millisecond before 15:00 shows that the minute is cut off and not rounded: log and store
  // both say 14:59.
  SetClockForTesting([] { return EncodeDate(2024, 5, 18) + EncodeTime(14, 59, 59, 999); });
  dir.writeFile("src/D/neu", "x");
  run.RunBackup();

  // The previous backup named here is the first run at 09:05, which counted as a backup although
  // it copied nothing.
  EXPECT_EQ(LogLines(), (Lines{"Datensicherung \"Test\" am 18.05.2024 um 14:59 Uhr.",
                               PreviousLine("17.05.2024", "09:05"), "",
                               "Es sind keine Fehler aufgetreten.", "1 Datei wurde kopiert."}));
  EXPECT_EQ(StoredDate(), "18.05.2024");
  EXPECT_EQ(StoredTime(), "14:59");
}

// Errors: the question; "Ja" shows the log in the text editor and switches the quit
// option off, "Nein" leaves it, so the program may end right after the run.
TEST_F(RunReportTest, QuestionAfterErrorsDecidesAboutTheEditorAndTheQuitOption) {
  struct Case {
    bool answer;
    Lines calls;
    size_t starts;
  };
  for (const Case& c : {Case{true, {"running", "finished", "quit off"}, 1},
                        Case{false, {"running", "finished", "close 3"}, 0}}) {
    // The doubles outlive a pass of the loop, so the records of the first answer would otherwise
    // be counted with the second.
    display.rows.clear();
    display.calls.clear();
    boxes.boxes.clear();
    launcher.starts.clear();
    AddRow(dir / "src/Fehlt");
    display.quitOption = true;
    boxes.answers = {c.answer};

    run.RunBackup();

    EXPECT_EQ(boxes.boxes,
              (std::vector<RecordedBox>{
                  {RecordedBox::Question,
                   "Es sind Fehler aufgetreten. Wollen Sie die entsprechenden Meldungen ansehen?",
                   false}}));
    EXPECT_EQ(display.calls, c.calls) << c.answer;
    ASSERT_EQ(launcher.starts.size(), c.starts);
    // With "Nein" the launcher recorded nothing, so there is no first start to look at.
    if (c.starts) {
      EXPECT_EQ(launcher.starts[0], (RecordedStart{"notepad.exe", LogPath(), "", 5}));
    }
    EXPECT_EQ(display.quitOption, !c.answer);
  }
}

TEST_F(RunReportTest, EditorStartFallsBackToTheFileAssociationOnlyOn31) {
  // 30 and 32 lie directly beside 31 and show that neither a smaller nor a larger result triggers
  // the second start.
  for (int result : {31, 2, 30, 32, 42}) {
    launcher.starts.clear();
    // The first result answers the editor start, the second the start through the file
    // association, if there is one.
    launcher.results = {result, 2};
    boxes.answers = {true};
    display.rows = {{dir / "src/Fehlt", Target() + "/Fehlt"}};

    run.RunBackup();

    std::vector<RecordedStart> expected = {{"notepad.exe", LogPath(), "", 5}};
    // The second start names the log itself as the thing to open and passes no parameters.
    if (result == 31) expected.push_back({LogPath(), "", "", 5});
    EXPECT_EQ(launcher.starts, expected) << result;
  }
}

TEST_F(RunReportTest, LogThatCannotBeWrittenIsReportedAndEndsTheEndSteps) {
  AddRow(dir / "src/D");
  dir.writeFile("src/D/a", "a");
  display.quitOption = true;
  // A directory stands where the log belongs, so no file can be opened for writing there. The
  // entry inside keeps it from being removed like an empty one.
  fs::create_directories(LogPath() + "/blocks-the-log");

  run.RunBackup();

  EXPECT_EQ(boxes.boxes,
            (std::vector<RecordedBox>{{RecordedBox::Information,
                                       ApplyLineBreakRule("Das Protokoll " + LogPath() +
                                                          " konnte nicht geschrieben werden."),
                                       true}}));
  // Neither "quit off" nor a close call follows, although the quit option is on.
  EXPECT_EQ(display.calls, (Lines{"running", "finished"}));
  // This is how the 0.0 from SetUp reads as a date: the failed log kept the new backup date from
  // being stored, while the copied file stays in the target.
  EXPECT_EQ(StoredDate(), "30.12.1899");
  EXPECT_EQ(dir.readFile("target/D/a"), "a");
}

}  // namespace
