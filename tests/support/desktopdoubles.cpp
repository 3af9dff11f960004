#include "tests/support/desktopdoubles.h"

std::optional<uint32_t> RecordingNotifications::notify(const desktop::Notification& notification,
                                                       std::string& why) {
  if (failure) {
    why = *failure;
    return std::nullopt;
  }
  shown.push_back(notification);
  return notification.replaces != 0 ? notification.replaces : nextNumber++;
}
