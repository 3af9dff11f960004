// The real program on a virtual X display, driven by keys alone as a user would:
// - a definition is selected at start, Enter presses "&Start" and then "Kopiervorgang
//   starten", and with "Programm nach Kopiervorgang beenden" on the program ends by
//   itself after the run;
// - on the check panel "Sicherung &vervollständigen" completes a backup that lost files
//   and a whole subdirectory, and "Programm b&eenden" ends the program;
// - on the check panel "Dateien &wiederherstellen" brings back files and a folder
//   deleted from the sources, byte-equal with their times, and replaces nothing;
// - on the synchronisation panel a synchronisation is defined in its dialog and run, and
//   both trees come out complete, a file changed on both sides kept under a conflict
//   name;
// - under a window manager the main window keeps its place from start to start and
//   comes back where it was after the check, also where the user dragged it; the check
//   dialog opens beside it and the completion centred on it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStandardPaths>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "arkivo/store/backups.h"
#include "arkivo/store/optio.h"
#include "arkivo/store/synchronisations.h"
#include "shared/clock.h"
#include "shared/datevalue.h"
#include "shared/platform/textfile.h"
#include "shared/timeproc.h"
#include "tests/arkivo/windows/arkivoprocess.h"
#include "tests/support/controls.h"
#include "tests/support/filefixtures.h"
#include "tests/support/tempdir.h"
#include "tests/support/virtualdisplay.h"

using namespace platform;
using namespace shared;

namespace fs = std::filesystem;

namespace {

// The user at the keyboard. A key press reaches Qt only after it has taken the focus
// that xdotool gives a window, so each press waits a moment after focusing, and is
// repeated (at most five times) only while it visibly had no effect: the run dialog
// did not come, or the program did not end. The X server repeats no key.
constexpr char kUserScript[] = R"(
./arkivo & pid=$!
press() {
  timeout 10 xdotool search --sync --onlyvisible --name "$1" windowfocus --sync || return 0
  sleep 0.3
  xdotool key Return
}
for attempt in 1 2 3 4 5; do
  press '^Arkivo 2\.0 '
  timeout 5 xdotool search --sync --onlyvisible --name '^Sicherung "Daten"' >/dev/null && break
done
for attempt in 1 2 3 4 5; do
  press '^Sicherung "Daten"'
  for tick in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
    kill -0 $pid 2>/dev/null || break 2
    sleep 0.25
  done
done
if kill -0 $pid 2>/dev/null; then kill $pid; exit 3; fi
wait $pid
)";

// Every file below a folder by its path relative to it, with its content.
std::map<std::string, std::string> Files(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[fs::relative(entry.path(), folder).string()] =
        std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// Runs the script in the program's folder on a fresh virtual display (the program's
// single-instance lock in runtimeDir); its exit code, -1 when it did not end in time.
int RunUserScript(const char* script, const std::string& programDir, const std::string& runtimeDir,
                  const QProcessEnvironment& extra = QProcessEnvironment()) {
  QProcess user;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtimeDir));
  environment.insert(extra);
  user.setProcessEnvironment(environment);
  user.setWorkingDirectory(QString::fromStdString(programDir));
  user.setProcessChannelMode(QProcess::ForwardedChannels);
  // Display numbers from an offset of this process, so that test programs running
  // side by side do not reach for the same one.
  const QString firstDisplay = QString::number(100 + getpid() % 500);
  user.start(QStringLiteral("timeout"),
             {QStringLiteral("120"), QStringLiteral("xvfb-run"), QStringLiteral("-a"),
              QStringLiteral("-n"), firstDisplay, QStringLiteral("-s"),
              QStringLiteral("-screen 0 1024x768x24 -ardelay 60000"), QStringLiteral("sh"),
              QStringLiteral("-c"), QString::fromUtf8(script)});
  if (!user.waitForFinished(150000) || user.exitStatus() != QProcess::NormalExit) return -1;
  return user.exitCode();
}

// A runtime folder of the program's own below temp (it keeps its lock there), open to
// its owner alone as the desktop's is.
std::string RuntimeDir(const TempDir& temp) {
  const std::string runtimeDir = temp / "run";
  fs::create_directory(runtimeDir);
  fs::permissions(runtimeDir, fs::perms::owner_all, fs::perm_options::replace);
  return runtimeDir;
}

