// The program's start and end, with real arkivo processes (and the single-instance
// refusal also in this process, where its beep can be seen).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "arkivo/store/backups.h"
#include "arkivo/store/optio.h"
#include "arkivo/windows/form1.h"
#include "shared/errorbox.h"
#include "shared/platform/process.h"
#include "tests/arkivo/store/handrecord.h"
#include "tests/arkivo/windows/arkivoprocess.h"
#include "tests/support/doubles.h"
#include "tests/support/filefixtures.h"
#include "tests/support/tempdir.h"

using namespace platform;

namespace fs = std::filesystem;
using namespace handrecord;

namespace {

// Stands in the agent's "shown" lines between two tabs, ahead of the window's geometry.
const char kCaption[] = "Arkivo 2.0 (22.02.2003)";
// A record with a name of three blanks and otherwise filled text fields, so that only the name can
// be the reason for dropping it. The zero bytes are built by count, since a literal would end at
// the first one.
const HandRecord kBlankName = {"   ",   "Leer.lst",           "Leer.ext",          "Leer.dat",
                               "/leer", std::string(8, '\0'), std::string(8, '\0')};

// Splits at each tab and keeps empty fields. A "shown" line gives six: the word, the caption, then
// left at index 2, top at 3, width and height. A line without a tab comes back as one field.
std::vector<std::string> Fields(const std::string& logLine) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t tab; (tab = logLine.find('\t', start)) != std::string::npos; start = tab + 1)
    fields.push_back(logLine.substr(start, tab - start));
  fields.push_back(logLine.substr(start));
  return fields;
}

// Every entry below a program folder but the program: a file by its content and
// time, a link by its target.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    // The name is relative to the folder, so only the program at the top is skipped, not
    // AKDaten/arkivo.dat.
    if (name == "arkivo") continue;
    // Asked first, because is_regular_file follows links and would record a link to a file by the
    // file's content.
    if (entry.is_symlink()) {
      entries[name] = "link " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream content;
      content << in.rdbuf();
      // With the time included, a file rewritten with the same bytes also counts as changed.
      entries[name] =
          content.str() + "@" + std::to_string(entry.last_write_time().time_since_epoch().count());
    } else {
      entries[name] = "directory";
    }
  }
  return entries;
}

// Each test gets its own program copy in "prog". The program keeps its settings beside itself and
// its definitions in AKDaten below that folder, so the tests prepare and read files there.
class StartupTest : public ::testing::Test {
 protected:
  StartupTest() {
    InstallProgramCopy(temp / "prog");
    fs::create_directory(runtimeDir);
    fs::permissions(runtimeDir, fs::perms::owner_all);
  }

  // Copies started from the same folder share a data directory and compete for its lock; another
  // folder gives an independent copy. The runtime directory is the same for both.
  ArkivoProcess Start(const std::string& name, const std::string& folder = "prog") {
    return ArkivoProcess(temp / (folder + "/arkivo"), runtimeDir, temp / "agent", name);
  }

  TempDir temp;
  // Initialised from temp and therefore declared after it.
  const std::string runtimeDir = temp / "run";
};

TEST_F(StartupTest, FirstStartCreatesTheDataDirectoryAndCloseWritesTwelveSettingLines) {
  ArkivoProcess arkivo = Start("first");
  ASSERT_TRUE(arkivo.WaitForLog(std::string("shown\t") + kCaption));
  EXPECT_TRUE(fs::is_directory(temp / "prog/AKDaten"));
  EXPECT_FALSE(temp.exists("prog/arkivo.ini")) << "settings are written only at the end";

  arkivo.RequestClose();
  ASSERT_EQ(arkivo.WaitForExit(), 0);
  // The first log line tells where the window really stood; its left and top must come back as the
  // fifth and sixth setting.
  const std::vector<std::string> shown = Fields(arkivo.Log().at(0));
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(CrLfLines(temp.readFile("prog/arkivo.ini")),
            (std::vector<std::string>{"", "0", "0", "0", shown[2], shown[3], "0", "0", "0", "0",
                                      "0", "0"}));
  // No definition was made, so the close leaves no file for them.
  EXPECT_FALSE(temp.exists("prog/AKDaten/arkivo.dat"));
  EXPECT_EQ(arkivo.Log().size(), 1u) << "no box was shown";
}

