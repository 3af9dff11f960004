/*
 * Checks the record of failed runs that is kept in one file of the data directory until someone is
 * shown it. RecordFailedRun adds or replaces a block, ForgetFailedRun removes one after a success,
 * and TakeFailedRuns hands over what is left and deletes the file. FailedRunText then turns a
 * record into the message for the user. Command and name together identify a record.
 */
#include "arkivo/store/failedruns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/arkivo/store/store_fixture.h"

using namespace store;

namespace {

// Leaves log empty, and the unit always starts with arkivo-sichern@, whatever the command; the
// expected texts below rely on both.
FailedRun Failure(const std::string& command, const std::string& name, int code) {
  FailedRun run;
  run.command = command;
  run.name = name;
  run.title = "Sicherung \"" + name + "\"";
  run.date = "15.12.2026";
  run.time = "00:00";
  run.code = code;
  run.reason = "Das Zielverzeichnis /media/platte existiert nicht.";
  run.unit = "arkivo-sichern@" + name + ".service";
  run.notification = 7;
  return run;
}

using FailedRunsTest = StoreTest;

// "BRIEFE" replaces "Briefe", because the name is compared without regard to case, but the command
// must match too. After "Fotos" is forgotten, only the later failure with notification 9 is left.
// No record gives the notification 0.
TEST_F(FailedRunsTest, ALaterFailureReplacesItsRecordAndASuccessRemovesIt) {
  ASSERT_EQ(RecordFailedRun(Failure("sichern", "Briefe", 5)), 0);
  ASSERT_EQ(RecordFailedRun(Failure("sichern", "Fotos", 1)), 0);
  FailedRun again = Failure("sichern", "BRIEFE", 3);
  again.notification = 9;
  ASSERT_EQ(RecordFailedRun(again), 0);
  EXPECT_EQ(RecordedNotification("sichern", "briefe"), 9u) << "names without regard to case";
  EXPECT_EQ(RecordedNotification("ueberpruefen", "Briefe"), 0u) << "another command";

  ASSERT_EQ(ForgetFailedRun("sichern", "Fotos"), 0);
  std::vector<FailedRun> runs;
  ASSERT_EQ(TakeFailedRuns(runs), 0);
  EXPECT_EQ(runs, std::vector<FailedRun>{again});
  EXPECT_FALSE(DataFileExists(kFailedRunsFileName)) << "each record is shown once";
  // Taking without a file succeeds and also empties the vector, which still held the record from
  // the first call.
  ASSERT_EQ(TakeFailedRuns(runs), 0);
  EXPECT_TRUE(runs.empty());
  ASSERT_EQ(ForgetFailedRun("sichern", "Briefe"), 0);
  EXPECT_FALSE(DataFileExists(kFailedRunsFileName)) << "forgetting makes no file";
}

// Each field takes one line, so the line break in the reason is stored as a space, while a further
// "=" in a value stays. The expected text is split after \xDF and \xFC because a hex escape would
// swallow a following e or c as another digit.
TEST_F(FailedRunsTest, TheFileKeepsEveryTextAndReadsBackTheSame) {
  FailedRun odd = Failure("sichern", "Grüße & Fotos", 143);
  odd.reason = "Ein = im Grund und ein Zeilen\numbruch";
  odd.log = dataDir + "Grüße.log";
  // The largest unsigned 32-bit number must not turn negative or be cut on its way through the
  // file.
  odd.notification = 4294967295u;
  // The log must exist, or TakeFailedRuns would return the record with an empty log.
  WriteDataFile("Grüße.log", "Protokoll");
  ASSERT_EQ(RecordFailedRun(odd), 0);
  ASSERT_EQ(RecordFailedRun(Failure("synchronisieren", "Paar", 1)), 0);

  // Code page 1252, CR LF, one block per run.
  EXPECT_EQ(
      ReadDataFile(kFailedRunsFileName),
      "Befehl=sichern\r\nName=Gr\xFC\xDF"
      "e & Fotos\r\nTitel=Sicherung \"Gr\xFC\xDF"
      "e & Fotos\"\r\nDatum=15.12.2026\r\nUhrzeit=00:00\r\nGrund=Ein = im Grund und ein "
      "Zeilen umbruch\r\nProtokoll=" +
          dataDir +
          "Gr\xFC\xDF"
          "e.log\r\nEinheit=arkivo-"
          "sichern@Gr\xFC\xDF"
          "e & Fotos.service\r\nR\xFC"
          "ckgabewert=143\r\nMeldung="
          "4294967295\r\n\r\nBefehl=synchronisieren\r\nName=Paar\r\nTitel=Sicherung "
          "\"Paar\"\r\nDatum=15.12.2026\r\nUhrzeit=00:00\r\nGrund=Das Zielverzeichnis "
          "/media/platte existiert nicht.\r\nProtokoll=\r\nEinheit=arkivo-sichern@Paar.service"
          "\r\nR\xFC"
          "ckgabewert=1\r\nMeldung=7\r\n");
  std::vector<FailedRun> runs;
  ASSERT_EQ(TakeFailedRuns(runs), 0);
  odd.reason = "Ein = im Grund und ein Zeilen umbruch";
  EXPECT_EQ(runs, (std::vector<FailedRun>{odd, Failure("synchronisieren", "Paar", 1)}));
}

// The first block has no command and is dropped. In the second, the line without "=" and the
// unknown key are passed over, and "x" and "-1" are read as 0. The two blank lines before the
// third block do not make an empty record.
TEST_F(FailedRunsTest, ReadsWhatItCanOfADamagedFile) {
  const std::vector<FailedRun> runs = ParseFailedRuns(
      {"Name=ohne Befehl", "", "Unsinn", "Befehl=sichern", "Name=A", "Rückgabewert=x", "Meldung=-1",
       "Fremd=1", "", "", "Befehl=sichern", "Name=B", "Rückgabewert=4"});
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].name, "A");
  EXPECT_EQ(runs[0].code, 0);
  EXPECT_EQ(runs[0].notification, 0u);
  EXPECT_EQ(runs[1].name, "B");
  EXPECT_EQ(runs[1].code, 4);
}

// Only the path is dropped; the failure itself is still reported.
TEST_F(FailedRunsTest, ALogThatIsGoneIsNotOffered) {
  FailedRun run = Failure("sichern", "Briefe", 1);
  run.log = dataDir + "Briefe.log";
  ASSERT_EQ(RecordFailedRun(run), 0);
  std::vector<FailedRun> runs;
  ASSERT_EQ(TakeFailedRuns(runs), 0);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].log, "");
}

// A log takes precedence over the journal, even with a unit set. With neither, the text ends after
// the reason.
TEST(FailedRunText, OffersTheLogOrNamesTheJournal) {
  FailedRun run = Failure("sichern", "Briefe", 5);
  EXPECT_EQ(FailedRunText(run),
            "Sicherung \"Briefe\" ohne Fenster am 15.12.2026 um 00:00 Uhr fehlgeschlagen:\r"
            "Das Zielverzeichnis /media/platte existiert nicht.\r\r"
            "Seine Ausgabe zeigt: journalctl --user -u 'arkivo-sichern@Briefe.service'");
  run.log = "/daten/Briefe.log";
  EXPECT_TRUE(
      FailedRunText(run).ends_with("existiert nicht.\r\rWollen Sie das Protokoll ansehen?"));
  run.log.clear();
  run.unit.clear();
  EXPECT_TRUE(FailedRunText(run).ends_with("existiert nicht."));
}

}  // namespace