// The state an earlier program run left in the program's data folder below temp: one
// definition "Daten" with the sources Quellen/Briefe and Quellen/Fotos and the target
// Ziel, last backed up on 01.03.2005 at 09:05.
void StoreDefinition(const TempDir& temp) {
  SetDataDirForTesting(temp / "prog/AKDaten/");
  tBackups stored;
  const int32_t index = stored.AddBackup("Daten", temp / "Ziel", 0.0, 0.0);
  stored.SetBackupTime(index, EncodeDate(2005, 3, 1), EncodeTime(9, 5, 0, 0));
  ASSERT_EQ(WriteTextFile(DataDir() + stored.GetDirListName(index),
                          {temp / "Quellen/Briefe", temp / "Quellen/Fotos"}),
            0);
  ASSERT_EQ(stored.SaveBackups(), 0);
}

TEST(ArkivoEndToEnd, EnterTwiceBacksUpAndTheProgramEndsByItself) {
  if (!VirtualDisplayProblem().empty()) GTEST_SKIP() << VirtualDisplayProblem();

  TempDir temp;
  const std::string program = InstallProgramCopy(temp / "prog");
  const std::string runtimeDir = RuntimeDir(temp);
  temp.writeFile("Quellen/Briefe/an Anna.txt", "Liebe Anna");
  temp.writeFile("Quellen/Briefe/2003/Mai/Bewerbung.doc", std::string(70000, 'x'));
  temp.writeFile("Quellen/Briefe/.versteckt", "geheim");
  temp.writeFile("Quellen/Fotos/Urlaub.jpg", "JPEG");
  temp.makeDir("Ziel/Briefe");  // the earlier backup's folder

  // The definition was shown at the last close, and the quit option is on.
  ASSERT_NO_FATAL_FAILURE(StoreDefinition(temp));
  {
    toptionen settings;
    settings.SetLastBackup("Daten");
    settings.SetCB1(true);
    ASSERT_EQ(settings.SaveToFile(temp / "prog/arkivo.ini"), 0);
  }

  // 0: the program ended by itself with success; 3: it was still running.
  ASSERT_EQ(RunUserScript(kUserScript, temp / "prog", runtimeDir), 0);

  EXPECT_EQ(Files(temp / "Ziel/Briefe"), Files(temp / "Quellen/Briefe"));
  EXPECT_EQ(Files(temp / "Ziel/Fotos"), Files(temp / "Quellen/Fotos"));
  EXPECT_EQ(Files(temp / "Ziel").size(), 4u);

  const std::string today = DateText(4, Date());
  std::vector<std::string> log;
  ASSERT_TRUE(ReadTextFile(temp / "prog/AKDaten/Daten.log", log));
  ASSERT_EQ(log.size(), 5u);
  EXPECT_TRUE(log[0].starts_with("Datensicherung \"Daten\" am " + today + " um ")) << log[0];
  EXPECT_EQ(log[1], "(Vorhergehende Sicherung: 01.03.2005/09:05)");
  EXPECT_EQ(log[2], "");
  EXPECT_EQ(log[3], "Es sind keine Fehler aufgetreten.");
  EXPECT_EQ(log[4], "4 Dateien wurden kopiert.");

  tBackups saved;
  ASSERT_TRUE(saved.LoadBackups());
  ASSERT_EQ(saved.Count(), 1);
  EXPECT_EQ(saved.GetLastDateText(0), today);
  toptionen settings;
  ASSERT_TRUE(settings.init(temp / "prog/arkivo.ini"));
  std::string lastBackup;
  EXPECT_TRUE(settings.GetLastBackup(lastBackup));
  EXPECT_EQ(lastBackup, "Daten");
  EXPECT_TRUE(settings.GetCB1());
  SetDataDirForTesting("");
}

