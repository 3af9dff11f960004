// Desktop notifications: what a command without a window shows the user when it failed.
// The real one goes to the freedesktop notification service on the session bus; tests
// use a double.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace desktop {

struct Notification {
  std::string summary;
  std::string body;       // plain text, lines separated by "\n"
  bool urgent = false;    // stays on the screen until the user dismisses it
  uint32_t replaces = 0;  // an earlier notification this one takes the place of; 0: none

  bool operator==(const Notification&) const = default;
};

class Notifications {
 public:
  virtual ~Notifications() = default;
  // Shows the notification: its number, or nullopt and in `failure` why it could not be
  // shown (no session bus, no notification service).
  virtual std::optional<uint32_t> notify(const Notification& notification,
                                         std::string& failure) = 0;
};

// The freedesktop notification service (org.freedesktop.Notifications) on the session
// bus, as application "Arkivo" with its icon. The body goes as markup, escaped, where
// the service takes markup. A call waits at most a few seconds.
class SessionBusNotifications : public Notifications {
 public:
  std::optional<uint32_t> notify(const Notification& notification, std::string& failure) override;
};

}  // namespace desktop
