// What an unattended run adds to any command: its errors in the journal at error
// priority, a notification and a record of a failure, the record gone after a success.
#include "arkivo/cli/unattended.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "arkivo/store/backups.h"
#include "arkivo/store/failedruns.h"
#include "shared/clock.h"
#include "shared/datevalue.h"
#include "tests/support/desktopdoubles.h"
#include "tests/support/tempdir.h"

using namespace cli;
using namespace shared;

namespace {

// The four values are the command, the name, the title and the unit; they come back in those
// fields of the failure record.
const Subject kBriefe{"sichern", "Briefe", "Sicherung \"Briefe\"", "arkivo-sichern@Briefe.service"};

class UnattendedTest : public ::testing::Test {
 protected:
  UnattendedTest() {
    SetDataDirForTesting(temp / "AKDaten/");
    // A fixed clock makes the record's date and time predictable: "15.12.2026" and "00:00".
    SetClockForTesting([] { return EncodeDate(2026, 12, 15) + EncodeTime(0, 0, 0, 0); });
  }
  ~UnattendedTest() override {
    SetClockForTesting({});
    SetDataDirForTesting(std::string());
  }

  // A command that names its subject (none: a usage error), writes its lines and ends
  // with the outcome.
  int Run(const Outcome& outcome, const std::vector<std::string>& errorLines,
          const Subject* subject = &kBriefe) {
    // The command writes to the streams RunUnattended hands it, not to out and errors directly;
    // that is how the priority marks get in front of its lines. Without a subject, about stays as
    // RunUnattended passed it.
    return RunUnattended(
        notifications, out, errors,
        [&](std::ostream& commandOut, std::ostream& commandErrors, Subject& about) {
          if (subject) about = *subject;
          commandOut << "Sicherung \"Briefe\": Ergänzungssicherung" << std::endl;
          for (const std::string& line : errorLines) commandErrors << line << std::endl;
          return outcome;
        });
  }

  std::vector<store::FailedRun> Records() {
    std::vector<store::FailedRun> runs;
    EXPECT_EQ(store::TakeFailedRuns(runs), 0);
    return runs;
  }

  TempDir temp;
  RecordingNotifications notifications;
  std::ostringstream out, errors;
};

TEST_F(UnattendedTest, FailureGoesToTheJournalTheDesktopAndTheDataFolder) {
  // The first error line is empty on purpose. It still gets its mark in the journal, but the
  // notification and the record must take the first line that has text as the reason.
  EXPECT_EQ(Run({kExitNotMounted}, {"", "Das Zielverzeichnis /media/platte existiert nicht.",
                                    "Es wurde nichts getan."}),
            kExitNotMounted);

  EXPECT_EQ(out.str(), "Sicherung \"Briefe\": Ergänzungssicherung\n") << "as it is";
  // "<3>" is the syslog priority for errors, which journald reads from the start of a line. Each
  // line therefore needs a mark of its own.
  EXPECT_EQ(errors.str(),
            "<3>\n<3>Das Zielverzeichnis /media/platte existiert nicht.\n<3>Es wurde nichts "
            "getan.\n");
  desktop::Notification expected;
  expected.summary = "Sicherung \"Briefe\" fehlgeschlagen";
  // This outcome names no log file, so the second line of the body points to the unit's journal;
  // an outcome with a log path gets a "Protokoll:" line instead.
  expected.body =
      "Das Zielverzeichnis /media/platte existiert nicht.\n"
      "Ausgabe: journalctl --user -u 'arkivo-sichern@Briefe.service'";
  expected.urgent = false;  // tried again soon
  EXPECT_EQ(notifications.shown, std::vector<desktop::Notification>{expected});

  store::FailedRun recorded;
  recorded.command = "sichern";
  recorded.name = "Briefe";
  recorded.title = "Sicherung \"Briefe\"";
  recorded.date = "15.12.2026";
  recorded.time = "00:00";
  recorded.code = kExitNotMounted;
  recorded.reason = "Das Zielverzeichnis /media/platte existiert nicht.";
  recorded.unit = "arkivo-sichern@Briefe.service";
  // The id of the notification is stored with the record, so that a later failure of the same
  // command and name can replace it on the desktop.
  recorded.notification = 41;
  EXPECT_EQ(Records(), std::vector<store::FailedRun>{recorded});
}

TEST_F(UnattendedTest, ALaterFailureReplacesTheNotificationAndASuccessTheRecord) {
  Run({kExitInUse}, {"Ein anderes Arkivo benutzt gerade das Datenverzeichnis."});
  temp.writeFile("AKDaten/Briefe.log", "Protokoll");
  // The second failure has to pass the recorded id 41 as replaces. It is also urgent, unlike the
  // target that was not mounted in the test before.
  Run({kExitFailed, temp / "AKDaten/Briefe.log"}, {"Die Datei /a konnte nicht gelesen werden."});

  ASSERT_EQ(notifications.shown.size(), 2u);
  const desktop::Notification& second = notifications.shown[1];
  EXPECT_EQ(second.replaces, 41u);
  EXPECT_TRUE(second.urgent);
  EXPECT_EQ(second.body,
            "Die Datei /a konnte nicht gelesen werden.\nProtokoll: " + temp / "AKDaten/Briefe.log");
  EXPECT_EQ(store::RecordedNotification("sichern", "Briefe"), 41u);

  // Both streams are emptied so that the checks below see only what the successful run writes.
  out.str("");
  errors.str("");
  EXPECT_EQ(Run({kExitDone, temp / "AKDaten/Briefe.log"}, {}), kExitDone);
  EXPECT_EQ(notifications.shown.size(), 2u) << "a success is not announced";
  EXPECT_EQ(errors.str(), "");
  // The success removed the only record, and the file goes with it.
  EXPECT_FALSE(temp.exists("AKDaten/fehlgeschlagen.dat"));
}

TEST_F(UnattendedTest, StopSignalUsageErrorAndNoSessionBus) {
  // From here on showing a notification fails. That must cost no more than a warning line with
  // priority "<4>": the failure is still recorded, with notification id 0.
  notifications.failure = "Es ist kein Sitzungsbus erreichbar";
  // The signal's number is added to kExitBySignal. The recorded reason then names the signal
  // instead of repeating the command's error line.
  Run({kExitBySignal + SIGTERM}, {"Der Kopiervorgang wurde durch den Benutzer abgebrochen."});
  Run({kExitUsage}, {"Unbekannte Option 'x'.", "arkivo --help zeigt alle Optionen."}, nullptr);

  EXPECT_EQ(errors.str(),
            "<3>Der Kopiervorgang wurde durch den Benutzer abgebrochen.\n"
            "<4>Keine Desktop-Benachrichtigung: Es ist kein Sitzungsbus erreichbar\n"
            "<3>Unbekannte Option 'x'.\n<3>arkivo --help zeigt alle Optionen.\n"
            "<4>Keine Desktop-Benachrichtigung: Es ist kein Sitzungsbus erreichbar\n");
  const std::vector<store::FailedRun> runs = Records();
  // The usage error has no subject, so it gets a record with a general title and does not replace
  // the one for "Briefe".
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].reason,
            "Abgebrochen durch das Signal SIGTERM (etwa beim Abmelden oder Herunterfahren).");
  EXPECT_EQ(runs[0].notification, 0u);
  EXPECT_EQ(runs[1].title, "Aufruf von Arkivo");
  EXPECT_EQ(runs[1].reason, "Unbekannte Option 'x'.");
}

}  // namespace