// What the scripts below share: the program started, a window found by its title and
// focused (false when it is not there); and at the end Alt+E on the main window, repeated
// until the program has ended, which it must have done with success.
const std::string kScriptStart = R"script(
./arkivo & pid=$!
focus() {
  timeout 10 xdotool search --sync --onlyvisible --name "$1" windowfocus --sync >/dev/null || return 1
  sleep 0.3
}
)script";
const std::string kScriptEnd = R"script(
for attempt in 1 2 3 4 5; do
  focus '^Arkivo 2\.0 ' && xdotool key alt+e
  for tick in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
    kill -0 $pid 2>/dev/null || break 2
    sleep 0.25
  done
done
if kill -0 $pid 2>/dev/null; then kill $pid; exit 3; fi
wait $pid
)script";

// The user on the check panel: Alt+P shows it, Alt+S enters the list of definitions
// (which it fills), Down picks the first, Alt+V completes. The completion dialog copies
// by itself; once every file is back the user closes it with Escape, the check dialog
// closes with it and the main window comes back, where Alt+E ends the program. Each
// step is repeated (at most five times) only while it visibly had no effect.
const std::string kCompleteScript =
    kScriptStart +
    R"script(files_back() { [ "$(find "$TARGET" -type f | wc -l)" -eq "$EXPECTED_FILES" ]; }
for attempt in 1 2 3 4 5; do
  focus '^Arkivo 2\.0 ' || continue
  for key in alt+p alt+s Down alt+v; do xdotool key $key; sleep 0.3; done
  timeout 5 xdotool search --sync --onlyvisible --name '^Sicherungsüberprüfung für "Daten"' >/dev/null && break
done
for tick in $(seq 1 120); do files_back && break; sleep 0.25; done
for attempt in 1 2 3 4 5; do
  sleep 0.5
  xdotool key Escape
  timeout 5 xdotool search --sync --onlyvisible --name '^Arkivo 2\.0 ' >/dev/null && break
done
)script" +
    kScriptEnd;

// Eight files in Quellen/Briefe and Quellen/Fotos, and a complete backup of both in Ziel.
void WriteSourcesAndTheirBackup(const TempDir& temp) {
  temp.writeFile("Quellen/Briefe/an Anna.txt", "Liebe Anna");
  temp.writeFile("Quellen/Briefe/an Otto.txt", "Lieber Otto");
  temp.writeFile("Quellen/Briefe/2003/Mai/Bewerbung.doc", std::string(70000, 'x'));
  temp.writeFile("Quellen/Briefe/2003/Mai/Zeugnis.doc", "Zeugnis");
  temp.writeFile("Quellen/Briefe/2003/Juni/Absage.doc", "Absage");
  temp.writeFile("Quellen/Fotos/Urlaub.jpg", "JPEG");
  temp.writeFile("Quellen/Fotos/.versteckt", "geheim");
  temp.writeFile("Quellen/Fotos/Kamera/IMG_0001.jpg", "RAW");
  fs::create_directory(temp / "Ziel");
  fs::copy(temp / "Quellen/Briefe", temp / "Ziel/Briefe", fs::copy_options::recursive);
  fs::copy(temp / "Quellen/Fotos", temp / "Ziel/Fotos", fs::copy_options::recursive);
}

