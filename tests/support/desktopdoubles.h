// Test doubles of arkivo's desktop session: notifications that are recorded, and a
// systemd user manager that keeps its units in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "arkivo/desktop/notifications.h"

class RecordingNotifications : public desktop::Notifications {
 public:
  std::optional<uint32_t> notify(const desktop::Notification& notification,
                                 std::string& failure) override;

  std::vector<desktop::Notification> shown;
  // When set, every notification fails with this text, as without a session bus.
  std::optional<std::string> failure;
  uint32_t nextNumber = 41;
};
