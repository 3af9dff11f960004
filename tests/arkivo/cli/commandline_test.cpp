// The command line as a user, a script or a timer uses it: the real program started with
// arguments and no display, on a data folder beside it; its output, error output and
// exit code, and the files it wrote.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QStandardPaths>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "arkivo/engine/backuprun.h"
#include "arkivo/store/backups.h"
#include "shared/clock.h"
#include "shared/datevalue.h"
#include "shared/platform/filetime.h"
#include "shared/platform/process.h"
#include "shared/platform/textfile.h"
#include "shared/timeproc.h"
#include "tests/arkivo/cli/commandprocess.h"
#include "tests/support/filefixtures.h"
#include "tests/support/tempdir.h"

using namespace platform;
using namespace shared;

namespace fs = std::filesystem;

namespace {

// The lines of an output, each ended by "\n".
std::vector<std::string> Lines(const std::string& text) {
  // "a\nb\n" gives the two lines "a" and "b"; an empty text gives no line at all.
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  // start now stands behind the last line end. Whatever follows was not terminated and gets a
  // mark, so that a missing final line end makes the comparison fail.
  if (start < text.size()) lines.push_back(text.substr(start) + "<no line end>");
  return lines;
}

// The moment of a stored last backup as one date value.
double Moment(const tBackup& backup) {
  // LastDate gives only its whole days and LastTime only its fraction, so the sum is right even if
  // a field carries the other part too: 100.25 and 7.5 give 100.5.
  return std::floor(backup.LastDate) + (backup.LastTime - std::floor(backup.LastTime));
}

// The order of the numbers matters: the test with two signals expects the program to end by the
// second.
CommandSetup SignalsAtOnce(std::vector<int> numbers) {
  CommandSetup setup;
  setup.signalsAtOnce = std::move(numbers);
  return setup;
}

// Gives the run a terminal of this width. Without it the output goes to a pipe, where no progress
// line may appear.
CommandSetup OnTerminal(int columns) {
  CommandSetup setup;
  setup.terminalColumns = columns;
  return setup;
}

// Names and texts are UTF-8 also under the locale C, as a service may have it.
CommandSetup UnderLocaleC() {
  // LC_ALL outranks LANG and the other LC_ variables, so the tester's own language settings cannot
  // undo the C locale.
  CommandSetup setup;
  setup.environment = {{"LC_ALL", "C"}};
  return setup;
}

// The refusal tests run through all of these, so that a missing target, an unreadable list, an
// unknown name or a held lock is tested for the backup, the check and the completion alike.
const std::vector<std::string> kCommands = {"--sichern", "--ueberpruefen", "--vervollstaendigen"};

// Gives each test a temporary folder with a copy of the program, two source folders and an empty
// target. Define writes definitions straight into the data folder, Run starts the program on them,
// and Stored and DataFile lead to what it left behind. The sources hold three files in Briefe and
// one in Fotos, from which the counts 3, 1 and 4 in the expected outputs follow.
class CommandLineTest : public ::testing::Test {
 protected:
  CommandLineTest() : program(InstallCommandCopy(temp / "prog")) {
    temp.writeFile("Quellen/Briefe/an Anna.txt", "Liebe Anna");
    // The only file below 2003, two folders deep: deleting 2003 from the target leaves one file
    // missing, and copying it has to make both folders again.
    temp.writeFile("Quellen/Briefe/2003/Mai/Bewerbung.doc", std::string(70000, 'x'));
    // Hidden files are backed up too; the expected 3 for Briefe includes this one.
    temp.writeFile("Quellen/Briefe/.versteckt", "geheim");
    temp.writeFile("Quellen/Fotos/Urlaub.jpg", "JPEG");
    temp.makeDir("Ziel");
    // Points this process at the folder beside the program's copy, so that Define and Stored work
    // on the same files as the started command.
    SetDataDirForTesting(temp / "prog/AKDaten/");
  }
  ~CommandLineTest() override { SetDataDirForTesting(std::string()); }

  // A definition as the definition dialog stores one: its record in arkivo.dat (after
  // those stored before) and its directory list file.
  void Define(const std::string& name, const std::vector<std::string>& sources,
              const std::string& target, double lastDate = 0.0, double lastTime = 0.0) {
    // A failed ASSERT leaves only this helper and not the test, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE. The name of the list file comes from the new record's index, so
    // AddBackup has to run before the file is written.
    tBackups stored;
    ASSERT_TRUE(stored.LoadBackups());
    const int32_t index = stored.AddBackup(name, target, lastDate, lastTime);
    ASSERT_EQ(WriteTextFile(DataDir() + stored.GetDirListName(index), sources), 0);
    ASSERT_EQ(stored.SaveBackups(), 0);
  }
  // "Daten" with the sources Briefe and Fotos and the target Ziel.
  void DefineDaten(double lastDate = 0.0, double lastTime = 0.0) {
    Define("Daten", {briefe, fotos}, temp / "Ziel", lastDate, lastTime);
  }

  // The definition as arkivo.dat holds it now.
  tBackup Stored(const std::string& name) const {
    // Loads the file anew on each call, so a test sees what the command saved. ASSERT works only
    // in functions that return void, so a failure here is reported by EXPECT and the test goes on.
    tBackups stored;
    EXPECT_TRUE(stored.LoadBackups());
    tBackup backup;
    EXPECT_TRUE(stored.GetBackup(stored.IndexOfName(name), backup)) << name;
    return backup;
  }
  // The files that belong to "Daten" differ in their extension: the tests look at log, cou (the
  // count file) and ext (an exclusion list).
  std::string DataFile(const std::string& extension) const {
    return temp / ("prog/AKDaten/Daten." + extension);
  }

  CommandResult Run(const std::vector<std::string>& arguments,
                    const CommandSetup& setup = {}) const {
    // Each call is a process of its own, so one run can pass something on to the next only through
    // files.
    return RunCommand(program, arguments, setup);
  }

