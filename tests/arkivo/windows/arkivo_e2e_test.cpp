// The real program on a virtual X display: a definition is selected at start, Enter
// presses "&Start" and then "Kopiervorgang starten", and with "Programm nach
// Kopiervorgang beenden" on the program ends by itself after the run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "arkivo/store/backups.h"
#include "arkivo/store/optio.h"
#include "shared/clock.h"
#include "shared/datevalue.h"
#include "shared/platform/textfile.h"
#include "shared/timeproc.h"
#include "tests/arkivo/windows/arkivoprocess.h"
#include "tests/support/tempdir.h"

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

TEST(ArkivoEndToEnd, EnterTwiceBacksUpAndTheProgramEndsByItself) {
  if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
    GTEST_SKIP() << "xvfb-run and xdotool are needed (Debian packages xvfb, xauth, xdotool)";

  TempDir temp;
  const std::string program = InstallProgramCopy(temp / "prog");
  const std::string runtimeDir = temp / "run";
  fs::create_directory(runtimeDir);
  fs::permissions(runtimeDir, fs::perms::owner_all, fs::perm_options::replace);
  temp.writeFile("Quellen/Briefe/an Anna.txt", "Liebe Anna");
  temp.writeFile("Quellen/Briefe/2003/Mai/Bewerbung.doc", std::string(70000, 'x'));
  temp.writeFile("Quellen/Briefe/.versteckt", "geheim");
  temp.writeFile("Quellen/Fotos/Urlaub.jpg", "JPEG");
  temp.makeDir("Ziel");

  // The state an earlier program run left: one definition, last backed up on
  // 01.03.2005 at 09:05, shown at the last close; the quit option on.
  SetDataDirForTesting(temp / "prog/AKDaten/");
  {
    tBackups stored;
    const int32_t index = stored.AddBackup("Daten", temp / "Ziel", 0.0, 0.0);
    stored.SetBackupTime(index, EncodeDate(2005, 3, 1), EncodeTime(9, 5, 0, 0));
    ASSERT_EQ(WriteTextFile(DataDir() + stored.GetDirListName(index),
                            {temp / "Quellen/Briefe", temp / "Quellen/Fotos"}),
              0);
    ASSERT_EQ(stored.SaveBackups(), 0);
    toptionen settings;
    settings.SetLastBackup("Daten");
    settings.SetCB1(true);
    ASSERT_EQ(settings.SaveToFile(temp / "prog/arkivo.ini"), 0);
  }

  QProcess user;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtimeDir));
  user.setProcessEnvironment(environment);
  user.setWorkingDirectory(QString::fromStdString(temp / "prog"));
  user.setProcessChannelMode(QProcess::ForwardedChannels);
  // Display numbers from an offset of this process, so that test programs running
  // side by side do not reach for the same one.
  const QString firstDisplay = QString::number(100 + getpid() % 500);
  user.start(QStringLiteral("timeout"),
             {QStringLiteral("120"), QStringLiteral("xvfb-run"), QStringLiteral("-a"),
              QStringLiteral("-n"), firstDisplay, QStringLiteral("-s"),
              QStringLiteral("-screen 0 1024x768x24 -ardelay 60000"), QStringLiteral("sh"),
              QStringLiteral("-c"), QString::fromLatin1(kUserScript)});
  ASSERT_TRUE(user.waitForFinished(150000));
  // 0: the program ended by itself with success; 3: it was still running.
  ASSERT_EQ(user.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(user.exitCode(), 0);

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

}  // namespace