TEST_F(StartupTest, DefinitionsAndSettingsComeThroughARunAsTheyWere) {
  // Two good records with a blank-named one between them and four bytes at the end that are no
  // whole record. The argument of Bytes fills the bytes without meaning, here with values that
  // must not survive.
  temp.writeFile("prog/AKDaten/arkivo.dat",
                 kBriefe.Bytes('x') + kBlankName.Bytes('\0') + kGruesse.Bytes('\x7F') + "Rest");
  // Fourteen lines, two more than the program's own twelve; the extra ones must come through
  // unchanged. \xF6 is a single byte, "ö" in Windows-1252, which would show a conversion to UTF-8.
  temp.writeFile("prog/arkivo.ini",
                 "Gel\xF6scht\r\n10\r\n20\r\n300\r\n120\r\n80\r\n1\r\n2\r\n3\r\n4\r\n1\r\n1\r\n"
                 "zw\xF6lf\r\ndreizehn\r\n");

  ArkivoProcess arkivo = Start("first");
  // The tab after 80 is part of the pattern, so that a position such as 800 does not match.
  ASSERT_TRUE(arkivo.WaitForLog(std::string("shown\t") + kCaption + "\t120\t80\t"))
      << "window not at the stored position";
  arkivo.RequestClose();
  ASSERT_EQ(arkivo.WaitForExit(), 0);

  // Blank names and the trailing part are gone; the meaningless bytes are zero now.
  EXPECT_EQ(temp.readFile("prog/AKDaten/arkivo.dat"), kBriefe.Bytes('\0') + kGruesse.Bytes('\0'));
  // Line 0: the stored name matches no definition, so none was shown.
  EXPECT_EQ(CrLfLines(temp.readFile("prog/arkivo.ini")),
            (std::vector<std::string>{"", "10", "20", "300", "120", "80", "1", "2", "3", "4", "1",
                                      "1", "zw\xF6lf", "dreizehn"}));
}

TEST_F(StartupTest, SecondCopyShowsTheMessageAndEndsWhileTheFirstRunsOn) {
  temp.writeFile("prog/AKDaten/arkivo.dat", kBriefe.Bytes('\0'));
  ArkivoProcess first = Start("first");
  // Once its window is up the first copy holds the lock; starting the second earlier would leave
  // open which of them is refused.
  ASSERT_TRUE(first.WaitForLog("shown\t"));
  const auto before = Snapshot(temp / "prog");

  ArkivoProcess second = Start("second");
  EXPECT_EQ(second.WaitForExit(), EXIT_FAILURE);
  // The box is the only line, so the second copy showed no window. The agent writes line breaks as
  // a backslash and an "n", hence the doubled backslashes.
  EXPECT_EQ(second.Log(),
            std::vector<std::string>{"box\tInformation\t\\n\\nArkivo wurde bereits gestartet!"});
  // Taken while the first copy was running, so a difference could only come from a file touched
  // during the second start.
  EXPECT_EQ(Snapshot(temp / "prog"), before);

  ASSERT_TRUE(first.Running());
  first.RequestClose();
  ASSERT_EQ(first.WaitForExit(), 0);
  EXPECT_EQ(temp.readFile("prog/AKDaten/arkivo.dat"), kBriefe.Bytes('\0'));
  EXPECT_EQ(CrLfLines(temp.readFile("prog/arkivo.ini")).size(), 12u);
}