  // Has to stay the first member: members are initialised in the order of their declaration, and
  // the program's copy and the source paths below are built from this folder.
  TempDir temp;
  const std::string program;
  const std::string briefe = temp / "Quellen/Briefe";
  const std::string fotos = temp / "Quellen/Fotos";
};

// A definition without a last backup gets a full run even without --komplett. The settings file is
// written beforehand and has to come back byte for byte.
TEST_F(CommandLineTest, FirstBackupIsFullStoresItsTimeAndLeavesTheSettingsAlone) {
  ASSERT_NO_FATAL_FAILURE(DefineDaten());
  const std::string settings =
      "Daten\r\n10\r\n20\r\n300\r\n120\r\n80\r\n1\r\n2\r\n3\r\n4\r\n1\r\n1\r\n";
  temp.writeFile("prog/arkivo.ini", settings);

  // Two clock readings enclose the run, because the exact time it stores cannot be known; it only
  // has to lie between them.
  const double before = Now();
  // The name without regard to case, as the windows compare names.
  const CommandResult result = Run({"--sichern", "dATEN"});
  const double after = Now();

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(Lines(result.out),
            (std::vector<std::string>{
                "Sicherung \"Daten\": Komplettsicherung", "Zu kopierende Dateien: Alle Dateien",
                briefe + " -> " + temp / "Ziel/Briefe" + ": OK 3",
                fotos + " -> " + temp / "Ziel/Fotos" + ": OK 1", "4 Dateien wurden kopiert."}));
  // A listing holds relative paths with the files' contents, as a restore test below spells out,
  // so equal listings mean equal trees, the hidden file included.
  EXPECT_EQ(TreeListing(temp / "Ziel/Briefe"), TreeListing(briefe));
  EXPECT_EQ(TreeListing(temp / "Ziel/Fotos"), TreeListing(fotos));

  const std::vector<std::string> log = CrLfLines(temp.readFile(DataFile("log")));
  // ASSERT and not EXPECT, because the lines below index the vector and a shorter log would be
  // read past its end.
  ASSERT_EQ(log.size(), 5u);
  EXPECT_TRUE(log[0].starts_with("Datensicherung \"Daten\" am ")) << log[0];
  // Never backed up before: no previous backup (not the date 0, 30.12.1899).
  EXPECT_EQ(log[1], "(Vorhergehende Sicherung: keine)");
  EXPECT_EQ(log[3], "Es sind keine Fehler aufgetreten.");
  EXPECT_EQ(log[4], "4 Dateien wurden kopiert.");

  // The end step saved the new time in arkivo.dat (milliseconds may round).
  const double stored = Moment(Stored("Daten"));
  // Date values count in days, so a second is 1 / 86400.
  const double aSecond = 1.0 / 86400;
  EXPECT_GE(stored, before - aSecond);
  EXPECT_LE(stored, after + aSecond);
  EXPECT_EQ(temp.readFile("prog/arkivo.ini"), settings);
}

// The plain command, as the timer runs it every night: after a first full run a
// supplementary one, which copies what changed and what the backup lacks, here a folder
// deleted from it; --komplett copies everything.
TEST_F(CommandLineTest, SupplementaryAfterALastBackupHealsTheBackupUnlessFullIsOrdered) {
  ASSERT_NO_FATAL_FAILURE(DefineDaten());
  // The sources are older than the first run by more than the cut-off's margin.
  const int64_t made = FileStampClockAfterChangesIn(temp.path());
  while (FileStampClockNow() <= made + engine::kCutOffMargin) usleep(10000);
  // This run stores the last-backup time that makes the next one supplementary.
  ASSERT_EQ(Run({"--sichern", "Daten"}).exitCode, 0);
  // Read before the second run stores its own time, since the expected text quotes the first one.
  const tBackup first = Stored("Daten");
  // The sources have not changed since the first run, so the single file copied next is there
  // because the backup lacks it and not because of its date.
  fs::remove_all(temp / "Ziel/Briefe/2003");

  const CommandResult supplementary = Run({"--sichern", "Daten"});

  EXPECT_EQ(supplementary.exitCode, 0) << supplementary.err;
  EXPECT_EQ(Lines(supplementary.out),
            (std::vector<std::string>{
                "Sicherung \"Daten\": Ergänzungssicherung",
                "Zu kopierende Dateien: Nach dem " + DateText(4, first.LastDate) + "/" +
                    InsertTimeColon(TimeText(first.LastTime)) +
                    " Uhr geändert, und was der Sicherung fehlt.",
                briefe + " -> " + temp / "Ziel/Briefe" + ": OK 1",
                fotos + " -> " + temp / "Ziel/Fotos" + ": OK 0", "1 Datei wurde kopiert."}));
  EXPECT_EQ(TreeListing(temp / "Ziel/Briefe"), TreeListing(briefe));
  EXPECT_GT(Moment(Stored("Daten")), Moment(first)) << "the run stored its own time";

  // By now nothing is changed or missing, so the 4 copied files show that --komplett disregards
  // the last backup.
  const CommandResult full = Run({"--komplett", "--sichern", "Daten"});
  EXPECT_EQ(full.exitCode, 0) << full.err;
  ASSERT_FALSE(Lines(full.out).empty());
  EXPECT_EQ(Lines(full.out).front(), "Sicherung \"Daten\": Komplettsicherung");
  EXPECT_EQ(Lines(full.out).back(), "4 Dateien wurden kopiert.");
  EXPECT_EQ(TreeListing(temp / "Ziel/Briefe"), TreeListing(briefe));
}

// One of the two source directories does not exist. The other is still copied, but the run ends
// with 1 and the old last-backup time stays, so the next run starts from the same cut-off again.
TEST_F(CommandLineTest, RunWithErrorsWritesTheLogAndKeepsTheLastBackupTime) {
  const std::string gone = temp / "Quellen/Weg";
  const double lastDate = EncodeDate(2005, 3, 1);
  const double lastTime = EncodeTime(9, 5, 0, 0);
  ASSERT_NO_FATAL_FAILURE(Define("Daten", {briefe, gone}, temp / "Ziel", lastDate, lastTime));
  // With a last backup stored, an empty target would be taken for a disk that is not mounted and
  // the run refused with code 5. One folder in it is enough to avoid that.
  temp.makeDir("Ziel/Briefe");  // the earlier backup's folder

  const CommandResult result = Run({"--sichern", "Daten"});

  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(Lines(result.out),
            (std::vector<std::string>{
                "Sicherung \"Daten\": Ergänzungssicherung",
                "Zu kopierende Dateien: Nach dem 01.03.2005/09:05 Uhr geändert, und was der "
                "Sicherung fehlt.",
                briefe + " -> " + temp / "Ziel/Briefe" + ": OK 3",
                gone + " -> " + temp / "Ziel/Weg" + ": ?? 0", "3 Dateien wurden kopiert."}));
  const std::string missingLine = "Das Startverzeichnis " + gone +
                                  " existiert nicht. Es konnten keine Dateien aus diesem "
                                  "Verzeichnis kopiert werden.";
  // Nobody is there to answer, so the question is printed together with the answer taken. Messages
  // go to the error output, while the rows for the directories stay in the normal output.
  EXPECT_EQ(Lines(result.err),
            (std::vector<std::string>{
                missingLine,
                "Es sind Fehler aufgetreten. Wollen Sie die entsprechenden Meldungen ansehen? "
                "Nein (ohne Rückfrage)",
                "Die Zeit der letzten Sicherung wurde nicht gespeichert. Protokoll: " +
                    DataFile("log")}));

  const std::vector<std::string> log = CrLfLines(temp.readFile(DataFile("log")));
  // Two lines more than the five of a run without errors: the message at index 5 and the line
  // before it, which is not compared.
  ASSERT_EQ(log.size(), 7u);
  EXPECT_EQ(log[1], "(Vorhergehende Sicherung: 01.03.2005/09:05)");
  EXPECT_EQ(log[3], "Folgende Fehler sind aufgetreten:");
  EXPECT_EQ(log[5], missingLine);
  EXPECT_EQ(log[6], "3 Dateien wurden kopiert.");
  const tBackup stored = Stored("Daten");
  // Compared exactly, since a failed run has to leave the stored values untouched and not merely
  // close.
  EXPECT_EQ(stored.LastDate, lastDate);
  EXPECT_EQ(stored.LastTime, lastTime);
}

// An unmounted backup disk must never be filled onto the disk below its mount point, nor
// checked as if every file were missing: nothing is done, with a code of its own.
TEST_F(CommandLineTest, MissingTargetRootIsNotCreatedAndNothingIsDone) {
  // Platte is missing as well as the folder in it, so a folder made anywhere along this path is
  // caught by the check for Platte below.
  const std::string root = temp / "Platte/Sicherung";
  ASSERT_NO_FATAL_FAILURE(Define("Daten", {briefe, fotos}, root));

  for (const std::string& command : kCommands) {
    // Names the command in failure messages, as the line number is the same for each round of the
    // loop.
    SCOPED_TRACE(command);
    const CommandResult result = Run({command, "Daten"});
    EXPECT_EQ(result.exitCode, 5);
    EXPECT_EQ(result.err, "Das Zielverzeichnis " + root +
                              " existiert nicht. Ist der Datenträger nicht eingehängt? Es wurde "
                              "nichts getan.\n");
    EXPECT_EQ(result.out, "");
  }
  // Checked once after the loop, so it covers all three commands.
  EXPECT_FALSE(temp.exists("Platte"));
  EXPECT_FALSE(fs::exists(DataFile("log"))) << "no run, no log";
  EXPECT_FALSE(fs::exists(DataFile("cou")));
  // Still the 0.0 that Define stored by default, so no command has recorded a backup.
  EXPECT_EQ(Stored("Daten").LastDate, 0.0);
}

// The target exists, so the empty source list alone causes the refusal, and it ends with 1 and not
// with the 5 of a missing target.
TEST_F(CommandLineTest, DefinitionWithoutSourceDirectoriesIsRefusedWithItsReason) {
  ASSERT_NO_FATAL_FAILURE(Define("Leer", {}, temp / "Ziel"));

  for (const std::string& command : kCommands) {
    SCOPED_TRACE(command);
    // Called in small letters although stored as "Leer": the message quotes the stored spelling.
    const CommandResult result = Run({command, "leer"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err,
              "Die Datensicherung \"Leer\" hat keine zu sichernden Verzeichnisse. Es wurde "
              "nichts getan.\n");
    EXPECT_EQ(result.out, "");
  }
  EXPECT_FALSE(temp.exists("prog/AKDaten/Leer.log")) << "no run, no log saying all went well";
  EXPECT_EQ(Stored("Leer").LastDate, 0.0);
}

// Fotos holds a single file, so noun and verb of the last line have to be singular; other tests
// show the plural for 0, 3 and 4.
TEST_F(CommandLineTest, OneCopiedFileIsOneDatei) {
  ASSERT_NO_FATAL_FAILURE(Define("Fotos", {fotos}, temp / "Ziel"));

  const CommandResult result = Run({"--sichern", "Fotos"});

  EXPECT_EQ(result.exitCode, 0) << result.err;
  ASSERT_FALSE(Lines(result.out).empty());
  EXPECT_EQ(Lines(result.out).back(), "1 Datei wurde kopiert.");
}

// An empty target root where a backup was made before is the folder of a disk that is
// not mounted: neither a run nor a completion fills it, and the command says why and
// ends with its own code.
TEST_F(CommandLineTest, AnEmptyTargetRootOfADefinitionBackedUpBeforeIsNotFilled) {
  // The stored date makes this a definition that was backed up before, while Ziel is still as
  // empty as the fixture made it. Without a date the same empty folder is filled, as the first
  // test shows.
  ASSERT_NO_FATAL_FAILURE(DefineDaten(EncodeDate(2024, 5, 17), EncodeTime(14, 30, 0, 0)));
  const std::string question = "Das Zielverzeichnis " + temp / "Ziel" +
                               " ist leer, obwohl schon dorthin gesichert wurde. Vermutlich ist "
                               "der Datenträger nicht eingehängt. Sollen die Dateien trotzdem "
                               "dorthin kopiert werden? Nein (ohne Rückfrage)";

  // A missing target root gives code 5 too, so a script can treat both as a disk that is not
  // there.
  const CommandResult backup = Run({"--sichern", "Daten"});
  EXPECT_EQ(backup.exitCode, 5);
  EXPECT_EQ(Lines(backup.err),
            (std::vector<std::string>{question, "Es wurde keine Datei kopiert!"}));

  // A completion would find all files missing and copy everything, so it needs the same question
  // as a run.
  const CommandResult completion = Run({"--vervollstaendigen", "Daten"});
  EXPECT_EQ(completion.exitCode, 5);
  EXPECT_EQ(Lines(completion.err),
            (std::vector<std::string>{question, "Es wurde keine Datei kopiert!"}));

  EXPECT_TRUE(fs::is_empty(temp / "Ziel"));
  EXPECT_EQ(Stored("Daten").LastDate, EncodeDate(2024, 5, 17));
}

// Without its exclusion lists a run would copy what the user excluded: a list that is
// there but cannot be read (here a folder in its place) stops every command.
TEST_F(CommandLineTest, UnreadableListFileStopsEveryCommand) {
  ASSERT_NO_FATAL_FAILURE(DefineDaten());
  // A folder cannot be read as a file even by root, for whom a removed read permission would make
  // no difference.
  temp.makeDir("prog/AKDaten/Daten.ext");

  for (const std::string& command : kCommands) {
    const CommandResult result = Run({command, "Daten"});
    EXPECT_EQ(result.exitCode, 1) << command;
    ASSERT_FALSE(Lines(result.err).empty()) << command;
    // Only the path is looked for, which tells the user which list to mend; the rest of the
    // wording is left open.
    EXPECT_NE(result.err.find(DataFile("ext")), std::string::npos) << command << result.err;
  }
  EXPECT_TRUE(fs::is_empty(temp / "Ziel")) << "nothing copied";
  EXPECT_EQ(Stored("Daten").LastDate, 0.0);
}

TEST_F(CommandLineTest, UnknownNameHasACodeOfItsOwnAndListsTheNames) {
  {
    // A second installation without definitions covers the other wording, where there are no names
    // to list. It goes through RunCommand because Run starts the fixture's own copy.
    const std::string empty = InstallCommandCopy(temp / "leer");
    const CommandResult result = RunCommand(empty, {"--sichern", "Daten"});
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_EQ(result.err,
              "Es gibt keine Datensicherung \"Daten\".\n"
              "Es ist noch keine Datensicherung angelegt.\n");
  }
  ASSERT_NO_FATAL_FAILURE(DefineDaten());
  ASSERT_NO_FATAL_FAILURE(Define("Grüße & Fotos", {fotos}, temp / "Ziel"));
  // Compared after the loop byte for byte: a request for an unknown name must not rewrite the
  // records.
  const std::string before = temp.readFile("prog/AKDaten/arkivo.dat");
  for (const std::string& command : kCommands) {
    SCOPED_TRACE(command);
    // Under the C locale the names listed below still have to come out as UTF-8, "ü" and "ß"
    // included.
    const CommandResult result = Run({command, "Dokumente"}, UnderLocaleC());
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "Es gibt keine Datensicherung \"Dokumente\".\n"
              "Vorhandene Datensicherungen:\n"
              "  Daten\n"
              "  Grüße & Fotos\n");
  }
  EXPECT_EQ(temp.readFile("prog/AKDaten/arkivo.dat"), before);
  EXPECT_EQ(ListNames(temp / "Ziel"), std::vector<std::string>());
}

// The windows' lock: a window and a command never work on one data folder at once.
TEST_F(CommandLineTest, DataFolderInUseByARunningArkivo) {
  ASSERT_NO_FATAL_FAILURE(DefineDaten());
  // This process holds the lock in place of an open window, for as long as the object lives, which
  // is until the test ends.
  const SingleInstanceLock window(DataDir());
  // Without the lock the commands would simply do their work, so holding it is a condition for the
  // rest.
  ASSERT_TRUE(window.held());
  // Listed after the lock was taken, so a file that belongs to the lock would be in both listings.
  const std::vector<std::string> before = ListNames(temp / "prog/AKDaten");

  for (const std::string& command : kCommands) {
    SCOPED_TRACE(command);
    const CommandResult result = Run({command, "Daten"});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.err, "Ein anderes Arkivo benutzt gerade das Datenverzeichnis " +
                              temp / "prog/AKDaten/" +
                              " (mit Fenster oder ohne). Es wurde nichts getan.\n");
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(ListNames(temp / "prog/AKDaten"), before);
  EXPECT_EQ(ListNames(temp / "Ziel"), std::vector<std::string>());
}

TEST_F(CommandLineTest, DataFolderThatCannotBeOpened) {
  // An ordinary file takes the folder's name. No definition is stored first, since that would need
  // the folder.
  temp.writeFile("prog/AKDaten", "eine Datei, kein Verzeichnis");

  const CommandResult result = Run({"--sichern", "Daten"});

  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "Das Datenverzeichnis " + temp / "prog/AKDaten/" +
                            " kann nicht geöffnet werden. Arkivo wird beendet, ohne etwas zu "
                            "speichern.\n");
}

