/*
 * Reads and switches timers of the systemd user manager through blocking calls on the session bus.
 * Answer is the common path for method calls to the manager: it gives the reply, or nullopt with
 * the reason in failure. Properties builds on it to fetch all properties of one interface, which
 * timer then combines into a TimerState. Changes are chains of calls that end at the first
 * failure, with that step's reason in failure; steps already done are not undone.
 */
#include "arkivo/desktop/bususermanager.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QStringList>
#include <QVariantMap>

#include "shared/widgets/qtext.h"

namespace desktop {

using widgets::ToQString;
using widgets::ToStdString;

namespace {

const QString kService = QStringLiteral("org.freedesktop.systemd1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/systemd1");
const QString kManager = QStringLiteral("org.freedesktop.systemd1.Manager");
const QString kUnit = QStringLiteral("org.freedesktop.systemd1.Unit");
const QString kTimer = QStringLiteral("org.freedesktop.systemd1.Timer");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// A manager that does not answer a question in this time is taken for none; reloading
// the unit files may take longer on a busy machine.
constexpr int kQuestionMs = 5000;
// Applies to each call separately: enable makes three, so it can block for up to 3 x 20000 ms, one
// minute.
constexpr int kChangeMs = 20000;

QDBusMessage ManagerCall(const QString& method) {
  return QDBusMessage::createMethodCall(kService, kManagerPath, kManager, method);
}

// The reply, or nullopt and the manager's words for why not.
std::optional<QDBusMessage> Answer(const QDBusConnection& bus, const QDBusMessage& call,
                                   std::string& failure, int patienceMs = kChangeMs) {
  // Blocks the calling thread until the reply or the time limit; a timeout also comes back as an
  // error message.
  QDBusMessage reply = bus.call(call, QDBus::Block, patienceMs);
  if (reply.type() == QDBusMessage::ReplyMessage) return reply;
  // The error's text may be empty, in which case its name still tells the caller something. On
  // success failure is left untouched.
  failure = ToStdString(reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage());
  return std::nullopt;
}

std::optional<QVariantMap> Properties(const QDBusConnection& bus, const QString& path,
                                      const QString& interface, std::string& failure) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, path, kProperties, QStringLiteral("GetAll"));
  call << interface;
  const std::optional<QDBusMessage> reply = Answer(bus, call, failure, kQuestionMs);
  if (!reply) return std::nullopt;
  // A map inside a reply arrives still packed as a QDBusArgument, which qdbus_cast unpacks.
  // value(0) gives an invalid variant for a reply without arguments instead of reading out of
  // bounds.
  return qdbus_cast<QVariantMap>(reply->arguments().value(0));
}

// TimersCalendar: a(sst) of the timer base, the calendar expression and its next start.
std::vector<std::string> Calendars(const QVariant& value) {
  // The elements have to be read in the order and with the types of the signature. The next start
  // is therefore read too, although only the calendar expression is kept.
  std::vector<std::string> calendars;
  const QDBusArgument list = value.value<QDBusArgument>();
  list.beginArray();
  while (!list.atEnd()) {
    QString base, calendar;
    qulonglong next = 0;
    list.beginStructure();
    list >> base >> calendar >> next;
    list.endStructure();
    calendars.push_back(ToStdString(calendar));
  }
  list.endArray();
  return calendars;
}

}  // namespace

BusUserManager::BusUserManager(QDBusConnection bus) : bus_(std::move(bus)) {}

std::optional<std::string> BusUserManager::unreachable() {
  // Must come first: without a connection, interface() below can be a null pointer.
  if (!bus_.isConnected())
    return "Es ist kein Sitzungsbus erreichbar (" + ToStdString(bus_.lastError().message()) + ").";
  // The bus itself is asked whether the name has an owner, so nothing is sent to the manager here.
  // nullopt means that the manager is there.
  const QDBusReply<bool> there = bus_.interface()->isServiceRegistered(kService);
  if (!there.isValid() || !there.value())
    return std::string("Auf dem Sitzungsbus meldet sich kein systemd-Benutzerdienst.");
  return std::nullopt;
}

