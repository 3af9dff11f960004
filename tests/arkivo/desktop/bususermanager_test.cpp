// The user manager over D-Bus against a stand-in for systemd --user (fake_systemd) on a
// bus of the test's own: the calls that systemd gets, and what its answers become.
#include "arkivo/desktop/bususermanager.h"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"

using namespace desktop;

namespace {

const QString kSystemd = QStringLiteral("org.freedesktop.systemd1");
constexpr int64_t kNextStart = 1'797'000'000'000'000;  // as fake_systemd reports it
// systemd escapes a space in a unit name as \x20, so this is the instance "Meine Daten". The
// escaped form has to reach the bus unchanged, as the call log checks.
const std::string kTimer = "arkivo-sichern@Meine\\x20Daten.timer";

class BusUserManagerTest : public ::testing::Test {
 protected:
  // This work is in SetUp and not in a constructor because a skip or a failed ASSERT here also
  // keeps the test body from running. TearDown still runs afterwards, so it has to cope with
  // processes that were never started.
  void SetUp() override {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
      GTEST_SKIP() << "dbus-daemon is not installed (Debian package dbus-daemon)";
    // The bus gets a configuration of its own, with its socket in the temporary directory and a
    // policy that lets anyone own names and send, so the tests do not depend on the user's session
    // bus.
    temp.writeFile("bus.conf",
                   "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                   "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                   "<busconfig><type>session</type><listen>unix:tmpdir=" +
                       temp.path() +
                       "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow "
                       "send_destination=\"*\"/><allow receive_sender=\"*\"/><allow own=\"*\"/>"
                       "</policy></busconfig>\n");
    // With --nofork the daemon stays this QProcess's child, so TearDown can end it. The socket
    // name under tmpdir is chosen at run time, which is why the address has to be read from the
    // daemon's output.
    bus.start(daemon, {QStringLiteral("--config-file=") + QString::fromStdString(temp / "bus.conf"),
                       QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    ASSERT_TRUE(bus.waitForStarted());
    while (!bus.canReadLine()) ASSERT_TRUE(bus.waitForReadyRead()) << "the bus gave no address";
    address = QString::fromUtf8(bus.readLine()).trimmed();
  }
  void TearDown() override {
    systemd.kill();
    systemd.waitForFinished();
    // Qt keeps connections by name, and connectToBus returns an existing one whatever the address.
    // Without this line the next test would get the connection to a bus that is gone.
    QDBusConnection::disconnectFromBus(QStringLiteral("arkivo"));
    bus.kill();
    bus.waitForFinished();
  }

  // The stand-in on the bus, once it has taken its name.
  void StartSystemd(const QStringList& options = {}) {
    // Only the child's environment points to the test's bus; the test process itself connects by
    // explicit address.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    systemd.setProcessEnvironment(environment);
    systemd.start(QStringLiteral(FAKE_SYSTEMD),
                  QStringList{QString::fromStdString(temp / "calls.log")} + options);
    ASSERT_TRUE(systemd.waitForStarted());
    QDBusConnection watcher = Connection();
    QElapsedTimer waited;
    waited.start();
    // A running process does not yet own its bus name, and a call made too early would find no
    // manager. The loop asks every 10 ms and gives up when the process has ended or after 20
    // seconds.
    while (!watcher.interface()->isServiceRegistered(kSystemd).value()) {
      ASSERT_EQ(systemd.state(), QProcess::Running) << systemd.readAllStandardError().toStdString();
      ASSERT_LT(waited.elapsed(), 20000) << "fake_systemd did not take its name";
      QThread::msleep(10);
    }
  }
  QDBusConnection Connection() const {
    return QDBusConnection::connectToBus(address, QStringLiteral("arkivo"));
  }
  // Returns the logged calls in order, one per line, or an empty list when the log cannot be
  // opened.
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    QFile log(QString::fromStdString(temp / "calls.log"));
    if (!log.open(QIODevice::ReadOnly)) return calls;
    for (const QByteArray& line : log.readAll().split('\n'))
      if (!line.isEmpty()) calls.push_back(line.toStdString());
    return calls;
  }

  TempDir temp;
  QProcess bus;
  QProcess systemd;
  QString address;
};

TEST_F(BusUserManagerTest, SwitchesATimerAndReadsItsState) {
  // An ASSERT inside StartSystemd leaves only that helper, so this wrapper is needed to stop the
  // test as well.
  ASSERT_NO_FATAL_FAILURE(StartSystemd());
  BusUserManager manager(Connection());
  EXPECT_EQ(manager.unreachable(), std::nullopt);
  std::string failure;

  std::optional<TimerState> state = manager.timer(kTimer, failure);
  ASSERT_TRUE(state) << failure;
  EXPECT_EQ(*state, (TimerState{false, false, {"*-*-* 00:00:00"}, 0}));

  ASSERT_TRUE(manager.enable(kTimer, failure)) << failure;
  state = manager.timer(kTimer, failure);
  ASSERT_TRUE(state) << failure;
  EXPECT_EQ(*state, (TimerState{true, true, {"*-*-* 00:00:00"}, kNextStart}));

  ASSERT_TRUE(manager.disable(kTimer, failure)) << failure;
  state = manager.timer(kTimer, failure);
  ASSERT_TRUE(state) << failure;
  EXPECT_FALSE(state->enabled);
  EXPECT_FALSE(state->active);

  // Reading a timer's state costs these three calls. The whole log holds five groups of three:
  // read, enable, read, disable, read. The check with unreachable must leave no entry.
  const std::vector<std::string> asked = {"LoadUnit " + kTimer,
                                          "GetAll org.freedesktop.systemd1.Unit",
                                          "GetAll org.freedesktop.systemd1.Timer"};
  std::vector<std::string> expected = asked;
  // Enabling restarts the timer only after the reload, and disabling stops it before its files are
  // disabled. "Reload" is spelled as std::string because the elements of the list must share one
  // type.
  for (const std::string& change :
       {"EnableUnitFiles " + kTimer, std::string("Reload"), "RestartUnit " + kTimer})
    expected.push_back(change);
  expected.insert(expected.end(), asked.begin(), asked.end());
  for (const std::string& change :
       {"StopUnit " + kTimer, "DisableUnitFiles " + kTimer, std::string("Reload")})
    expected.push_back(change);
  expected.insert(expected.end(), asked.begin(), asked.end());
  EXPECT_EQ(Calls(), expected);
}

TEST_F(BusUserManagerTest, ReportsUnitsNotInstalledAndRefusals) {
  ASSERT_NO_FATAL_FAILURE(StartSystemd({QStringLiteral("--refuse-reload")}));
  BusUserManager manager(Connection());
  std::string failure;
  EXPECT_FALSE(manager.timer("anderes@x.timer", failure));
  EXPECT_EQ(failure, "Die Einheit anderes@x.timer ist nicht installiert (not-found).");

  EXPECT_FALSE(manager.reload(failure));
  EXPECT_EQ(failure, "Zugriff verweigert");
  // enable includes a reload, as the call order in the test above shows, so the refused reload
  // makes enable fail with the same message.
  EXPECT_FALSE(manager.enable(kTimer, failure));
  EXPECT_EQ(failure, "Zugriff verweigert");
}

TEST_F(BusUserManagerTest, NoManagerOnTheBusOrNoBus) {
  // StartSystemd is not called here: the bus works, but nobody owns systemd's name on it.
  BusUserManager manager(Connection());
  EXPECT_EQ(manager.unreachable(), "Auf dem Sitzungsbus meldet sich kein systemd-Benutzerdienst.");

  // The connection needs a name of its own, since "arkivo" would return the working connection
  // from above. The socket path does not exist, so connecting fails.
  BusUserManager noBus(QDBusConnection::connectToBus(
      QStringLiteral("unix:path=") + QString::fromStdString(temp / "kein-bus"),
      QStringLiteral("nirgends")));
  const std::optional<std::string> why = noBus.unreachable();
  ASSERT_TRUE(why);
  EXPECT_TRUE(why->starts_with("Es ist kein Sitzungsbus erreichbar")) << *why;
  QDBusConnection::disconnectFromBus(QStringLiteral("nirgends"));
}

}  // namespace