// Looks at three states one after the other: a complete backup, one that lacks two files, and a
// definition with a source directory that is gone. Only the first gives 0. Missing files are the
// answer to the question asked, so they are reported in the normal output and the error output
// stays empty.
TEST_F(CommandLineTest, CheckCountsMissingFilesPerSourceDirectoryAndCopiesNothing) {
  ASSERT_NO_FATAL_FAILURE(DefineDaten());
  ASSERT_EQ(Run({"--sichern", "Daten"}).exitCode, 0);
  const std::string head = "Sicherungsüberprüfung für \"Daten\"";

  const CommandResult complete = Run({"--ueberpruefen", "Daten"});
  EXPECT_EQ(complete.exitCode, 0) << complete.err;
  EXPECT_EQ(complete.err, "");
  EXPECT_EQ(Lines(complete.out),
            (std::vector<std::string>{
                head, "Fehlende Dateien je Quellverzeichnis:", "  " + briefe + ": 0",
                "  " + fotos + ": 0",
                "Anzahl Dateien: 4, zu kopieren: 4, Zieldateien: 4, fehlende Dateien: 0"}));

  // One file goes from each source, so both rows count 1 and the target's total falls from 4 to 2.
  fs::remove_all(temp / "Ziel/Briefe/2003");
  fs::remove(temp / "Ziel/Fotos/Urlaub.jpg");
  // Taken after the deletions, so the later comparison shows that the check itself changed
  // nothing.
  const std::vector<std::string> target = TreeListing(temp / "Ziel");
  const CommandResult missing = Run({"--ueberpruefen", "Daten"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, "");
  EXPECT_EQ(Lines(missing.out),
            (std::vector<std::string>{
                head, "Fehlende Dateien je Quellverzeichnis:", "  " + briefe + ": 1",
                "  " + fotos + ": 1",
                "Anzahl Dateien: 4, zu kopieren: 4, Zieldateien: 2, fehlende Dateien: 2"}));
  EXPECT_EQ(TreeListing(temp / "Ziel"), target);
  EXPECT_FALSE(fs::exists(DataFile("cou"))) << "a check alone writes no count file";

  // A source directory that is gone cannot be checked.
  ASSERT_NO_FATAL_FAILURE(Define("Grüße & Fotos", {temp / "Quellen/Weg", fotos}, temp / "Ziel"));
  // Puts the photo deleted above back, so the row for Fotos counts 0 and the exit code 1 comes
  // from the missing directory alone.
  fs::copy_file(fotos + "/Urlaub.jpg", temp / "Ziel/Fotos/Urlaub.jpg");
  const CommandResult gone = Run({"--ueberpruefen", "grüße & fotos"}, UnderLocaleC());
  EXPECT_EQ(gone.exitCode, 1);
  EXPECT_EQ(
      Lines(gone.out),
      (std::vector<std::string>{
          "Sicherungsüberprüfung für \"Grüße & Fotos\"", "Fehlende Dateien je Quellverzeichnis:",
          "  " + temp / "Quellen/Weg" + ": Nicht gefunden", "  " + fotos + ": 0",
          "Anzahl Dateien: 1, zu kopieren: 1, Zieldateien: 1, fehlende Dateien: 0"}));
}

// Starts from the same two deletions as the check above, but here the files come back, the exit
// code is 0 and a count file is written.
TEST_F(CommandLineTest, CompletionCopiesEveryMissingFileAndWritesTheCountFile) {
  ASSERT_NO_FATAL_FAILURE(DefineDaten());
  ASSERT_EQ(Run({"--sichern", "Daten"}).exitCode, 0);
  fs::remove_all(temp / "Ziel/Briefe/2003");
  fs::remove(temp / "Ziel/Fotos/Urlaub.jpg");
  // Present under its name: never replaced, whatever its content.
  temp.writeFile("Ziel/Briefe/an Anna.txt", "alt");

  const CommandResult result = Run({"--vervollstaendigen", "Daten"});

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // The first five lines are those of a check; after them comes one row for each folder that
  // lacked files, not for each source directory.
  EXPECT_EQ(Lines(result.out),
            (std::vector<std::string>{
                "Sicherungsüberprüfung für \"Daten\"", "Fehlende Dateien je Quellverzeichnis:",
                "  " + briefe + ": 1", "  " + fotos + ": 1",
                "Anzahl Dateien: 4, zu kopieren: 4, Zieldateien: 2, fehlende Dateien: 2",
                briefe + "/2003/Mai/ -> " + temp / "Ziel/Briefe/2003/Mai/" + ": OK",
                fotos + "/ -> " + temp / "Ziel/Fotos/" + ": OK"}));
  EXPECT_EQ(temp.readFile("Ziel/Briefe/2003/Mai/Bewerbung.doc"), std::string(70000, 'x'));
  EXPECT_EQ(temp.readFile("Ziel/Fotos/Urlaub.jpg"), "JPEG");
  EXPECT_EQ(temp.readFile("Ziel/Briefe/an Anna.txt"), "alt");

  const std::vector<std::string> count = CrLfLines(temp.readFile(DataFile("cou")));
  ASSERT_EQ(count.size(), 7u);
  // Code page 1252, as the count file has it.
  EXPECT_TRUE(count[0].starts_with("Dateiz\xE4hlung \"Daten\" am ")) << count[0];
  // The fields are parted by "*": the number of missing files, the source directory, the folder
  // below it and the target directory. This line stands for the one file in 2003/Mai.
  EXPECT_EQ(count[4], "1*" + briefe + "/*2003/Mai/*" + temp / "Ziel/Briefe/");
  EXPECT_EQ(count[6], "Summe: 2");

  // The check serves as a second opinion: its 0 means that no file is missing any more.
  EXPECT_EQ(Run({"--ueberpruefen", "Daten"}).exitCode, 0);
}

// A stop from the service manager or Ctrl+C acts as "Abbrechen": the command ends in
// order, with its log, and reports that a signal ended it.
TEST_F(CommandLineTest, StopSignalCancelsTheCommandInOrder) {
  ASSERT_NO_FATAL_FAILURE(DefineDaten());

  // The signal is there from the start, so the cancel meets the first source directory: its row
  // ends as failed with 0 files, and no row for Fotos follows.
  const CommandResult run = Run({"--sichern", "Daten"}, SignalsAtOnce({SIGTERM}));
  // The program catches the signal and returns this code itself, in the manner of a shell: SIGTERM
  // is 15, which gives 143.
  EXPECT_EQ(run.exitCode, 128 + SIGTERM);
  EXPECT_EQ(Lines(run.err),
            (std::vector<std::string>{
                "Der Kopiervorgang wurde durch den Benutzer abgebrochen.",
                "Der Kopiervorgang wurde abgebrochen.",
                "Die Zeit der letzten Sicherung wurde nicht gespeichert. Protokoll: " +
                    DataFile("log")}));
  // The row the cancel left reads as failed, not with the running mark.
  EXPECT_EQ(Lines(run.out),
            (std::vector<std::string>{
                "Sicherung \"Daten\": Komplettsicherung", "Zu kopierende Dateien: Alle Dateien",
                briefe + " -> " + temp / "Ziel/Briefe" + ": ?? 0", "0 Dateien wurden kopiert."}));
  EXPECT_EQ(CrLfLines(temp.readFile(DataFile("log"))).at(4),
            "Der Kopiervorgang wurde durch den Benutzer abgebrochen.");
  // Not even the folder Briefe is left in the target.
  EXPECT_EQ(ListNames(temp / "Ziel"), std::vector<std::string>());
  EXPECT_EQ(Stored("Daten").LastDate, 0.0);

  // A cancelled check ends with 128 + 2 = 130, so its unfinished counts cannot be mistaken for the
  // 0 of a complete backup or the 1 of missing files.
  const CommandResult check = Run({"--ueberpruefen", "Daten"}, SignalsAtOnce({SIGINT}));
  EXPECT_EQ(check.exitCode, 128 + SIGINT);
  EXPECT_EQ(check.err, "Der Zählvorgang wurde abgebrochen. Die Angaben sind unvollständig.\n");
}

// After the first stop signal any second one, of whatever kind, ends the program as the
// signal does by default. Here both come at once: the second ends it before it begins.
TEST_F(CommandLineTest, SecondStopSignalOfAnyKindEndsAtOnce) {
  ASSERT_NO_FATAL_FAILURE(DefineDaten());

  // Each pair mixes two kinds of signal: a program that gave up handling only the kind it had
  // received would still pass with the same signal sent twice.
  for (const auto& [first, second] :
       {std::pair{SIGHUP, SIGTERM}, std::pair{SIGINT, SIGTERM}, std::pair{SIGHUP, SIGINT}}) {
    SCOPED_TRACE(std::to_string(first) + " then " + std::to_string(second));
    const CommandResult result = Run({"--sichern", "Daten"}, SignalsAtOnce({first, second}));
    // -1 means that the process returned no code of its own; endedBy then names the signal that
    // ended it.
    EXPECT_EQ(result.exitCode, -1) << result.out << result.err;
    EXPECT_EQ(result.endedBy, second);
  }
  // Unlike the orderly cancel of the test before, this end leaves no log.
  EXPECT_FALSE(fs::exists(DataFile("log")));
  EXPECT_EQ(ListNames(temp / "Ziel"), std::vector<std::string>());
}

// Reads the progress line back from the raw terminal output. The loop picks out each paint, which
// runs from a CR to the sequence ESC [ K, and checks its width. The same command writing into a
// pipe must produce neither of the two characters.
TEST_F(CommandLineTest, ProgressLineOnlyOnATerminal) {
  ASSERT_NO_FATAL_FAILURE(DefineDaten());

  const CommandResult result = Run({"--sichern", "Daten"}, OnTerminal(40));

  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The terminal ends each line with CR LF. A paint: back to the line's start, the
  // text cut to the width less one, the rest of the line cleared.
  std::string out = result.out;
  // Only the CR of a CR LF pair goes, so each CR that remains belongs to a paint: "a\r\n" becomes
  // "a\n".
  for (size_t at; (at = out.find("\r\n")) != std::string::npos;) out.erase(at, 1);
  size_t paints = 0;
  for (const std::string& line : Lines(out)) {
    for (size_t at = line.find('\r'); at != std::string::npos; at = line.find('\r', at + 1)) {
      const size_t end = line.find("\x1b[K", at);
      // ESC [ K clears to the end of the line. Without it the tail of a longer earlier text would
      // stay on the screen.
      ASSERT_NE(end, std::string::npos) << line;
      // For a CR at 0, the text "abc" and the sequence at 4, this takes 4 - 0 - 1 = 3 characters
      // from position 1.
      const std::string painted = line.substr(at + 1, end - at - 1);
      if (painted.empty()) continue;  // a clear
      // The terminal has 40 columns. size() counts bytes, and UTF-8 needs at least one byte for a
      // character, so a text that passes has at most 39 characters.
      EXPECT_LE(painted.size(), 39u) << painted;
      // The first paint comes with the first file, before any count.
      if (paints++ == 0) {
        EXPECT_TRUE(painted.starts_with("Kopiere ")) << painted;
      }
    }
  }
  // Without this the loop would pass as well if no progress had been painted at all.
  EXPECT_GE(paints, 1u);
  EXPECT_NE(result.out.find("4 Dateien wurden kopiert."), std::string::npos);

  // --komplett makes this run copy all files again, so there is work that a progress line could
  // show.
  const CommandResult piped = Run({"--komplett", "--sichern", "Daten"});
  EXPECT_EQ(piped.out.find_first_of("\r\x1b"), std::string::npos) << "no progress line in a pipe";
}

// By default a write to a pipe without a reader raises SIGPIPE and ends the process. The copied
// photo, the log's last line and the stored time show that the run got to its end all the same.
TEST_F(CommandLineTest, OutputNobodyReadsDoesNotStopTheRun) {
  ASSERT_NO_FATAL_FAILURE(DefineDaten());
  CommandSetup setup;
  setup.closedOutput = true;

  const CommandResult result = Run({"--sichern", "Daten"}, setup);

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(TreeListing(temp / "Ziel/Fotos"), TreeListing(fotos));
  EXPECT_EQ(CrLfLines(temp.readFile(DataFile("log"))).at(4), "4 Dateien wurden kopiert.");
  EXPECT_NE(Stored("Daten").LastDate, 0.0);
}

// Expected for two different commands as well as for one command given twice.
constexpr char kOnlyOne[] =
    "Nur eine der Optionen --sichern, --ueberpruefen, --vervollstaendigen, --synchronisieren, "
    "--wiederherstellen und --liste ist möglich, und nur einmal.";
// Expected both when --nach stands beside another command and when it is given twice.
constexpr char kIntoOnlyRestoring[] = "--nach gilt nur mit --wiederherstellen, und nur einmal.";

// Each row pairs arguments with the first line of the error output. All of them have to end with
// code 2, print nothing to the normal output and point to --help, so a new rule for the options
// needs only a new row.
TEST_F(CommandLineTest, UsageErrorsChangeNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // A wrong option also outweighs a valid one: "-v" with "-x" gives the error and not the version.
  const Case cases[] = {
      {{"--komplett"},
       "Es fehlt eine der Optionen --sichern, --ueberpruefen, --vervollstaendigen, "
       "--synchronisieren, --wiederherstellen oder --liste."},
      {{"--sichern"}, "Nach '--sichern' fehlt der Wert."},
      {{"--sicher", "Daten"}, "Unbekannte Option 'sicher'."},
      {{"--sichern", "Daten", "--ueberpruefen", "Daten"}, kOnlyOne},
      {{"--sichern", "Daten", "--sichern", "Fotos"}, kOnlyOne},
      {{"--liste", "Daten", "--wiederherstellen", "Daten"}, kOnlyOne},
      {{"--ueberpruefen", "Daten", "--komplett"}, "--komplett gilt nur mit --sichern."},
      {{"--sichern", "Daten", "--papierkorb-bestaetigen"},
       "--papierkorb-bestaetigen gilt nur mit --synchronisieren."},
      {{"--sichern", "Daten", "Fotos"}, "Überzähliges Argument: Fotos"},
      {{"--liste", "Daten", "--nach", "/tmp"}, kIntoOnlyRestoring},
      {{"--wiederherstellen", "Daten", "--nach", "/a", "--nach", "/b"}, kIntoOnlyRestoring},
      {{"--wiederherstellen", "Daten", "--nach"}, "Nach '--nach' fehlt der Wert."},
      // Neither the program's nor Qt's: never a window (without a display Qt would abort).
      {{"-sichern", "Daten"}, "Unbekannte Option '-sichern' (gemeint: --sichern?)."},
      {{"sichern", "Daten"}, "Überzähliges Argument: sichern (gemeint: --sichern?)"},
      {{"Daten"}, "Überzähliges Argument: Daten"},
      {{"-x"}, "Unbekannte Option '-x'."},
      {{"-v", "-x"}, "Unbekannte Option '-x'."},
      {{"-platform"}, "Nach '-platform' fehlt der Wert."},
      {{"-platform", "offscreen", "--sichern", "Daten"},
       "Die Option '-platform' gilt nur für das Fenster, ohne die anderen."},
  };
  for (const Case& each : cases) {
    // Used for failure messages only; the program gets its arguments as a list, so blanks in them
    // need no quotes.
    std::string called = "arkivo";
    for (const std::string& argument : each.arguments) called += " " + argument;
    SCOPED_TRACE(called);
    const CommandResult result = Run(each.arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, each.message + "\narkivo --help zeigt alle Optionen.\n");
  }
  // The rows name "Daten" without defining it. Wrong arguments are refused before a name is looked
  // up or the data folder is made, so the program is still alone in its folder.
  EXPECT_EQ(ListNames(temp / "prog"), std::vector<std::string>{"arkivo"})
      << "no data folder, no settings";
}

// Started by the service manager: the errors with the journal's error priority, the
// failure recorded in the data folder for the windows. Typed at a terminal the same
// command only prints.
TEST_F(CommandLineTest, UnattendedFailureIsRecordedAndItsErrorsHaveTheirPriority) {
  // The target root does not exist, which gives both calls the same failure; they differ only in
  // the option --unbeaufsichtigt.
  const std::string root = temp / "Platte/Sicherung";
  ASSERT_NO_FATAL_FAILURE(Define("Daten", {briefe}, root));
  const std::string missing = "Das Zielverzeichnis " + root +
                              " existiert nicht. Ist der Datenträger nicht eingehängt? "
                              "Es wurde nichts getan.";
  // The address names a socket that does not exist. So no notification reaches the tester's own
  // desktop, and the failed attempt gives the second error line expected below.
  CommandSetup noBus;
  noBus.environment = {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + temp / "kein-bus"}};

  const CommandResult typed = Run({"--sichern", "Daten"}, noBus);
  EXPECT_EQ(typed.exitCode, 5);
  EXPECT_EQ(typed.err, missing + "\n");
  // A user at a terminal has seen the message, so nothing is recorded for the windows.
  EXPECT_FALSE(temp.exists("prog/AKDaten/fehlgeschlagen.dat"));

  const CommandResult unattended = Run({"--unbeaufsichtigt", "--sichern", "Daten"}, noBus);
  EXPECT_EQ(unattended.exitCode, 5);
  const std::vector<std::string> lines = Lines(unattended.err);
  ASSERT_EQ(lines.size(), 2u) << unattended.err;
  // The systemd journal reads such a prefix as the line's priority: 3 is an error, 4 a warning.
  // The notification that could not be sent is only a warning, and the exit code stays 5.
  EXPECT_EQ(lines[0], "<3>" + missing);
  EXPECT_TRUE(
      lines[1].starts_with("<4>Keine Desktop-Benachrichtigung: Es ist kein Sitzungsbus "
                           "erreichbar"))
      << lines[1];
  const std::string record = temp.readFile("prog/AKDaten/fehlgeschlagen.dat");
  // The record holds the command without its dashes, the definition's name and the systemd unit,
  // whose part between "@" and ".service" is that name.
  EXPECT_NE(record.find("Befehl=sichern\r\nName=Daten\r\n"), std::string::npos) << record;
  EXPECT_NE(record.find("Einheit=arkivo-sichern@Daten.service\r\n"), std::string::npos);
}