// The lock is the data directory's own: another runtime directory does not let a
// second copy in, and copies with data directories of their own run side by side.
TEST_F(StartupTest, OneCopyPerDataDirectoryWhateverTheRuntimeDirectory) {
  InstallProgramCopy(temp / "prog2");
  const std::string otherRuntimeDir = temp / "run2";
  fs::create_directory(otherRuntimeDir);
  ArkivoProcess first = Start("first");
  ASSERT_TRUE(first.WaitForLog("shown\t"));

  // Built without Start, which would pass the shared runtime directory.
  ArkivoProcess second(temp / "prog/arkivo", otherRuntimeDir, temp / "agent", "second");
  EXPECT_EQ(second.WaitForExit(), EXIT_FAILURE);
  EXPECT_EQ(second.Log(),
            std::vector<std::string>{"box\tInformation\t\\n\\nArkivo wurde bereits gestartet!"});

  // The counterpart: the same runtime directory as the first copy but a data directory of its own,
  // so it must not be refused.
  ArkivoProcess beside = Start("beside", "prog2");
  ASSERT_TRUE(beside.WaitForLog("shown\t"));
  EXPECT_TRUE(first.Running());
  for (ArkivoProcess* copy : {&first, &beside}) {
    copy->RequestClose();
    EXPECT_EQ(copy->WaitForExit(), 0);
  }
  EXPECT_TRUE(temp.exists("prog/arkivo.ini"));
  EXPECT_TRUE(temp.exists("prog2/arkivo.ini"));
}

// A program file replaced while the program runs (a rebuild, an upgrade) leaves the
// settings where they were: beside the program's path, not "arkivo (deleted).ini".
TEST_F(StartupTest, SettingsGoBesideTheProgramAfterItsFileWasReplaced) {
  ArkivoProcess arkivo = Start("first");
  ASSERT_TRUE(arkivo.WaitForLog("shown\t"));
  // Removed, not overwritten: on Linux the process runs on from the unlinked file, and
  // /proc/self/exe then reads with " (deleted)" at its end.
  fs::remove(temp / "prog/arkivo");
  InstallProgramCopy(temp / "prog");
  arkivo.RequestClose();
  ASSERT_EQ(arkivo.WaitForExit(), 0);

  EXPECT_EQ(CrLfLines(temp.readFile("prog/arkivo.ini")).size(), 12u);
  // The complete list, so a settings file under any other name would be noticed.
  EXPECT_EQ(ListNames(temp / "prog"),
            (std::vector<std::string>{"AKDaten", "arkivo", "arkivo.ini"}));
}

TEST_F(StartupTest, FileThatCannotBeReadEndsTheStartWithoutSavingAnything) {
  // Each round has its own program folder, "prog-arkivo.ini" and then "prog-arkivo.dat", and
  // spoils one of the two files.
  for (const std::string file : {"arkivo.ini", "AKDaten/arkivo.dat"}) {
    SCOPED_TRACE(file);
    const std::string folder = "prog-" + fs::path(file).filename().string();
    InstallProgramCopy(temp / folder);
    // Both files start out readable, so only the one replaced below can end the start.
    temp.writeFile(folder + "/AKDaten/arkivo.dat", kBriefe.Bytes('\0'));
    temp.writeFile(folder + "/arkivo.ini", "Briefe\r\n");
    fs::remove(temp / (folder + "/" + file));
    temp.makeDir("a-directory");
    // A link to a directory has the right name but cannot be read as a file, whatever rights the
    // test runs with.
    fs::create_symlink(temp / "a-directory", temp / (folder + "/" + file));
    const auto before = Snapshot(temp / folder);

    ArkivoProcess arkivo = Start(folder, folder);
    EXPECT_EQ(arkivo.WaitForExit(), EXIT_FAILURE);
    EXPECT_EQ(arkivo.Log(), std::vector<std::string>{
                                "box\tInformation\tDie Datei\\n" + temp / (folder + "/") + file +
                                "\\nkann nicht gelesen werden. Arkivo wird beendet, ohne "
                                "etwas zu speichern."});
    // The snapshot records a link by its target, so a program that replaced the link with a new
    // file would be noticed.
    EXPECT_EQ(Snapshot(temp / folder), before);
  }
}

