// systemd --user as far as arkivo asks it, for the tests of the user manager over D-Bus:
// one installed timer template, arkivo-sichern@, with OnCalendar=daily.
//   fake_systemd <call log> [--refuse-reload]
// It takes the name org.freedesktop.systemd1 on the session bus and writes each call it
// gets as one line ("Member first-argument") to the log.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>
#include <set>

namespace {

// One entry of TimersCalendar: the timer base, the calendar and its next start.
struct TimerCalendar {
  QString base;
  QString calendar;
  qulonglong next = 0;
};

// Sends the entry as one D-Bus structure: two strings and an unsigned 64-bit number. The field
// order is the wire format, so the reading operator below must keep it.
QDBusArgument& operator<<(QDBusArgument& argument, const TimerCalendar& entry) {
  argument.beginStructure();
  argument << entry.base << entry.calendar << entry.next;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, TimerCalendar& entry) {
  argument.beginStructure();
  argument >> entry.base >> entry.calendar >> entry.next;
  argument.endStructure();
  return argument;
}

}  // namespace

// The macro specialises a Qt template and must stand at global scope, so the anonymous namespace
// is closed before it and opened again after.
Q_DECLARE_METATYPE(TimerCalendar)

namespace {

const QString kRoot = QStringLiteral("/org/freedesktop/systemd1");
// The next start an active timer reports; the test expects it.
constexpr qulonglong kNextStart = 1'797'000'000'000'000;

// Keeps the manager's state in memory: LoadUnit hands out a path for a unit, and GetAll on that
// path reports what earlier enable, disable, restart and stop calls have left.
class FakeSystemd : public QDBusVirtualObject {
 public:
  FakeSystemd(const QString& log, bool refuseReload) : log_(log), refuseReload_(refuseReload) {
    log_.open(QIODevice::WriteOnly | QIODevice::Append);
  }

  QString introspect(const QString&) const override { return QString(); }

  // Chooses the answer by member name alone, without looking at the interface. The call is logged
  // before that, so one that ends in false, unhandled, still leaves its line.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QString member = message.member();
    const QList<QVariant> arguments = message.arguments();
    // For GetAll this first argument is the interface name; the unit then comes from the object
    // path.
    const QString unit = arguments.isEmpty() ? QString() : Text(arguments.first());
    log_.write((member + (unit.isEmpty() ? QString() : QStringLiteral(" ") + unit)).toUtf8() +
               "\n");
    // Flushed before the reply is sent, so a caller that has its answer can already read the line.
    log_.flush();
    QDBusMessage reply;
    if (member == QStringLiteral("LoadUnit")) {
      // Entries are never removed, so the count gives a fresh number: u0 for the first load, u1
      // for the second, even when both name the same unit.
      const QString path = kRoot + QStringLiteral("/unit/u") + QString::number(paths_.size());
      paths_[path] = unit;
      reply = message.createReply(QVariant::fromValue(QDBusObjectPath(path)));
    } else if (member == QStringLiteral("GetAll")) {
      reply =
          message.createReply(QVariant::fromValue(Properties(paths_.value(message.path()), unit)));
    } else if (member == QStringLiteral("EnableUnitFiles")) {
      enabled_.insert(unit);
      reply = message.createReply(QVariant(true));
    } else if (member == QStringLiteral("DisableUnitFiles")) {
      enabled_.erase(unit);
      reply = message.createReply();
    } else if (member == QStringLiteral("RestartUnit") || member == QStringLiteral("StopUnit")) {
      // Running and enabled are kept apart: a timer that was enabled but not restarted stays
      // inactive.
      if (member == QStringLiteral("RestartUnit"))
        running_.insert(unit);
      else
        running_.erase(unit);
      reply = message.createReply(
          QVariant::fromValue(QDBusObjectPath(kRoot + QStringLiteral("/job/1"))));
    } else if (member == QStringLiteral("Reload")) {
      reply = refuseReload_ ? message.createErrorReply(
                                  QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                  QStringLiteral("Zugriff verweigert"))
                            : message.createReply();
    } else {
      return false;
    }
    connection.send(reply);
    return true;
  }

 private:
  // A list still in D-Bus form is joined with commas, so a list of one unit matches the plain name
  // other calls use, while two units would make a single name like "a,b".
  static QString Text(const QVariant& value) {
    if (value.canConvert<QDBusArgument>())
      return qdbus_cast<QStringList>(value).join(QLatin1Char(','));
    return value.toString();
  }

  QVariantMap Properties(const QString& unit, const QString& interface) const {
    const bool installed = unit.startsWith(QStringLiteral("arkivo-sichern@"));
    const bool running = running_.count(unit) > 0;
    QVariantMap properties;
    if (interface == QStringLiteral("org.freedesktop.systemd1.Unit")) {
      properties[QStringLiteral("LoadState")] =
          installed ? QStringLiteral("loaded") : QStringLiteral("not-found");
      properties[QStringLiteral("UnitFileState")] =
          enabled_.count(unit) ? QStringLiteral("enabled") : QStringLiteral("disabled");
      properties[QStringLiteral("ActiveState")] =
          running ? QStringLiteral("active") : QStringLiteral("inactive");
    } else {
      // The calendar is fixed: drop-ins on disk are not read, not even on Reload. Only the next
      // start changes, and it is 0 while the timer is not running.
      properties[QStringLiteral("TimersCalendar")] = QVariant::fromValue(
          QList<TimerCalendar>{{QStringLiteral("OnCalendar"), QStringLiteral("*-*-* 00:00:00"),
                                running ? kNextStart : 0}});
      properties[QStringLiteral("NextElapseUSecRealtime")] =
          QVariant::fromValue<qulonglong>(running ? kNextStart : 0);
    }
    return properties;
  }

  QFile log_;
  bool refuseReload_;
  QHash<QString, QString> paths_;
  std::set<QString> enabled_;
  std::set<QString> running_;
};

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  // QtDBus needs both registrations to marshal the list of structures inside the property map.
  qDBusRegisterMetaType<TimerCalendar>();
  qDBusRegisterMetaType<QList<TimerCalendar>>();
  FakeSystemd systemd(QString::fromLocal8Bit(argv[1]),
                      argc > 2 && QByteArray(argv[2]) == "--refuse-reload");
  QDBusConnection bus = QDBusConnection::sessionBus();
  // SubPath brings calls for paths below the root, such as /unit/u0, to this object too. It is
  // registered before the name is taken, so whoever waits for the name finds it in place.
  if (!bus.registerVirtualObject(kRoot, &systemd, QDBusConnection::SubPath) ||
      !bus.registerService(QStringLiteral("org.freedesktop.systemd1"))) {
    std::fprintf(stderr, "fake_systemd: cannot register on the session bus\n");
    return 1;
  }
  return app.exec();
}
