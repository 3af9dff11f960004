/*
 * Reads and changes the timer of a definition's daily backup by joining two things: a drop-in file
 * that holds the time, and calls to the UserManager that make systemd load it and act on it. The
 * functions that change a schedule call ReadSchedule first and change nothing when the state is
 * unavailable. Setting a time runs in a fixed order: write the drop-in, reload, enable, then read
 * again to confirm. The remaining functions turn a Schedule or its times into text for the user.
 */
#include "arkivo/desktop/schedule.h"

#include <QDateTime>
#include <cstdio>
#include <cstdlib>

#include "arkivo/desktop/unitnames.h"
#include "shared/platform/datalocation.h"
#include "shared/platform/fileservices.h"
#include "shared/platform/textfile.h"
#include "shared/widgets/qtext.h"

namespace desktop {

using namespace platform;

namespace {

constexpr char kDropInName[] = "arkivo-zeitplan.conf";
constexpr int kMinutesPerDay = 24 * 60;

std::string TimerOf(const std::string& definition) {
  return UnitName(kBackupTemplate, definition, "timer");
}

std::string DropInFolder(const std::string& unitFolder, const std::string& timer) {
  return unitFolder + timer + ".d/";
}

// "*-*-* HH:MM:00", as systemd writes a daily calendar (OnCalendar=daily too).
std::string DailyCalendar(int minutes) { return "*-*-* " + ClockText(minutes) + ":00"; }

// Accepts just the text DailyCalendar would write itself. The scan alone is too lenient: "*-*-*
// 07:05:30" also yields two numbers, because the mismatch comes after them, and "*-*-* 7:05:00"
// scans as 7 and 5. Writing the numbers out again as "*-*-* 07:05:00" and comparing turns both
// away.
std::optional<int> DailyMinutes(const std::string& calendar) {
  int hour = 0, minute = 0;
  char end = 0;
  if (std::sscanf(calendar.c_str(), "*-*-* %2d:%2d:00%c", &hour, &minute, &end) != 2 ||
      calendar != DailyCalendar(hour * 60 + minute) || hour > 23 || minute > 59)
    return std::nullopt;
  return hour * 60 + minute;
}

std::string Unavailable(const std::string& why) {
  return "Die tägliche Sicherung kann nicht eingestellt werden: " + why;
}

std::optional<std::string> WriteDropIn(const std::string& unitFolder, const std::string& timer,
                                       int minutes) {
  const std::string folder = DropInFolder(unitFolder, timer);
  int code = CreateDirectories(folder);
  if (code == 0) {
    // The empty OnCalendar= clears the calendars set so far; without it the new time would be
    // added to the timer's own. For 450 minutes the last line reads "OnCalendar=*-*-* 07:30:00".
    const std::string text =
        "# Von Arkivo geschrieben (\"Zeitplan\" auf der Seite \"Sichern\"): die Zeit der "
        "täglichen Sicherung.\n[Timer]\nOnCalendar=\nOnCalendar=" +
        DailyCalendar(minutes) + "\n";
    code = WriteFileAtomic(folder + kDropInName, text);
  }
  if (code == 0) return std::nullopt;
  return "Die Datei " + folder + kDropInName + " konnte nicht geschrieben werden (Fehlercode " +
         std::to_string(code) + ").";
}

}  // namespace

std::string UserUnitFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // An empty variable fails the test for "/" as well and falls back like an unset one.
  const std::string base =
      config && config[0] == '/' ? std::string(config) : HomeFolder() + "/.config";
  return base + "/systemd/user/";
}

std::string ClockText(int minutes) {
  const auto twoDigits = [](int value) {
    return std::string(1, static_cast<char>('0' + value / 10)) +
           static_cast<char>('0' + value % 10);
  };
  // The second modulo brings negative values into the day: -30 stays -30 after the first, becomes
  // 1410 and shows as "23:30". 1500 becomes 60, "01:00". The digits below rely on this range.
  const int inDay = ((minutes % kMinutesPerDay) + kMinutesPerDay) % kMinutesPerDay;
  return twoDigits(inDay / 60) + ":" + twoDigits(inDay % 60);
}