TEST_F(StartupTest, FailedSettingsWriteIsReportedAfterTheDefinitionsWereSaved) {
  temp.writeFile("prog/AKDaten/arkivo.dat", kGruesse.Bytes('x'));
  // Writing a file below this name makes arkivo.ini a directory, so the settings cannot be saved
  // there.
  temp.writeFile("prog/arkivo.ini/blocks-the-name", "");

  ArkivoProcess arkivo = Start("first");
  ASSERT_TRUE(arkivo.WaitForLog("shown\t"));
  arkivo.RequestClose();
  // The failed write is reported in a box but does not change the exit code.
  EXPECT_EQ(arkivo.WaitForExit(), 0);

  const std::vector<std::string> log = arkivo.Log();
  ASSERT_EQ(log.size(), 2u);
  // Only the start is compared, because the error code that follows depends on the system.
  EXPECT_TRUE(log[1].starts_with("box\tInformation\tDie Einstellungen konnten nicht in\\n" +
                                 temp / "prog/arkivo.ini" + "\\ngespeichert werden (Fehlercode "))
      << log[1];
  // The filler went in as "x" and comes out as zero, which proves that the file was written anew
  // and not just left alone.
  EXPECT_EQ(temp.readFile("prog/AKDaten/arkivo.dat"), kGruesse.Bytes('\0'));
}

// In this process the beep before the box can be seen.
TEST(StartupInProcess, SecondCopyBeepsShowsTheMessageAndCreatesNothing) {
  TempDir temp;
  temp.makeDir("AKDaten");
  SetDataDirForTesting(temp / "AKDaten/");
  {
    // Plays the first copy: the form below has to be refused although the lock is held by its own
    // process.
    SingleInstanceLock running(temp / "AKDaten");
    ASSERT_TRUE(running.held());
    RecordingBoxPresenter boxes;
    TForm1 form(TForm1::CreateDialogs());

    EXPECT_FALSE(form.FormCreate());
    EXPECT_EQ(boxes.boxes,
              (std::vector<RecordedBox>{
                  {RecordedBox::Information, "\r\rArkivo wurde bereits gestartet!", true}}));
    // The refusal comes before anything is loaded, so both globals are still null.
    EXPECT_EQ(Backups, nullptr);
    EXPECT_EQ(Optionen, nullptr);
    // Neither the held lock nor the refused start leaves a file in the directory.
    EXPECT_TRUE(ListNames(temp / "AKDaten").empty());
  }
  SetDataDirForTesting(std::string());
}

// A data directory that cannot be made (a file stands in its place) cannot be locked:
// the start ends, and nothing is written anywhere.
TEST(StartupInProcess, DataDirectoryThatCannotBeOpenedEndsTheStart) {
  TempDir temp;
  temp.writeFile("AKDaten", "a file");
  SetDataDirForTesting(temp / "AKDaten/");
  RecordingBoxPresenter boxes;
  {
    // The block destroys the form while the data directory is still the test's own.
    TForm1 form(TForm1::CreateDialogs());
    EXPECT_FALSE(form.FormCreate());
  }
  SetDataDirForTesting(std::string());
  EXPECT_EQ(boxes.boxes,
            (std::vector<RecordedBox>{
                {RecordedBox::Information,
                 ApplyLineBreakRule("Das Datenverzeichnis\r" + temp / "AKDaten/" +
                                    "\rkann nicht geöffnet werden. Arkivo wird beendet, ohne "
                                    "etwas zu speichern."),
                 true}}));
  EXPECT_EQ(Backups, nullptr);
  // The file in the directory's place is still the only entry; no settings were written beside it.
  EXPECT_EQ(ListNames(temp.path()), std::vector<std::string>{"AKDaten"});
}

}  // namespace
