// Test doubles of arkivo's desktop session: notifications that are recorded, and a
// systemd user manager that keeps its timers in memory.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "arkivo/desktop/notifications.h"
#include "arkivo/desktop/usermanager.h"

class RecordingNotifications : public desktop::Notifications {
 public:
  std::optional<uint32_t> notify(const desktop::Notification& notification,
                                 std::string& failure) override;

  std::vector<desktop::Notification> shown;
  // When set, every notification fails with this text, as without a session bus.
  std::optional<std::string> failure;
  uint32_t nextNumber = 41;
};

// A user manager whose timer units are installed with OnCalendar=daily. As the real one,
// it reads the drop-ins of the unit folder (OnCalendar= lines, an empty one clearing
// those before) only when it reloads. Installs itself as the current manager while it
// lives.
class FakeUserManager : public desktop::UserManager {
 public:
  explicit FakeUserManager(std::string unitFolder);
  ~FakeUserManager() override;

  std::optional<std::string> unreachable() override;
  std::optional<desktop::TimerState> timer(const std::string& unit, std::string& failure) override;
  bool reload(std::string& failure) override;
  bool enable(const std::string& unit, std::string& failure) override;
  bool disable(const std::string& unit, std::string& failure) override;

  // Why no manager answers; nullopt: it answers.
  std::optional<std::string> absent;
  // False: the units are not installed, no timer is known.
  bool installed = true;
  // When set, every reload, enable and disable fails with this text.
  std::optional<std::string> refusal;
  // The next start an enabled timer reports.
  int64_t nextStart = 0;
  // The timers switched on.
  std::set<std::string> enabled;
  // "reload", "enable <unit>", "disable <unit>", in order.
  std::vector<std::string> calls;

 private:
  // Records the call; false and the refusal when the manager refuses.
  bool take(const std::string& call, std::string& failure);

  std::string unitFolder_;
  std::map<std::string, std::vector<std::string>> calendars_;  // as of the last reload
};