std::string MomentText(int64_t microseconds) {
  const QDateTime moment = QDateTime::fromMSecsSinceEpoch(microseconds / 1000).toLocalTime();
  return widgets::ToStdString(moment.toString(QStringLiteral("dd.MM.yyyy 'um' HH:mm 'Uhr'")));
}

Schedule ReadSchedule(UserManager* manager, const std::string& definition) {
  Schedule schedule;
  // Set first, so that each early return up to the timer query reports kUnavailable along with its
  // reason.
  schedule.kind = Schedule::Kind::kUnavailable;
  if (!manager) {
    schedule.reason = "Es ist kein systemd-Benutzerdienst angebunden.";
    return schedule;
  }
  if (std::optional<std::string> why = manager->unreachable()) {
    schedule.reason = std::move(*why);
    return schedule;
  }
  const std::string timer = TimerOf(definition);
  // The limit applies to the escaped name, where one byte can take four characters.
  // "arkivo-sichern@" and ".timer" use 21 of the 255, so 58 escaped bytes still fit (253) and 59
  // do not (257).
  if (!FitsUnitName(timer)) {
    schedule.reason = "Der Name ist für eine systemd-Einheit zu lang.";
    return schedule;
  }
  const std::optional<TimerState> state = manager->timer(timer, schedule.reason);
  if (!state) return schedule;
  // The field served as the failure buffer of timer(); a schedule that could be read carries no
  // reason.
  schedule.reason.clear();
  if (!state->enabled) {
    schedule.kind = Schedule::Kind::kOff;
    return schedule;
  }
  schedule.nextStart = state->nextStart;
  // Several calendars are not daily in this sense, even if each of them names a daily time; they
  // end as kOther, like an empty list.
  const std::optional<int> daily =
      state->calendars.size() == 1 ? DailyMinutes(state->calendars.front()) : std::nullopt;
  if (daily) {
    schedule.kind = Schedule::Kind::kDaily;
    schedule.minutes = *daily;
    return schedule;
  }
  schedule.kind = Schedule::Kind::kOther;
  for (const std::string& calendar : state->calendars)
    schedule.calendar += (schedule.calendar.empty() ? "" : ", ") + calendar;
  return schedule;
}

std::optional<std::string> ScheduleDaily(UserManager* manager, const std::string& definition,
                                         int minutes, const std::string& unitFolder) {
  // Reading first means that no file is written when there is no manager or the timer is unknown.
  const Schedule before = ReadSchedule(manager, definition);
  if (before.kind == Schedule::Kind::kUnavailable) return Unavailable(before.reason);
  // 1440 must be refused here, since ClockText would quietly wrap it to "00:00".
  if (minutes < 0 || minutes >= kMinutesPerDay) return Unavailable("keine Uhrzeit");
  const std::string timer = TimerOf(definition);
  if (std::optional<std::string> failure = WriteDropIn(unitFolder, timer, minutes)) return failure;
  std::string why;
  // The reload has to come first: enable restarts the timer with the settings the manager has
  // loaded. If the reload fails, enable is not tried and `why` keeps the reload's text.
  if (!manager->reload(why) || !manager->enable(timer, why)) return Unavailable(why);
  // The manager's word that the time took effect (a drop-in of the user's own, sorted
  // after arkivo's, would win).
  const Schedule after = ReadSchedule(manager, definition);
  if (after.kind != Schedule::Kind::kDaily || after.minutes != minutes)
    return Unavailable("systemd hat die Uhrzeit " + ClockText(minutes) +
                       " nicht übernommen; eine andere Einstellung in " + unitFolder + timer +
                       ".d/ geht vor.");
  return std::nullopt;
}