// The notification for real, on a session bus of the test's own with a listener: the
// call the freedesktop notification service would get. No service answers there, which
// the run notes in the journal and takes for no failure of its own.
TEST_F(CommandLineTest, UnattendedFailureSendsADesktopNotification) {
  // Both tools are needed. If one is missing the test is skipped with its name, since that says
  // nothing about the program.
  for (const char* tool : {"dbus-run-session", "dbus-monitor"}) {
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
      GTEST_SKIP() << tool << " is not installed (Debian packages dbus-daemon and dbus-bin)";
  }
  // The target was never made, which is the failure to be reported. The name holds blanks, an
  // ampersand and letters outside ASCII, all of which the unit's name has to escape.
  ASSERT_NO_FATAL_FAILURE(Define("Grüße & Fotos", {fotos}, temp / "Platte"));
  // The bus has its socket in the temporary folder, apart from the tester's session. Its policy
  // lets a client see messages meant for others, which the listener relies on.
  temp.writeFile("bus.conf",
                 "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                 "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
                 "busconfig.dtd\">\n"
                 "<busconfig><type>session</type><listen>unix:tmpdir=" +
                     temp.path() +
                     "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow "
                     "send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                     "<allow own=\"*\"/></policy></busconfig>\n");
  // The listener is ready once it has become a monitor (it then loses its own name);
  // the call is in its log once it has printed it.
  temp.writeFile("listen.sh",
                 "log=$1; shift\n"
                 "dbus-monitor --session \"interface='org.freedesktop.Notifications'\" >\"$log\" "
                 "2>&1 &\n"
                 "monitor=$!\n"
                 "for i in $(seq 1000); do grep -q NameLost \"$log\" && break; sleep 0.01; done\n"
                 "\"$@\"; code=$?\n"
                 "for i in $(seq 1000); do grep -q 'member=Notify' \"$log\" && break; sleep 0.01; "
                 "done\n"
                 "kill $monitor; wait $monitor\n"
                 "exit $code\n");
  // The script takes this as its first argument; after the shift, "$@" is the program with its
  // options.
  const std::string log = temp / "monitor.log";

  // dbus-run-session starts the bus, bash runs the script, and the script starts the listener and
  // then the program, whose exit code it passes on. Each wait in the script ends after 1000 rounds
  // of 0.01 s, about ten seconds, so a call that does not come fails a check below and does not
  // hang the test.
  const CommandResult result =
      RunCommand("/usr/bin/env", {"dbus-run-session", "--config-file=" + temp / "bus.conf", "--",
                                  "bash", temp / "listen.sh", log, program, "--unbeaufsichtigt",
                                  "--sichern", "Grüße & Fotos"});

  EXPECT_EQ(result.exitCode, 5) << result.err;
  const std::string monitored = temp.readFile("monitor.log");
  const size_t call = monitored.find("member=Notify");
  ASSERT_NE(call, std::string::npos) << monitored;
  // Cut off before the call, so that earlier lines of the listener cannot satisfy the checks.
  const std::string arguments = monitored.substr(call);
  // These are the call's arguments: program name, replaced id, icon, title, text, hints and a
  // timeout of -1, which leaves the duration to the service. In the unit's name a byte that is not
  // allowed there becomes \x and two hex digits, so "ü" gives \xc3\xbc and a blank \x20.
  for (const std::string& part :
       {std::string("string \"Arkivo\""), std::string("uint32 0"), std::string("string \"arkivo\""),
        std::string("string \"Sicherung \"Grüße & Fotos\" fehlgeschlagen\""),
        "string \"Das Zielverzeichnis " + temp / "Platte" +
            " existiert nicht. Ist der Datenträger nicht eingehängt? Es wurde nichts getan.\n"
            "Ausgabe: journalctl --user -u "
            "'arkivo-sichern@Gr\\xc3\\xbc\\xc3\\x9fe\\x20\\x26\\x20Fotos.service'\"",
        std::string("string \"urgency\"\n         variant             byte 1"),
        std::string("string \"desktop-entry\""), std::string("int32 -1")})
    EXPECT_NE(arguments.find(part), std::string::npos) << part << "\nin:\n" << arguments;
  EXPECT_NE(result.err.find("<4>Keine Desktop-Benachrichtigung: "
                            "org.freedesktop.DBus.Error.ServiceUnknown"),
            std::string::npos)
      << result.err;
}