std::optional<TimerState> BusUserManager::timer(const std::string& unit, std::string& failure) {
  // LoadUnit brings the unit into memory if it is not there yet, so a timer that is not running
  // can be asked too. With the two property queries this makes three questions of at most 5 s
  // each.
  QDBusMessage load = ManagerCall(QStringLiteral("LoadUnit"));
  load << ToQString(unit);
  const std::optional<QDBusMessage> loaded = Answer(bus_, load, failure, kQuestionMs);
  if (!loaded) return std::nullopt;
  const QString path = loaded->arguments().value(0).value<QDBusObjectPath>().path();
  const std::optional<QVariantMap> unitProperties = Properties(bus_, path, kUnit, failure);
  if (!unitProperties) return std::nullopt;
  // LoadUnit also returns a path for a unit without a file; only LoadState, then "not-found",
  // shows that. Without this test a missing timer would go on to be read as if it were installed.
  const QString loadState = unitProperties->value(QStringLiteral("LoadState")).toString();
  if (loadState != QStringLiteral("loaded")) {
    failure = "Die Einheit " + unit + " ist nicht installiert (" + ToStdString(loadState) + ").";
    return std::nullopt;
  }
  const std::optional<QVariantMap> timerProperties = Properties(bus_, path, kTimer, failure);
  if (!timerProperties) return std::nullopt;

  TimerState state;
  // The prefix also matches "enabled-runtime", a link that lasts only until the next boot.
  state.enabled = unitProperties->value(QStringLiteral("UnitFileState"))
                      .toString()
                      .startsWith(QStringLiteral("enabled"));
  // Independent of enabled: a timer can be linked for later starts and yet not be running now, or
  // the reverse.
  state.active =
      unitProperties->value(QStringLiteral("ActiveState")).toString() == QStringLiteral("active");
  state.calendars = Calendars(timerProperties->value(QStringLiteral("TimersCalendar")));
  // systemd gives this time in microseconds since 1970, and it is passed on in that unit.
  state.nextStart = static_cast<int64_t>(
      timerProperties->value(QStringLiteral("NextElapseUSecRealtime")).toULongLong());
  return state;
}

bool BusUserManager::reload(std::string& failure) {
  // Makes the manager read the unit files again; until then it works with the definitions it has
  // loaded.
  return Answer(bus_, ManagerCall(QStringLiteral("Reload")), failure).has_value();
}

bool BusUserManager::enable(const std::string& unit, std::string& failure) {
  QDBusMessage link = ManagerCall(QStringLiteral("EnableUnitFiles"));
  // Not only for this boot; replacing a link that points elsewhere.
  link << QStringList{ToQString(unit)} << false << true;
  // A restart rather than a start, so that a timer already running takes up a changed calendar; a
  // stopped one is simply started. "replace" lets the job displace a conflicting one in the queue.
  QDBusMessage restart = ManagerCall(QStringLiteral("RestartUnit"));
  restart << ToQString(unit) << QStringLiteral("replace");
  // The order matters: the reload lets the manager see the new link and unit file before the
  // restart uses them. The last reply says that the job was queued, not that it has finished.
  return Answer(bus_, link, failure) && reload(failure) && Answer(bus_, restart, failure);
}

bool BusUserManager::disable(const std::string& unit, std::string& failure) {
  QDBusMessage stop = ManagerCall(QStringLiteral("StopUnit"));
  stop << ToQString(unit) << QStringLiteral("replace");
  QDBusMessage unlink = ManagerCall(QStringLiteral("DisableUnitFiles"));
  // The false selects the permanent links, matching those that enable makes, not the ones for this
  // boot only.
  unlink << QStringList{ToQString(unit)} << false;
  // The timer is stopped first, since removing its links alone would leave it running. If the stop
  // fails, the links stay and the timer remains enabled.
  return Answer(bus_, stop, failure) && Answer(bus_, unlink, failure) && reload(failure);
}

}  // namespace desktop