TEST(ArkivoEndToEnd, CompletingOnTheCheckPanelBringsBackWhatTheTargetLost) {
  if (!VirtualDisplayProblem().empty()) GTEST_SKIP() << VirtualDisplayProblem();

  TempDir temp;
  InstallProgramCopy(temp / "prog");
  const std::string runtimeDir = RuntimeDir(temp);
  WriteSourcesAndTheirBackup(temp);
  // The backup later lost two files and the whole subdirectory 2003/Mai.
  fs::remove_all(temp / "Ziel/Briefe/2003/Mai");
  fs::remove(temp / "Ziel/Briefe/an Otto.txt");
  fs::remove(temp / "Ziel/Fotos/.versteckt");
  ASSERT_EQ(Files(temp / "Ziel").size(), 4u);

  ASSERT_NO_FATAL_FAILURE(StoreDefinition(temp));

  QProcessEnvironment where;
  where.insert(QStringLiteral("TARGET"), QString::fromStdString(temp / "Ziel"));
  where.insert(QStringLiteral("EXPECTED_FILES"), QStringLiteral("8"));
  // 0: the program ended through "Programm b&eenden"; 3: it was still running.
  ASSERT_EQ(RunUserScript(kCompleteScript.c_str(), temp / "prog", runtimeDir, where), 0);

  EXPECT_EQ(Files(temp / "Ziel/Briefe"), Files(temp / "Quellen/Briefe"));
  EXPECT_EQ(Files(temp / "Ziel/Fotos"), Files(temp / "Quellen/Fotos"));
  EXPECT_EQ(Files(temp / "Ziel").size(), 8u);

  // The count file holds the check's report of what was missing.
  std::vector<std::string> count;
  ASSERT_TRUE(ReadTextFile(temp / "prog/AKDaten/Daten.cou", count));
  const std::string briefe = temp / "Quellen/Briefe/";
  const std::string zielBriefe = temp / "Ziel/Briefe/";
  const std::string fotos = temp / "Quellen/Fotos/";
  const std::string zielFotos = temp / "Ziel/Fotos/";
  ASSERT_EQ(count.size(), 8u);
  EXPECT_TRUE(count[0].starts_with("Dateizählung \"Daten\" am " + DateText(4, Date()) + " um "))
      << count[0];
  EXPECT_EQ(std::vector<std::string>(count.begin() + 1, count.end()),
            (std::vector<std::string>{
                "", "Anzahl der fehlenden Dateien:", "", "2*" + briefe + "*2003/Mai/*" + zielBriefe,
                "1*" + briefe + "**" + zielBriefe, "1*" + fotos + "**" + zielFotos, "Summe: 4"}));
  SetDataDirForTesting("");
}

// The user on the check panel: Alt+P shows it, Alt+S enters the list of definitions,
// Down picks the first, Alt+W opens "Dateien &wiederherstellen". The search has put the
// focus on its list: Space ticks the first row, Down and Space the second and the third;
// Alt+U ("An den &ursprünglichen Ort") and Enter on the question restore them. Once every
// file is back, Escape closes the dialog and Alt+E ends the program.
const std::string kRestoreScript =
    kScriptStart +
    R"script(shown() { timeout "${2:-5}" xdotool search --sync --onlyvisible --name "$1" >/dev/null; }
files_back() { [ "$(find "$SOURCES" -type f | wc -l)" -eq "$EXPECTED_FILES" ]; }
for attempt in 1 2 3 4 5; do
  focus '^Arkivo 2\.0 ' || continue
  for key in alt+p alt+s Down alt+w; do xdotool key $key; sleep 0.3; done
  shown '^Wiederherstellung aus "Daten"' && break
done
focus '^Wiederherstellung aus "Daten"' || exit 4
sleep 1
xdotool key space Down space Down space
sleep 0.3
for attempt in 1 2 3 4 5; do
  focus '^Wiederherstellung aus "Daten"' && xdotool key alt+u
  shown '^Best' && break
done
focus '^Best' && xdotool key Return
for tick in $(seq 1 120); do files_back && break; sleep 0.25; done
for attempt in 1 2 3 4 5; do
  focus '^Wiederherstellung aus "Daten"' && xdotool key Escape
  sleep 0.5
  shown '^Wiederherstellung aus "Daten"' 1 || break
done
)script" +
    kScriptEnd;