// Each option is tried in its long and its short form. All four calls end with 0, and the last
// line shows that none of them made a data folder.
TEST_F(CommandLineTest, HelpAndVersionInGerman) {
  for (const std::string option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    const CommandResult help = Run({option});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, "");
    // Qt names the program as it was called.
    EXPECT_TRUE(help.out.starts_with("Aufruf: " + program + " [Optionen] [Pfad…]\n")) << help.out;
    // Each part is looked for on its own, so the layout may change as long as these options and
    // exit codes stay in the help.
    for (const char* part :
         {"\nOptionen:\n", "--sichern <Name>", "--komplett", "--ueberpruefen <Name>",
          "--vervollstaendigen <Name>", "--synchronisieren <Name>", "--papierkorb-bestaetigen",
          "--wiederherstellen <Name>", "--nach <Ordner>", "--liste <Name>", "[Pfad…]",
          "Zeigt Versionsinformation an.",
          "Rückgabewerte:", "4  keine Datensicherung (Synchronisation) dieses Namens",
          "--unbeaufsichtigt", "5  das Zielverzeichnis (ein Verzeichnis der Synchronisation) fehlt",
          "128 + N  durch das Signal N abgebrochen"})
      EXPECT_NE(help.out.find(part), std::string::npos) << part;
    // Qt's untranslated descriptions of the help and version options begin with this word, so
    // finding it would mean that the translation was not in effect.
    EXPECT_EQ(help.out.find("Displays"), std::string::npos) << "Qt's own texts in German";
  }
  for (const std::string option : {"--version", "-v"}) {
    const CommandResult version = Run({option});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "Arkivo 2.0 (22.02.2003)\n");
  }
  EXPECT_EQ(ListNames(temp / "prog"), std::vector<std::string>{"arkivo"});
}

