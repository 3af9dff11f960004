/*
 * Shows a notification with two blocking calls on the session bus: the first asks the service what
 * it can display, the second sends the message in a form that suits the answer. A failed first
 * call does not end the attempt; the body then goes out unescaped, and the reply to the second
 * call alone decides the result. Each call has its own time limit, so notify can block for about
 * ten seconds.
 */
#include "arkivo/desktop/notifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include "shared/widgets/qtext.h"

namespace desktop {

using widgets::ToQString;
using widgets::ToStdString;

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// A service that does not answer in this time is taken for none.
constexpr int kPatienceMs = 5000;

// The notification service's urgency levels (freedesktop.org notifications).
constexpr uchar kNormal = 1;
constexpr uchar kCritical = 2;
// Expiry: the service's own, or never.
constexpr int kServiceExpiry = -1;
constexpr int kNeverExpires = 0;

QDBusMessage Call(const QString& method) {
  return QDBusMessage::createMethodCall(kService, kPath, kService, method);
}

std::string FailureText(const QDBusMessage& reply) {
  return ToStdString(reply.errorName() + QStringLiteral(": ") + reply.errorMessage());
}

}  // namespace

std::optional<uint32_t> SessionBusNotifications::notify(const Notification& notification,
                                                        std::string& failure) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    failure = "Es ist kein Sitzungsbus erreichbar (" + ToStdString(bus.lastError().message()) + ")";
    return std::nullopt;
  }
  const QDBusMessage capabilities =
      bus.call(Call(QStringLiteral("GetCapabilities")), QDBus::Block, kPatienceMs);
  // A reply without arguments gives an invalid QVariant and so an empty list, which counts as no
  // markup.
  const bool markup =
      capabilities.type() == QDBusMessage::ReplyMessage &&
      capabilities.arguments().value(0).toStringList().contains(QStringLiteral("body-markup"));
  QString body = ToQString(notification.body);
  if (markup) body = body.toHtmlEscaped();

  QVariantMap hints;
  // The service expects the urgency as a D-Bus byte; a plain int would travel as a different type.
  hints.insert(QStringLiteral("urgency"),
               QVariant::fromValue<uchar>(notification.urgent ? kCritical : kNormal));
  hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("arkivo"));
  QDBusMessage call = Call(QStringLiteral("Notify"));
  // The order and types must match the Notify signature: uint() keeps the number unsigned, and the
  // empty QStringList stands for no action buttons.
  call << QStringLiteral("Arkivo") << uint(notification.replaces) << QStringLiteral("arkivo")
       << ToQString(notification.summary) << body << QStringList() << hints
       << (notification.urgent ? kNeverExpires : kServiceExpiry);
  const QDBusMessage reply = bus.call(call, QDBus::Block, kPatienceMs);
  if (reply.type() != QDBusMessage::ReplyMessage) {
    failure = FailureText(reply);
    return std::nullopt;
  }
  return reply.arguments().value(0).toUInt();
}

}  // namespace desktop
