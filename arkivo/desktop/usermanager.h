// The user's systemd manager (systemd --user), which runs the timers of the daily backups.
// The real one is asked over the session bus (bususermanager.h); tests use a double. The
// program installs the real one at its start (SetUserManager); without one, none is
// there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

// What the manager knows of a timer unit.
struct TimerState {
  bool enabled = false;                // switched on: it starts with the user's session
  bool active = false;                 // waiting for its next start now
  std::vector<std::string> calendars;  // its OnCalendar= expressions, as systemd writes them
  int64_t nextStart = 0;               // microseconds since 1970 (UTC); 0 when none is due

  bool operator==(const TimerState&) const = default;
};

// Each call answers at once; a failure comes with its text (the manager's own words).
class UserManager {
 public:
  virtual ~UserManager() = default;
  // Why no user manager answers (no session bus, no systemd there); nullopt when one does.
  virtual std::optional<std::string> unreachable() = 0;
  // The timer's state; nullopt and why when it is not known (its units not installed).
  virtual std::optional<TimerState> timer(const std::string& unit, std::string& failure) = 0;
  // Reads the unit files and their drop-ins again (daemon-reload).
  virtual bool reload(std::string& failure) = 0;
  // Switches the timer on and (re)starts it, so that its settings apply at once.
  virtual bool enable(const std::string& unit, std::string& failure) = 0;
  // Stops the timer and switches it off.
  virtual bool disable(const std::string& unit, std::string& failure) = 0;
};

void SetUserManager(UserManager* manager);
// The installed manager; nullptr when none is.
UserManager* CurrentUserManager();

}  // namespace desktop