// A backup of Briefe and Fotos from which files were deleted in the sources since: the
// letter to Anna, the folder 2003 and the photo.
class RestoreCommandTest : public CommandLineTest {
 protected:
  // Makes the backup by plain copying and not by a run, so a restore is tested on its own. The
  // sources lose their files only after the copying, which leaves three files that exist in Ziel
  // alone: the 3 of the expected messages. The hidden file stays on both sides.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DefineDaten());
    fs::copy(briefe, temp / "Ziel/Briefe", fs::copy_options::recursive);
    fs::copy(fotos, temp / "Ziel/Fotos", fs::copy_options::recursive);
    // Set after the copying, which gives the new file a time of its own. The 7 nanoseconds reveal
    // a restore that keeps only whole seconds.
    SetTimes(temp / "Ziel/Briefe/an Anna.txt", LocalTime(2020, 2, 3, 4, 5, 6), 7);
    fs::remove(briefe + "/an Anna.txt");
    fs::remove_all(briefe + "/2003");
    fs::remove(fotos + "/Urlaub.jpg");
  }
  // A restore writes to a log apart from that of the backup runs; --liste must not create it.
  std::string Log() const { return temp / "prog/AKDaten/Wiederherstellung Daten.log"; }

  // Stops before the time of day, which a test cannot know, so it is compared only as the
  // beginning of a line.
  const std::string head = "Wiederherstellung \"Daten\" am " + DateText(4, Date()) + " um ";
};