TEST(ArkivoEndToEnd, FilesDeletedFromASourceComeBackFromTheCheckPanelWithTheirTimes) {
  if (!VirtualDisplayProblem().empty()) GTEST_SKIP() << VirtualDisplayProblem();

  TempDir temp;
  InstallProgramCopy(temp / "prog");
  const std::string runtimeDir = RuntimeDir(temp);
  WriteSourcesAndTheirBackup(temp);
  // The backup's files last written at set times.
  std::time_t written = LocalTime(2019, 4, 1, 8, 0, 0);
  for (const auto& entry : fs::recursive_directory_iterator(temp / "Ziel"))
    if (entry.is_regular_file()) SetTimes(entry.path(), written += 60, 250'000'000);
  const std::map<std::string, std::string> before = Files(temp / "Quellen/Briefe");
  // Deleted since: a letter, the folder 2003/Mai and a photo; a letter written again.
  fs::remove(temp / "Quellen/Briefe/an Anna.txt");
  fs::remove_all(temp / "Quellen/Briefe/2003/Mai");
  fs::remove(temp / "Quellen/Fotos/Urlaub.jpg");
  temp.writeFile("Quellen/Briefe/an Otto.txt", "Lieber Otto, neu");

  ASSERT_NO_FATAL_FAILURE(StoreDefinition(temp));

  QProcessEnvironment where;
  where.insert(QStringLiteral("SOURCES"), QString::fromStdString(temp / "Quellen"));
  where.insert(QStringLiteral("EXPECTED_FILES"), QStringLiteral("8"));
  // 0: the program ended through "Programm b&eenden"; 3: it was still running.
  ASSERT_EQ(RunUserScript(kRestoreScript.c_str(), temp / "prog", runtimeDir, where), 0);

  std::map<std::string, std::string> expected = before;
  expected["an Otto.txt"] = "Lieber Otto, neu";  // never replaced
  EXPECT_EQ(Files(temp / "Quellen/Briefe"), expected);
  EXPECT_EQ(Files(temp / "Quellen/Fotos"), Files(temp / "Ziel/Fotos"));
  for (const char* restored : {"Briefe/an Anna.txt", "Briefe/2003/Mai/Bewerbung.doc",
                               "Briefe/2003/Mai/Zeugnis.doc", "Fotos/Urlaub.jpg"}) {
    SCOPED_TRACE(restored);
    const struct stat source = StatOf(temp / "Quellen/" + restored);
    const struct stat backup = StatOf(temp / "Ziel/" + restored);
    EXPECT_EQ(source.st_mtim.tv_sec, backup.st_mtim.tv_sec);
    EXPECT_EQ(source.st_mtim.tv_nsec, 250'000'000);
  }
  std::vector<std::string> log;
  ASSERT_TRUE(ReadTextFile(temp / "prog/AKDaten/Wiederherstellung Daten.log", log));
  EXPECT_EQ(log.back(), "4 Dateien wurden wiederhergestellt.");
  SetDataDirForTesting("");
}

// The user on the synchronisation panel: Alt+C shows it, Alt+U opens "Ne&u"; the name,
// Tab, the first directory, Tab Tab, the second, Alt+B takes the pair over, Alt+N goes
// back to the name and Enter presses OK. Alt+Y starts the shown synchronisation, Enter
// "Synchronisation starten"; the question whether to see the conflicts is answered
// "Nein" (Escape), Escape closes the run dialog and Alt+E ends the program. Each step is
// repeated (at most five times) only while it visibly had no effect.
const std::string kSyncScript =
    kScriptStart +
    R"script(shown() { timeout "${2:-5}" xdotool search --sync --onlyvisible --name "$1" >/dev/null; }
for attempt in 1 2 3 4 5; do
  focus '^Arkivo 2\.0 ' || continue
  xdotool key alt+c; sleep 0.3; xdotool key alt+u
  shown '^Neue Synchronisation' && break
done
focus '^Neue Synchronisation' || exit 4
xdotool type --delay 30 Stick
xdotool key Tab; xdotool type --delay 30 "$FIRST"
xdotool key Tab Tab; xdotool type --delay 30 "$SECOND"
sleep 0.3; xdotool key alt+b; sleep 0.5; xdotool key alt+n; sleep 0.3; xdotool key Return
for tick in $(seq 1 20); do shown '^Neue Synchronisation' 1 || break; sleep 0.25; done
for attempt in 1 2 3 4 5; do
  focus '^Arkivo 2\.0 ' || continue
  xdotool key alt+y
  shown '^Synchronisation "Stick"' && break
done
focus '^Synchronisation "Stick"' || exit 5
xdotool key Return
shown '^Best' 30 && focus '^Best' && xdotool key Escape
for attempt in 1 2 3 4 5; do
  focus '^Synchronisation "Stick"' && xdotool key Escape
  sleep 0.5
  shown '^Synchronisation "Stick"' 1 || break
done
)script" +
    kScriptEnd;

