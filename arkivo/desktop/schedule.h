// The daily backup of a definition as the window switches it on and off: the timer
// arkivo-sichern@NAME.timer of the user's systemd manager, which starts the unattended
// backup of NAME. Its time lies in a drop-in of the user's own systemd configuration
// (<folder>/arkivo-sichern@NAME.timer.d/arkivo-zeitplan.conf); arkivo's own files do not
// change. A schedule set outside arkivo (systemctl --user edit) is shown as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "arkivo/desktop/usermanager.h"

namespace desktop {

struct Schedule {
  enum class Kind {
    kUnavailable,  // no user manager, or the units are not installed
    kOff,
    kDaily,  // every day at `minutes`
    kOther,  // switched on with a calendar set outside arkivo
  };
  Kind kind = Kind::kOff;
  int minutes = 0;        // kDaily: the time of day in minutes after midnight
  std::string calendar;   // kOther: the timer's calendar
  int64_t nextStart = 0;  // kDaily, kOther: microseconds since 1970 (UTC); 0 when unknown
  std::string reason;     // kUnavailable: why, for the user

  bool operator==(const Schedule&) const = default;
};

// The folder of the user's own systemd units: $XDG_CONFIG_HOME/systemd/user/ (an
// absolute XDG_CONFIG_HOME, else ~/.config/systemd/user/), ending with "/".
std::string UserUnitFolder();

// The schedule of the definition; manager nullptr: none there.
Schedule ReadSchedule(UserManager* manager, const std::string& definition);
// Switches the daily backup on at the time (minutes after midnight, below 1440), or
// changes its time. nullopt, or the text for the user of why it failed.
std::optional<std::string> ScheduleDaily(UserManager* manager, const std::string& definition,
                                         int minutes,
                                         const std::string& unitFolder = UserUnitFolder());
// Switches the timer off and removes arkivo's drop-in. nullopt, or the text for the user.
std::optional<std::string> Unschedule(UserManager* manager, const std::string& definition,
                                      const std::string& unitFolder = UserUnitFolder());
// After the definition `from` was renamed to `to`: its daily schedule moves with it; a
// schedule set outside arkivo is switched off, which the text for the user then says.
std::optional<std::string> MoveSchedule(UserManager* manager, const std::string& from,
                                        const std::string& to,
                                        const std::string& unitFolder = UserUnitFolder());
// After the definition was deleted: its timer is switched off when it is on. nullopt, or
// the text for the user.
std::optional<std::string> EndSchedule(UserManager* manager, const std::string& definition,
                                       const std::string& unitFolder = UserUnitFolder());

// What the windows say of a schedule: two short lines for the backup panel, and the
// state in a sentence for the schedule dialog.
std::string SchedulePanelText(const Schedule& schedule);
std::string ScheduleStatusText(const Schedule& schedule);

// "HH:MM" of a time of day.
std::string ClockText(int minutes);
// "DD.MM.YYYY um HH:MM Uhr" of a moment (microseconds since 1970, shown in local time).
std::string MomentText(int64_t microseconds);

}  // namespace desktop