TEST_F(RestoreCommandTest, ListNamesWhatWouldComeBackAndChangesNothing) {
  // Taken before the command, so that the comparison at the end would show a file restored by
  // mistake.
  const std::vector<std::string> before = TreeListing(temp / "Quellen");

  const CommandResult result = Run({"--liste", "Daten"});

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  const std::vector<std::string> out = Lines(result.out);
  // The heading, one line for each of the three files and the closing count.
  ASSERT_EQ(out.size(), 5u) << result.out;
  EXPECT_TRUE(out[0].starts_with(head)) << out[0];
  // Starts at the second line, as the first ends with the time of day. The paths are the places in
  // the sources to which the files would return.
  EXPECT_EQ(std::vector<std::string>(out.begin() + 1, out.end()),
            (std::vector<std::string>{
                briefe + "/2003/Mai/Bewerbung.doc", briefe + "/an Anna.txt", fotos + "/Urlaub.jpg",
                "In den Quellverzeichnissen fehlen 3 Dateien der Sicherung."}));
  EXPECT_EQ(TreeListing(temp / "Quellen"), before);
  EXPECT_FALSE(fs::exists(Log()));
}

TEST_F(RestoreCommandTest, RestoreBringsBackWhatTheSourcesLackWithItsTimes) {
  // This file exists on both sides with different contents; the backup still holds "geheim". It
  // must be neither replaced nor counted among the 3.
  temp.writeFile("Quellen/Briefe/.versteckt", "geändert");

  const CommandResult result = Run({"--wiederherstellen", "Daten"});

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::vector<std::string> out = Lines(result.out);
  ASSERT_EQ(out.size(), 6u) << result.out;
  // The direction is the reverse of a backup's: the folder in the target stands on the left. There
  // is one row for each folder with files to bring back, and 2003/Mai comes before its parent
  // Briefe.
  EXPECT_EQ(
      std::vector<std::string>(out.begin() + 1, out.end()),
      (std::vector<std::string>{"In den Quellverzeichnissen fehlen 3 Dateien der Sicherung.",
                                temp / "Ziel/Briefe/2003/Mai/ -> " + briefe + "/2003/Mai/: OK 1",
                                temp / "Ziel/Briefe/ -> " + briefe + "/: OK 1",
                                temp / "Ziel/Fotos/ -> " + fotos + "/: OK 1",
                                "3 Dateien wurden wiederhergestellt."}));
  EXPECT_EQ(temp.readFile("Quellen/Briefe/an Anna.txt"), "Liebe Anna");
  EXPECT_EQ(temp.readFile("Quellen/Briefe/.versteckt"), "geändert") << "never replaced";
  EXPECT_EQ(temp.readFile("Quellen/Briefe/2003/Mai/Bewerbung.doc"), std::string(70000, 'x'));
  EXPECT_EQ(temp.readFile("Quellen/Fotos/Urlaub.jpg"), "JPEG");
  // The time that SetUp gave the backup's copy has to arrive whole, its nanoseconds included.
  EXPECT_EQ(StatOf(briefe + "/an Anna.txt").st_mtim.tv_sec, LocalTime(2020, 2, 3, 4, 5, 6));
  EXPECT_EQ(StatOf(briefe + "/an Anna.txt").st_mtim.tv_nsec, 7);
  std::vector<std::string> log;
  ASSERT_TRUE(ReadTextFile(Log(), log));
  EXPECT_EQ(log.back(), "3 Dateien wurden wiederhergestellt.");
}