TEST(ArkivoEndToEnd, ASynchronisationDefinedByKeysBringsBothTreesTogether) {
  if (!VirtualDisplayProblem().empty()) GTEST_SKIP() << VirtualDisplayProblem();

  TempDir temp;
  InstallProgramCopy(temp / "prog");
  const std::string runtimeDir = RuntimeDir(temp);
  temp.writeFile("Rechner/Briefe/an Anna.txt", "Liebe Anna");
  temp.writeFile("Rechner/Fotos/Urlaub.jpg", "JPEG");
  temp.writeFile("Stick/Briefe/an Otto.txt", "Lieber Otto");
  temp.writeFile("Stick/Noten/Etüde.pdf", "PDF");
  // Changed on both sides before the first synchronisation: the stick's is newer.
  temp.writeFile("Rechner/Haushalt.ods", "Fassung vom Rechner");
  temp.writeFile("Stick/Haushalt.ods", "Fassung vom Stick");
  fs::last_write_time(temp / "Rechner/Haushalt.ods",
                      fs::last_write_time(temp / "Stick/Haushalt.ods") - std::chrono::hours(1));

  QProcessEnvironment where;
  where.insert(QStringLiteral("FIRST"), QString::fromStdString(temp / "Rechner"));
  where.insert(QStringLiteral("SECOND"), QString::fromStdString(temp / "Stick"));
  // 0: the program ended through "Programm b&eenden"; 3: it was still running.
  ASSERT_EQ(RunUserScript(kSyncScript.c_str(), temp / "prog", runtimeDir, where), 0);

  // Each side holds the pair's state, named after its identity; the rest is the same.
  std::map<std::string, std::string> rechner = Files(temp / "Rechner");
  std::map<std::string, std::string> stick = Files(temp / "Stick");
  std::string stateFile;
  for (auto* side : {&rechner, &stick}) {
    const auto state = side->begin();
    ASSERT_TRUE(state != side->end() && state->first.starts_with(".arkivo-sync-"));
    stateFile = state->first;
    side->erase(state);
  }
  EXPECT_EQ(rechner, stick);
  std::vector<std::string> names;
  std::string conflict;
  for (const auto& [name, content] : rechner) {
    if (name.starts_with("Haushalt (Konflikt ") && name.ends_with(").ods")) {
      conflict = content;
      continue;
    }
    names.push_back(name + " = " + content);
  }
  EXPECT_EQ(names, (std::vector<std::string>{
                       "Briefe/an Anna.txt = Liebe Anna", "Briefe/an Otto.txt = Lieber Otto",
                       "Fotos/Urlaub.jpg = JPEG", "Haushalt.ods = Fassung vom Stick",
                       "Noten/Etüde.pdf = PDF"}));
  EXPECT_EQ(conflict, "Fassung vom Rechner");

  // The synchronisation is stored, its pair with the time of this run.
  SetDataDirForTesting(temp / "prog/AKDaten/");
  store::SyncStore stored;
  stored.Load();
  ASSERT_EQ(stored.Count(), 1u);
  EXPECT_EQ(stored.Get(0).name, "Stick");
  ASSERT_EQ(stored.Get(0).pairs.size(), 1u);
  EXPECT_EQ(stored.Get(0).pairs[0].first, temp / "Rechner");
  EXPECT_EQ(stored.Get(0).pairs[0].second, temp / "Stick");
  EXPECT_TRUE(stored.Get(0).pairs[0].lastSync);
  EXPECT_EQ(".arkivo-sync-" + stored.Get(0).pairs[0].identity, stateFile);
  SetDataDirForTesting("");
}

// A program copy whose definition "Daten" backs up Briefe and Fotos, the target lacking
// Fotos/Urlaub.jpg.
void InstallLackingAFile(const TempDir& temp) {
  InstallProgramCopy(temp / "prog");
  temp.writeFile("Quellen/Briefe/an Anna.txt", "Liebe Anna");
  temp.writeFile("Quellen/Fotos/Urlaub.jpg", "JPEG");
  temp.writeFile("Ziel/Briefe/an Anna.txt", "Liebe Anna");
  ASSERT_NO_FATAL_FAILURE(StoreDefinition(temp));
}

