// The user's systemd manager asked over D-Bus (org.freedesktop.systemd1).
#pragma once

#include <QDBusConnection>

#include "arkivo/desktop/usermanager.h"

namespace desktop {

// The manager on a bus: the session bus, which the user's systemd manager joins.
class BusUserManager : public UserManager {
 public:
  explicit BusUserManager(QDBusConnection bus = QDBusConnection::sessionBus());

  std::optional<std::string> unreachable() override;
  std::optional<TimerState> timer(const std::string& unit, std::string& failure) override;
  bool reload(std::string& failure) override;
  bool enable(const std::string& unit, std::string& failure) override;
  bool disable(const std::string& unit, std::string& failure) override;

 private:
  QDBusConnection bus_;
};

}  // namespace desktop