// A path may name a folder or a single file. The third missing file is covered by neither of the
// two and has to stay missing.
TEST_F(RestoreCommandTest, PathsRestrictWhatComesBack) {
  const CommandResult result =
      Run({"--wiederherstellen", "Daten", briefe + "/2003", fotos + "/Urlaub.jpg"});

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(temp.exists("Quellen/Briefe/2003/Mai/Bewerbung.doc"));
  EXPECT_TRUE(temp.exists("Quellen/Fotos/Urlaub.jpg"));
  EXPECT_FALSE(temp.exists("Quellen/Briefe/an Anna.txt"));

  // A path outside the sources is refused with 1; an empty list with code 0 would look as if
  // nothing were missing there.
  const CommandResult outside = Run({"--liste", "Daten", temp / "anderswo"});
  EXPECT_EQ(outside.exitCode, 1);
  EXPECT_EQ(outside.err, "Der Pfad " + (temp / "anderswo") +
                             " liegt in keinem Quellverzeichnis der Datensicherung.\n");
}

// A source directory deleted whole is not made again without a question nobody can
// answer; the other sources still get their files back.
TEST_F(RestoreCommandTest, ADeletedSourceDirectoryIsLeftOutAndTheOthersComeBack) {
  // SetUp left only the hidden file in Briefe. With the folder gone too, the source directory
  // itself is missing and not just files in it.
  fs::remove_all(briefe);

  const CommandResult result = Run({"--wiederherstellen", "Daten"});

  // A restore that left something out ends with 1, although the photo came back.
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_FALSE(fs::exists(briefe));
  EXPECT_EQ(temp.readFile("Quellen/Fotos/Urlaub.jpg"), "JPEG");
  EXPECT_NE(result.out.find("1 Datei wurde wiederhergestellt."), std::string::npos) << result.out;
  EXPECT_NE(result.err.find("Das Verzeichnis " + briefe +
                            " existiert nicht und wurde nicht angelegt. Seine Dateien wurden "
                            "nicht wiederhergestellt."),
            std::string::npos)
      << result.err;
}

TEST_F(RestoreCommandTest, IntoAFolderTheBackupIsCopiedAndTakenNamesAreListed) {
  // Takes one name before the restore does. Below the folder given with --nach, each source
  // directory gets a folder of its own name, so this is where the letter would go.
  temp.writeFile("Neu/Briefe/an Anna.txt", "meine");

  // The path at the end limits the copy to Briefe, which is why the listing below has no Fotos.
  const CommandResult result = Run({"--wiederherstellen", "Daten", "--nach", temp / "Neu", briefe});

  EXPECT_EQ(result.exitCode, 1) << "a name was taken";
  // The hidden file is copied too, although the source still has it: with --nach the question is
  // what the new folder holds, not what the sources lack.
  EXPECT_EQ(TreeListing(temp / "Neu"),
            (std::vector<std::string>{"Briefe", "Briefe/.versteckt = geheim", "Briefe/2003",
                                      "Briefe/2003/Mai",
                                      "Briefe/2003/Mai/Bewerbung.doc = " + std::string(70000, 'x'),
                                      "Briefe/an Anna.txt = meine"}));
  EXPECT_NE(result.out.find("Nicht ersetzt: " + (temp / "Neu/Briefe/an Anna.txt") + "\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(Lines(result.err).back(), "Protokoll: " + Log());

  // A folder inside the backup is refused.
  const CommandResult inside = Run({"--wiederherstellen", "Daten", "--nach", temp / "Ziel/Fotos"});
  EXPECT_EQ(inside.exitCode, 1);
  EXPECT_NE(inside.err.find("liegt in der Sicherung"), std::string::npos) << inside.err;
}

TEST_F(RestoreCommandTest, AMissingTargetIsADiskNotMountedAndNothingIsDone) {
  // The backup lives on under another name, so the missing Ziel alone is the reason for the
  // refusal.
  fs::rename(temp / "Ziel", temp / "weg");
  struct Case {
    bool bareFolder;  // the target root is there, without a backup folder
    std::string error;
  };
  // The order counts: the first case needs Ziel to be missing, the second creates it, and nothing
  // removes it afterwards.
  const Case cases[] = {
      {false, "Das Zielverzeichnis " + (temp / "Ziel") +
                  " existiert nicht. Ist der Datenträger nicht eingehängt? Es wurde nichts "
                  "getan.\n"},
      {true, "Im Ziel " + (temp / "Ziel") +
                 " liegt keine Sicherung von \"Daten\" (ist der Datenträger nicht "
                 "eingehängt?). Es wurde nichts wiederhergestellt.\n"},
  };
  for (const Case& each : cases) {
    if (each.bareFolder) fs::create_directory(temp / "Ziel");
    for (const char* command : {"--wiederherstellen", "--liste"}) {
      SCOPED_TRACE(std::string(command) + (each.bareFolder ? " bare folder" : " missing"));
      const CommandResult result = Run({command, "Daten"});
      EXPECT_EQ(result.exitCode, 5);
      EXPECT_EQ(result.err, each.error);
    }
    // In the first case this shows that neither command made the root, in the second that the
    // folder is still there.
    EXPECT_EQ(temp.exists("Ziel"), each.bareFolder);
    if (each.bareFolder) {
      EXPECT_TRUE(fs::is_empty(temp / "Ziel"));
    }
  }
  // The photo that SetUp deleted is still missing after all four calls, two commands in each of
  // two cases.
  EXPECT_FALSE(temp.exists("Quellen/Fotos/Urlaub.jpg"));
}

}  // namespace