// Openbox started; main prints the main window's id, back presses Escape until the main
// window shows again, quit ends the program $pid by Alt+E.
const std::string kWindowManagerStart = R"script(
openbox >/dev/null 2>&1 &
for i in $(seq 100); do xdotool get_desktop >/dev/null 2>&1 && break; sleep 0.1; done
main() { timeout 10 xdotool search --sync --onlyvisible --name '^Arkivo 2\.0 ' | head -1; }
quit() {
  for attempt in 1 2 3 4 5; do
    w=$(main) && xdotool windowfocus --sync "$w" && sleep 0.3 && xdotool key alt+e
    for tick in $(seq 20); do kill -0 $pid 2>/dev/null || { wait $pid; return 0; }; sleep 0.25; done
  done
  kill $pid; exit 3
}
back() {
  for attempt in 1 2 3 4 5; do
    sleep 0.5
    xdotool key Escape
    timeout 5 xdotool search --sync --onlyvisible --name '^Arkivo 2\.0 ' >/dev/null && break
  done
}
)script";

// Under a window manager, which frames the window: the user starts the program three
// times, ending it each time with Alt+E; in the second run he completes the backup
// (Alt+P, Down, Alt+V) and closes the completion with Escape, which brings the main
// window back. After each start and after the completion the script notes where the
// window is.
const std::string kPlaceScript = kWindowManagerStart + R"script(
place() {
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$(main)")"
  echo "$X $Y" >> "$OUT"
}
start() { ./arkivo & pid=$!; place; }
start; quit
start
for attempt in 1 2 3 4 5; do
  xdotool windowfocus --sync "$(main)"; sleep 0.3
  for key in alt+p Down alt+v; do xdotool key $key; sleep 0.3; done
  timeout 5 xdotool search --sync --onlyvisible --name '^Sicherungsüberprüfung' >/dev/null && break
done
back
place; quit
start; quit
)script";

// Why the tests that place windows cannot run here; empty when they can.
std::string WindowManagerProblem() {
  if (!VirtualDisplayProblem().empty()) return VirtualDisplayProblem();
  if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
    return "a window manager is needed (Debian package openbox)";
  return {};
}

TEST(ArkivoEndToEnd, TheMainWindowKeepsItsPlaceFromStartToStartAndAfterTheCheck) {
  if (const std::string problem = WindowManagerProblem(); !problem.empty()) GTEST_SKIP() << problem;
  TempDir temp;
  ASSERT_NO_FATAL_FAILURE(InstallLackingAFile(temp));
  const std::string runtimeDir = RuntimeDir(temp);
  {
    toptionen settings;
    settings.SetMainFormPos(200, 180);
    ASSERT_EQ(settings.SaveToFile(temp / "prog/arkivo.ini"), 0);
  }

  QProcessEnvironment where;
  where.insert(QStringLiteral("OUT"), QString::fromStdString(temp / "places"));
  ASSERT_EQ(RunUserScript(kPlaceScript.c_str(), temp / "prog", runtimeDir, where), 0);

  // The completion ran: the main window was hidden and shown again.
  EXPECT_EQ(temp.readFile("Ziel/Fotos/Urlaub.jpg"), "JPEG");
  std::vector<std::string> places;
  ASSERT_TRUE(ReadTextFile(temp / "places", places));
  ASSERT_EQ(places.size(), 4u);
  for (const std::string& place : places) EXPECT_EQ(place, places[0]);
  toptionen settings;
  ASSERT_TRUE(settings.init(temp / "prog/arkivo.ini"));
  int32_t left = 0, top = 0;
  settings.GetMainFormPos(left, top);
  EXPECT_EQ(left, 200);
  EXPECT_EQ(top, 180);
  SetDataDirForTesting("");
}

