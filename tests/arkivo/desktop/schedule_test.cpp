/*
 * Drives the schedule functions against a fake user manager and a temporary unit folder, so no
 * real systemd is needed. A schedule lives in two places: a drop-in file that sets the time, and
 * the enabled state of the timer. The tests therefore check the file, the recorded calls to the
 * manager and what ReadSchedule makes of them. A failure comes back as a German sentence for the
 * user, success as an empty optional.
 */
#include "arkivo/desktop/schedule.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <string>
#include <vector>

#include "tests/support/desktopdoubles.h"
#include "tests/support/tempdir.h"

using namespace desktop;

namespace {

// The doubled backslash is a single one in the name: systemd writes the space of "Meine Daten" as
// \x20, and the drop-in folder on disk carries those four characters too.
const std::string kTimer = "arkivo-sichern@Meine\\x20Daten.timer";

class ScheduleTest : public ::testing::Test {
 protected:
  std::string DropIn() const { return "systemd/user/" + kTimer + ".d/arkivo-zeitplan.conf"; }

  TempDir temp;
  // Stands between temp and manager because members are initialised in the order of declaration,
  // and each of these needs the one before.
  const std::string units = temp / "systemd/user/";
  FakeUserManager manager{units};
};

TEST_F(ScheduleTest, DailyAtATimeIsAnEnabledTimerWithArkivosDropIn) {
  EXPECT_EQ(ReadSchedule(&manager, "Meine Daten").kind, Schedule::Kind::kOff);
  manager.nextStart = 1'797'000'000'000'000;

  EXPECT_EQ(ScheduleDaily(&manager, "Meine Daten", 18 * 60 + 30, units), std::nullopt);

  // The empty OnCalendar= clears the template's own calendar; without it the timer would start at
  // both times. The 18 * 60 + 30 = 1110 minutes after midnight become 18:30:00.
  EXPECT_EQ(temp.readFile(DropIn()),
            "# Von Arkivo geschrieben (\"Zeitplan\" auf der Seite \"Sichern\"): die Zeit der "
            "täglichen Sicherung.\n[Timer]\nOnCalendar=\nOnCalendar=*-*-* 18:30:00\n");
  // The reload comes first, so that systemd knows the drop-in when the timer is enabled.
  EXPECT_EQ(manager.calls, (std::vector<std::string>{"reload", "enable " + kTimer}));
  Schedule daily;
  daily.kind = Schedule::Kind::kDaily;
  daily.minutes = 18 * 60 + 30;
  daily.nextStart = manager.nextStart;
  EXPECT_EQ(ReadSchedule(&manager, "Meine Daten"), daily);

  // Another time replaces the drop-in.
  EXPECT_EQ(ScheduleDaily(&manager, "Meine Daten", 6 * 60 + 5, units), std::nullopt);
  EXPECT_NE(temp.readFile(DropIn()).find("OnCalendar=\nOnCalendar=*-*-* 06:05:00\n"),
            std::string::npos);
  EXPECT_EQ(ReadSchedule(&manager, "Meine Daten").minutes, 6 * 60 + 5);

  manager.calls.clear();
  EXPECT_EQ(Unschedule(&manager, "Meine Daten", units), std::nullopt);
  // Switching off goes the other way round: disable first, reload last.
  EXPECT_EQ(manager.calls, (std::vector<std::string>{"disable " + kTimer, "reload"}));
  EXPECT_FALSE(temp.exists("systemd/user/" + kTimer + ".d")) << "nothing of arkivo's left";
  EXPECT_EQ(ReadSchedule(&manager, "Meine Daten").kind, Schedule::Kind::kOff);
}

TEST_F(ScheduleTest, ATimerSwitchedOnByHandShowsItsCalendar) {
  manager.enabled.insert(kTimer);
  Schedule schedule = ReadSchedule(&manager, "Meine Daten");
  EXPECT_EQ(schedule.kind, Schedule::Kind::kDaily) << "OnCalendar=daily: at midnight";
  EXPECT_EQ(schedule.minutes, 0);

  // Limited to weekdays, this is no daily time, so it is read as kOther with its text kept.
  temp.writeFile("systemd/user/" + kTimer + ".d/override.conf",
                 "[Timer]\nOnCalendar=\nOnCalendar=Mon..Fri 18:00\n");
  std::string why;
  ASSERT_TRUE(manager.reload(why));
  schedule = ReadSchedule(&manager, "Meine Daten");
  EXPECT_EQ(schedule.kind, Schedule::Kind::kOther);
  EXPECT_EQ(schedule.calendar, "Mon..Fri 18:00");

  // The user's own drop-in comes after arkivo's and wins: said, not hidden.
  const std::optional<std::string> failure = ScheduleDaily(&manager, "Meine Daten", 20 * 60, units);
  // systemd reads drop-ins in the order of their file names, and override.conf sorts after
  // arkivo-zeitplan.conf, so its calendar replaces the 20:00 set there.
  ASSERT_TRUE(failure);
  EXPECT_EQ(*failure,
            "Die tägliche Sicherung kann nicht eingestellt werden: systemd hat die "
            "Uhrzeit 20:00 nicht übernommen; eine andere Einstellung in " +
                units + kTimer + ".d/ geht vor.");

  // Switched off, the user's drop-in and its folder stay.
  EXPECT_EQ(Unschedule(&manager, "Meine Daten", units), std::nullopt);
  EXPECT_TRUE(temp.exists("systemd/user/" + kTimer + ".d/override.conf"));
  EXPECT_FALSE(temp.exists(DropIn()));
}

TEST_F(ScheduleTest, WithoutAManagerOrUnitsNothingIsWritten) {
  Schedule none = ReadSchedule(nullptr, "Meine Daten");
  EXPECT_EQ(none.kind, Schedule::Kind::kUnavailable);
  EXPECT_EQ(none.reason, "Es ist kein systemd-Benutzerdienst angebunden.");

  manager.absent = "Es ist kein Sitzungsbus erreichbar.";
  EXPECT_EQ(ReadSchedule(&manager, "Meine Daten").reason, "Es ist kein Sitzungsbus erreichbar.");
  EXPECT_EQ(ScheduleDaily(&manager, "Meine Daten", 60, units),
            "Die tägliche Sicherung kann nicht eingestellt werden: Es ist kein Sitzungsbus "
            "erreichbar.");

  manager.absent.reset();
  manager.installed = false;
  EXPECT_EQ(ReadSchedule(&manager, "Meine Daten").reason,
            "Die Einheit " + kTimer + " ist nicht installiert (not-found).");
  EXPECT_TRUE(ScheduleDaily(&manager, "Meine Daten", 60, units));
  // The missing unit is noticed before anything is done: the manager gets no call, and not even
  // the systemd folder is created.
  EXPECT_TRUE(manager.calls.empty());
  EXPECT_FALSE(temp.exists("systemd"));

  // A refusal of the manager is the user's to read.
  manager.installed = true;
  manager.refusal = "Access denied";
  EXPECT_EQ(ScheduleDaily(&manager, "Meine Daten", 60, units),
            "Die tägliche Sicherung kann nicht eingestellt werden: Access denied");
}

TEST_F(ScheduleTest, ARenamedDefinitionTakesItsScheduleAlong) {
  ASSERT_EQ(ScheduleDaily(&manager, "Meine Daten", 7 * 60, units), std::nullopt);

  EXPECT_EQ(MoveSchedule(&manager, "Meine Daten", "Daten", units), std::nullopt);

  EXPECT_EQ(ReadSchedule(&manager, "Meine Daten").kind, Schedule::Kind::kOff);
  const Schedule moved = ReadSchedule(&manager, "Daten");
  EXPECT_EQ(moved.kind, Schedule::Kind::kDaily);
  EXPECT_EQ(moved.minutes, 7 * 60);
  EXPECT_FALSE(temp.exists(DropIn()));
  // Without a schedule under the old name the move succeeds and creates none under the new one.
  EXPECT_EQ(MoveSchedule(&manager, "Fotos", "Bilder", units), std::nullopt) << "none to move";
  EXPECT_EQ(ReadSchedule(&manager, "Bilder").kind, Schedule::Kind::kOff);
}

TEST(ScheduleTexts, ClockAndMoment) {
  EXPECT_EQ(ClockText(0), "00:00");
  EXPECT_EQ(ClockText(18 * 60 + 5), "18:05");
  const QDateTime moment(QDate(2026, 12, 16), QTime(18, 0));
  // MomentText takes microseconds, hence the factor 1000. The moment is built in local time, so
  // the expected text does not depend on the time zone.
  EXPECT_EQ(MomentText(moment.toMSecsSinceEpoch() * 1000), "16.12.2026 um 18:00 Uhr");
}

}  // namespace