std::optional<std::string> Unschedule(UserManager* manager, const std::string& definition,
                                      const std::string& unitFolder) {
  const Schedule before = ReadSchedule(manager, definition);
  if (before.kind == Schedule::Kind::kUnavailable) return Unavailable(before.reason);
  const std::string timer = TimerOf(definition);
  std::string why;
  // The timer is stopped before its drop-in goes, so a failure here leaves the time setting in
  // place.
  if (!manager->disable(timer, why)) return Unavailable(why);
  const std::string folder = DropInFolder(unitFolder, timer);
  // Without arkivo's own file nothing changes on disk, so the reload is left out too.
  if (FileExists(folder + kDropInName)) {
    if (const int code = DeleteFileAt(folder + kDropInName))
      return "Die Datei " + folder + kDropInName + " konnte nicht gelöscht werden (Fehlercode " +
             std::to_string(code) + ").";
    // Kept when the user has drop-ins of his own there.
    RemoveEmptyDirectory(folder);
    if (!manager->reload(why)) return Unavailable(why);
  }
  return std::nullopt;
}

std::optional<std::string> MoveSchedule(UserManager* manager, const std::string& from,
                                        const std::string& to, const std::string& unitFolder) {
  const Schedule before = ReadSchedule(manager, from);
  switch (before.kind) {
    case Schedule::Kind::kDaily:
      // The new timer is set up before the old one is removed; if that fails, the old schedule
      // stays as it was.
      if (std::optional<std::string> failure =
              ScheduleDaily(manager, to, before.minutes, unitFolder))
        return failure;
      return Unschedule(manager, from, unitFolder);
    case Schedule::Kind::kOther:
      if (std::optional<std::string> failure = Unschedule(manager, from, unitFolder))
        return failure;
      // This text is returned although the switching off succeeded, so a value from MoveSchedule
      // does not always mean failure.
      return "Der Zeitplan von \"" + from + "\" (" + before.calendar +
             ") wurde außerhalb von Arkivo eingerichtet und ist nun ausgeschaltet.";
    default:
      return std::nullopt;
  }
}

std::optional<std::string> EndSchedule(UserManager* manager, const std::string& definition,
                                       const std::string& unitFolder) {
  const Schedule::Kind kind = ReadSchedule(manager, definition).kind;
  // A timer that is off or cannot be read needs no action and gives no message, so deleting a
  // definition stays quiet where no user manager runs.
  if (kind != Schedule::Kind::kDaily && kind != Schedule::Kind::kOther) return std::nullopt;
  return Unschedule(manager, definition, unitFolder);
}

std::string SchedulePanelText(const Schedule& schedule) {
  std::string text;
  switch (schedule.kind) {
    case Schedule::Kind::kUnavailable:
      return "Keine tägliche Sicherung möglich";
    case Schedule::Kind::kOff:
      return "Keine tägliche Sicherung";
    case Schedule::Kind::kDaily:
      text = "Täglich automatisch um " + ClockText(schedule.minutes) + " Uhr";
      break;
    case Schedule::Kind::kOther:
      text = "Automatisch: " + schedule.calendar;
      break;
  }
  // Reached by kDaily and kOther, as the other kinds have returned above.
  if (schedule.nextStart != 0) text += "\nnächste: " + MomentText(schedule.nextStart);
  return text;
}

std::string ScheduleStatusText(const Schedule& schedule) {
  // Starts with a space because it is appended to a finished sentence; an unknown start leaves
  // nothing behind.
  const std::string next = schedule.nextStart != 0 ? " Die nächste Sicherung beginnt am " +
                                                         MomentText(schedule.nextStart) + "."
                                                   : std::string();
  switch (schedule.kind) {
    case Schedule::Kind::kUnavailable:
      return "Eine tägliche Sicherung ist hier nicht möglich. " + schedule.reason;
    case Schedule::Kind::kOff:
      return "Ausgeschaltet.";
    case Schedule::Kind::kDaily:
      return "Eingeschaltet." + next;
    case Schedule::Kind::kOther:
      return "Eingeschaltet mit dem Zeitplan \"" + schedule.calendar +
             "\", der außerhalb von Arkivo eingerichtet wurde; OK stellt die Uhrzeit oben ein." +
             next;
  }
  return std::string();
}

}  // namespace desktop