// Under a window manager: the user starts the program without a stored place and drags
// the window elsewhere; he checks the backup (Alt+P, Down, Alt+S twice, Enter) and closes
// the check dialog with Escape, then completes it (Alt+V) and closes the completion with
// Escape; he ends the program (Alt+E) and starts it again. After each step the script
// notes every window of the program as "step<TAB>caption<TAB>X Y W H" (the client area).
const std::string kDialogPlaceScript = kWindowManagerStart + R"script(
note() {
  sleep 1
  for w in $(xdotool search --onlyvisible --pid $pid 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    printf '%s\t%s\t%s %s %s %s\n' "$1" "$(xdotool getwindowname "$w")" $X $Y $WIDTH $HEIGHT >> "$OUT"
  done
}
keys() { xdotool windowfocus --sync "$(main)"; sleep 0.3; for key in "$@"; do xdotool key $key; sleep 0.3; done; }
./arkivo & pid=$!
xdotool windowmove --sync "$(main)" 200 150
note moved
keys alt+p Down alt+s alt+s Return
timeout 5 xdotool search --sync --onlyvisible --name '^Sicherungsüberprüfung' >/dev/null
note check
back
note checked
keys alt+p Down alt+v
for tick in $(seq 40); do [ -f "$COPIED" ] && break; sleep 0.25; done
note complete
back
note completed
quit
./arkivo & pid=$!
note restarted
quit
)script";

// One window as the script noted it.
struct NotedWindow {
  std::string caption;
  QRect client;
};

// The windows noted at each step (UTF-8 lines), by step.
std::map<std::string, std::vector<NotedWindow>> NotedWindows(const std::string& noted) {
  std::map<std::string, std::vector<NotedWindow>> steps;
  for (const QString& line : QString::fromStdString(noted).split(QLatin1Char('\n'))) {
    const QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.size() != 3) continue;
    const QStringList numbers = fields[2].split(QLatin1Char(' '));
    if (numbers.size() != 4) continue;
    steps[fields[0].toStdString()].push_back(
        {fields[1].toStdString(),
         QRect(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt())});
  }
  return steps;
}

TEST(ArkivoEndToEnd, TheMainWindowStaysWhereTheUserMovedItAndDialogsOpenOverIt) {
  if (const std::string problem = WindowManagerProblem(); !problem.empty()) GTEST_SKIP() << problem;
  TempDir temp;
  ASSERT_NO_FATAL_FAILURE(InstallLackingAFile(temp));
  const std::string runtimeDir = RuntimeDir(temp);

  QProcessEnvironment where;
  where.insert(QStringLiteral("OUT"), QString::fromStdString(temp / "places"));
  where.insert(QStringLiteral("COPIED"), QString::fromStdString(temp / "Ziel/Fotos/Urlaub.jpg"));
  ASSERT_EQ(RunUserScript(kDialogPlaceScript.c_str(), temp / "prog", runtimeDir, where), 0);
  EXPECT_EQ(temp.readFile("Ziel/Fotos/Urlaub.jpg"), "JPEG");

  std::map<std::string, std::vector<NotedWindow>> steps = NotedWindows(temp.readFile("places"));
  const std::string mainCaption = "Arkivo 2.0 (22.02.2003)";
  const std::string checkCaption = "Sicherungsüberprüfung für \"Daten\"";
  const auto window = [&](const std::string& step, const std::string& caption) {
    for (const NotedWindow& noted : steps[step])
      if (noted.caption == caption) return noted.client;
    ADD_FAILURE() << "no window \"" << caption << "\" after the step " << step;
    return QRect();
  };
  const QRect moved = window("moved", mainCaption);
  // The main window stays where the user left it, also at the next start.
  for (const char* step : {"checked", "completed", "restarted"})
    EXPECT_EQ(window(step, mainCaption), moved) << step;
  // The check dialog 30 pixels right of and below it, the completion centred on it.
  EXPECT_EQ(window("check", checkCaption).topLeft(), moved.topLeft() + QPoint(30, 30));
  std::optional<QRect> completion;
  for (const NotedWindow& noted : steps["complete"])
    if (noted.caption != mainCaption && noted.caption != checkCaption) completion = noted.client;
  ASSERT_TRUE(completion);
  EXPECT_LE((completion->center() - moved.center()).manhattanLength(), 2)
      << ::testing::PrintToString(*completion) << " over " << ::testing::PrintToString(moved);
  SetDataDirForTesting("");
}

}  // namespace
