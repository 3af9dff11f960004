// The synchronisation never overwrites a user's change: one case for each way a review
// made the run lose a change (a file saved during the run, an edit that keeps time and
// size, a directory swapped behind its path, a clock that was ahead, a file replaced by
// a link, a bind mount into the pair, leftovers of a killed copy, a time in the future,
// messages that named the wrong file), and the deletions that now follow to the other
// side: into the trash of the right file system, restorable, with a brake before mass
// deletion, renames that end up once.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "arkivo/engine/syncrun.h"
#include "shared/clock.h"
#include "shared/datevalue.h"
#include "shared/platform/filecopy.h"
#include "tests/arkivo/engine/syncfixture.h"
#include "tests/support/childprocess.h"
#include "tests/support/filefixtures.h"

namespace fs = std::filesystem;

namespace {

class SafetyTest;

struct SafetyCase {
  std::string name;
  std::function<void(SafetyTest&)> steps;  // builds the trees, runs, checks
};

void PrintTo(const SafetyCase& c, std::ostream* out) { *out << c.name; }

// A directory mounted a second time elsewhere while the object lives (root only).
class BindMount {
 public:
  BindMount(const std::string& from, const std::string& to) : to_(to) {
    fs::create_directories(to);
    if (mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) == 0)
      mounted_ = true;
    else
      failure_ = std::strerror(errno);
  }
  ~BindMount() {
    if (mounted_) umount2(to_.c_str(), MNT_DETACH);
  }
  BindMount(const BindMount&) = delete;
  BindMount& operator=(const BindMount&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& failure() const { return failure_; }

 private:
  std::string to_;
  bool mounted_ = false;
  std::string failure_;
};

class SafetyTest : public SyncFixture, public ::testing::WithParamInterface<SafetyCase> {
 public:
  using SyncFixture::boxes;
  using SyncFixture::data;
  using SyncFixture::Define;
  using SyncFixture::dir;
  using SyncFixture::display;
  using SyncFixture::First;
  using SyncFixture::FixedNow;
  using SyncFixture::HomeTrash;
  using SyncFixture::Listing;
  using SyncFixture::LogLines;
  using SyncFixture::run;
  using SyncFixture::RunAgain;
  using SyncFixture::Second;
  using SyncFixture::StateFiles;
  using SyncFixture::store;
  using SyncFixture::StoredTimes;
  using SyncFixture::TrashEntries;
  using SyncFixture::Write;

  // The time of the files of every case: 02.01.2023 03:04:06.
  static std::time_t Base() { return LocalTime(2023, 1, 2, 3, 4, 6); }

  void Put(const std::string& path, const std::string& content, int64_t after = 0) const {
    Write(path, content, Base() + after);
  }
  // The pair eins/zwei holding these files alike (each "bleibt-N" too, so that small
  // deletions need no question), brought together once: the pair has its state.
  void Synced(const std::vector<std::pair<std::string, std::string>>& files, int staying = 6) {
    for (const char* side : {"eins/", "zwei/"}) {
      for (const auto& [name, content] : files) Put(side + name, content);
      for (int i = 0; i < staying; ++i) Put(side + std::string("bleibt-") + std::to_string(i), "b");
    }
    Define();
    run->RunSync(0);
    ASSERT_TRUE(StoredTimes()) << ::testing::PrintToString(LogLines());
    ASSERT_EQ(StateFiles(Second()).size(), 1u);
  }
  std::string Read(const std::string& path) const { return dir.readFile(path); }
  bool LogHas(const std::string& line) const {
    const Lines log = LogLines();
    return std::find(log.begin(), log.end(), line) != log.end();
  }
  Lines Log() const { return LogLines(); }
};

TEST_P(SafetyTest, NoChangeIsOverwritten) { GetParam().steps(*this); }

const std::string kChangedMeanwhile =
    " wurde während der Synchronisation geändert und deshalb nicht ersetzt; der nächste Lauf "
    "gleicht sie ab.";

std::vector<SafetyCase> Cases() {
  return {
      {"1_FileSavedDuringTheRun",
       [](SafetyTest& t) {
         t.Synced({{"sub/brief.txt", "Stand 1"}});
         t.Put("eins/sub/brief.txt", "Stand 2", 600);
         t.Put("eins/sub/a-neu.txt", "neu");
         // The run decides from its listing; once it copies the file beside, the user
         // saves the file it is about to replace.
         bool saved = false;
         t.display.onPump = [&](int) {
           const auto& texts = t.display.currentFileTexts;
           if (saved || std::find(texts.begin(), texts.end(),
                                  "Kopiere " + t.First() + "/sub/a-neu.txt") == texts.end())
             return;
           t.Put("zwei/sub/brief.txt", "im Lauf gespeichert", 900);
           saved = true;
         };
         t.RunAgain();
         ASSERT_TRUE(saved);
         EXPECT_EQ(t.Read("zwei/sub/brief.txt"), "im Lauf gespeichert");
         EXPECT_TRUE(t.LogHas("Die Datei " + t.Second() + "/sub/brief.txt" + kChangedMeanwhile))
             << ::testing::PrintToString(t.Log());
         EXPECT_EQ(t.display.resultCell(1), "?? 1");
         // The next run sees both changes: the newer keeps the name, the other is kept.
         t.display.onPump = nullptr;
         t.RunAgain();
         const Lines both = {"sub", "sub/a-neu.txt = neu",
                             "sub/brief (Konflikt 17.05.2024 09.05).txt = Stand 2",
                             "sub/brief.txt = im Lauf gespeichert"};
         for (const std::string& root : {t.First(), t.Second()}) {
           Lines sub = t.Listing(root);
           std::erase_if(sub, [](const std::string& line) { return !line.starts_with("sub"); });
           EXPECT_EQ(sub, both);
         }
       }},
      {"1_FileSavedBetweenConflictCopyAndReplacement",
       [](SafetyTest& t) {
         t.Synced({{"brief.txt", "Stand 1"}});
         t.Put("eins/brief.txt", "eins", 600);
         t.Put("zwei/brief.txt", "zwei", 900);
         // The copies: the loser under its conflict name, that into the other
         // directory, then the winner over the loser: during that, the user saves.
         int steps = 0;
         platform::SetCopyStepHookForTesting([&] {
           if (++steps == 3) t.Put("eins/brief.txt", "gerettet", 1200);
         });
         t.RunAgain();
         platform::SetCopyStepHookForTesting({});
         EXPECT_EQ(t.Read("eins/brief.txt"), "gerettet");
         EXPECT_EQ(t.Read("eins/brief" + kConflictTag + ".txt"), "eins");
         EXPECT_TRUE(t.LogHas("Die Datei " + t.First() + "/brief.txt" + kChangedMeanwhile));
         EXPECT_TRUE(t.LogHas("Der Inhalt von " + t.First() +
                              "/brief.txt ist in beiden Verzeichnissen als \"brief" + kConflictTag +
                              ".txt\" erhalten; die Datei " + t.First() +
                              "/brief.txt selbst wurde nicht ersetzt."))
             << ::testing::PrintToString(t.Log());
       }},
      {"2_EditKeepingTimeAndSize",
       [](SafetyTest& t) {
         t.Synced({{"foto.jpg", "AAAA"}});
         // A tool that keeps the date: same size, same last-write time.
         t.Put("zwei/foto.jpg", "BBBB");
         t.RunAgain();
         EXPECT_EQ(t.Read("eins/foto.jpg"), "BBBB");
         t.Put("eins/foto.jpg", "CCCCC", 600);
         t.Put("zwei/foto.jpg", "DDDD");  // and once more, while the other side changes
         t.RunAgain();
         EXPECT_EQ(t.Read("eins/foto.jpg"), "CCCCC");
         EXPECT_EQ(t.Read("zwei/foto (Konflikt 17.05.2024 09.05).jpg"), "DDDD");
       }},
      {"3_DirectorySwappedBehindItsPath",
       [](SafetyTest& t) {
         t.Synced({{"liste.txt", "gemeinsam"}});
         t.Put("zwei/liste.txt", "auf dem Stick", 600);
         fs::rename(t.dir / "zwei", t.dir / "stick");  // unplugged
         t.Put("eins/liste.txt", "am Rechner", 1200);
         t.boxes.answers = {true};  // "Soll es neu angelegt werden?"
         t.RunAgain();
         ASSERT_EQ(t.Read("zwei/liste.txt"), "am Rechner");
         fs::rename(t.dir / "zwei", t.dir / "leer-angelegt");
         fs::rename(t.dir / "stick", t.dir / "zwei");  // plugged in again
         t.RunAgain();
         EXPECT_EQ(t.Read("zwei/liste.txt"), "am Rechner");
         EXPECT_EQ(t.Read("zwei/liste" + kConflictTag + ".txt"), "auf dem Stick");
         EXPECT_EQ(t.Read("eins/liste" + kConflictTag + ".txt"), "auf dem Stick");
       }},
      {"4_ClockAheadForOneRun",
       [](SafetyTest& t) {
         const auto ahead = [] { return shared::EncodeDate(2099, 1, 1); };
         SetClockForTesting(ahead);
         t.Synced({{"notiz.txt", "gemeinsam"}});
         SetClockForTesting(&SafetyTest::FixedNow);
         // The stored moments of that run lie in the future, as a clock ahead leaves them.
         t.store.SetPairTimes(0, 0, {4'070'908'800'000'000'000, 4'070'908'900'000'000'000});
         t.Put("zwei/notiz.txt", "vom Stick", 600);
         t.Put("eins/notiz.txt", "vom Rechner", 1200);
         t.RunAgain();
         EXPECT_EQ(t.Read("zwei/notiz.txt"), "vom Rechner");
         EXPECT_EQ(t.Read("eins/notiz" + kConflictTag + ".txt"), "vom Stick");
       }},
      {"5_FileReplacedByALink",
       [](SafetyTest& t) {
         t.Synced({{"daten.txt", "echt"}});
         fs::remove(t.dir / "eins/daten.txt");
         fs::create_symlink("nirgendwo", t.dir / "eins/daten.txt");
         t.RunAgain();
         EXPECT_EQ(t.Read("zwei/daten.txt"), "echt");
         EXPECT_FALSE(fs::is_symlink(t.dir / "zwei/daten.txt"));
         EXPECT_TRUE(t.LogHas("Die Einträge " + t.First() + "/daten.txt und " + t.Second() +
                              "/daten.txt sind verschiedener Art (Datei, Verzeichnis, "
                              "Verknüpfung); keiner von beiden wurde kopiert."));
       }},
      {"6_BindMountIntoThePair",
       [](SafetyTest& t) {
         if (!RunningAsRoot()) GTEST_SKIP() << "a bind mount needs root";
         t.Put("eins/a.txt", "a");
         BindMount bind(t.First(), t.dir / "zwei/innen");
         if (!bind.mounted()) GTEST_SKIP() << "cannot bind-mount here: " << bind.failure();
         t.Define();
         t.RunAgain();
         EXPECT_EQ(t.Listing(t.First()), Lines{"a.txt = a"});
         EXPECT_EQ(t.Read("zwei/a.txt"), "a");
         EXPECT_TRUE(t.LogHas("Das Verzeichnis " + t.Second() +
                              "/innen führt zurück in eines der beiden Verzeichnisse des Paares "
                              "oder darüber (etwa durch eine Einbindung mit \"mount --bind\") und "
                              "wurde übergangen."))
             << ::testing::PrintToString(t.Log());
       }},
      {"7_LeftoversOfAKilledCopy",
       [](SafetyTest& t) {
         t.Synced({{"bericht.odt", "v1"}});
         // What a killed copy leaves on a file system without unnamed files.
         t.Put("eins/.bericht.odt.~arkivoAb12Cd", "halb");
         t.RunAgain();
         EXPECT_FALSE(fs::exists(t.dir / "zwei/.bericht.odt.~arkivoAb12Cd"));
         EXPECT_FALSE(fs::exists(t.dir / "eins/.bericht.odt.~arkivoAb12Cd"));
         EXPECT_EQ(t.Read("zwei/bericht.odt"), "v1");
         EXPECT_EQ(t.display.resultCell(1), "OK 0");
       }},
      {"7_LeftoverOfAKilledProbe",
       [](SafetyTest& t) {
         t.Synced({{"bericht.odt", "v1"}});
         // What a run killed while it probed a root's file system leaves there.
         t.Put("eins/.arkivo-probe.~arkivoAb12Cd", "");
         t.RunAgain();
         EXPECT_FALSE(fs::exists(t.dir / "zwei/.arkivo-probe.~arkivoAb12Cd"));
         EXPECT_FALSE(fs::exists(t.dir / "eins/.arkivo-probe.~arkivoAb12Cd"));
         EXPECT_EQ(t.display.resultCell(1), "OK 0");
       }},
      {"8_TimeInTheFuture",
       [](SafetyTest& t) {
         t.Synced({{"plan.txt", "v1"}});
         t.Write("eins/plan.txt", "v2", LocalTime(2099, 1, 1, 0, 0, 0));
         t.RunAgain();
         ASSERT_EQ(t.Read("zwei/plan.txt"), "v2");
         t.Put("zwei/plan.txt", "v3", 600);
         t.RunAgain();
         EXPECT_EQ(t.Listing(t.First()), t.Listing(t.Second()));
         EXPECT_EQ(t.Read("eins/plan.txt"), "v3");
         EXPECT_FALSE(fs::exists(t.dir / ("eins/plan" + kConflictTag + ".txt")));
       }},
      {"9_MessagesSayOnlyWhatWasKept",
       [](SafetyTest& t) {
         // Before the first run, both changed: the second's is newer; the first's is kept
         // in its own directory, but the second may not be written.
         t.Put("eins/brief.txt", "eins");
         t.Put("zwei/brief.txt", "zwei", 100);
         t.Put("zwei/anderes.txt", "x");
         for (const std::string& open : {t.dir.path(), t.First(), t.data.path()})
           chmod(open.c_str(), 0777);
         chmod(t.Second().c_str(), 0555);
         t.Define();
         const std::string lines = RunAsOrdinaryUser([&] {
           t.run->RunSync(0);
           std::string text;
           for (const std::string& line : t.Log()) text += line + "\n";
           return text;
         });
         EXPECT_EQ(t.Read("eins/brief.txt"), "zwei");
         EXPECT_EQ(t.Read("eins/brief" + kConflictTag + ".txt"), "eins");
         EXPECT_NE(lines.find("Die Datei " + t.First() + "/brief.txt wurde durch die neuere " +
                              t.Second() +
                              "/brief.txt ersetzt; ihr bisheriger Inhalt ist im "
                              "Verzeichnis " +
                              t.First() + " als \"brief" + kConflictTag + ".txt\" erhalten.\n"),
                   std::string::npos)
             << lines;
         EXPECT_EQ(lines.find("in beiden Verzeichnissen"), std::string::npos) << lines;
       }},
      {"Deletion_IntoTheTrashAndBack",
       [](SafetyTest& t) {
         t.Synced({{"a b%.txt", "a"}, {"ordner/x.txt", "x"}, {"geaendert.txt", "1"}});
         fs::remove(t.dir / "zwei/a b%.txt");
         fs::remove_all(t.dir / "zwei/ordner");
         fs::remove(t.dir / "zwei/geaendert.txt");
         t.Put("eins/geaendert.txt", "2", 600);  // deleted there, changed here: comes back
         t.RunAgain();
         EXPECT_FALSE(fs::exists(t.dir / "eins/a b%.txt"));
         EXPECT_FALSE(fs::exists(t.dir / "eins/ordner"));
         EXPECT_EQ(t.Read("zwei/geaendert.txt"), "2");
         const std::vector<TrashedEntry> trashed = t.TrashEntries(t.HomeTrash());
         ASSERT_EQ(trashed.size(), 2u);
         EXPECT_EQ(trashed[0].name, "a b%.txt");
         ASSERT_EQ(trashed[0].info.size(), 3u);
         EXPECT_EQ(trashed[0].info[0], "[Trash Info]");
         EXPECT_EQ(trashed[0].info[1], "Path=" + t.First() + "/a%20b%25.txt");
         EXPECT_TRUE(
             std::regex_match(trashed[0].info[2],
                              std::regex("DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d")))
             << trashed[0].info[2];
         EXPECT_EQ(trashed[1].name, "ordner");
         EXPECT_EQ(t.Read("daten-home/Trash/files/ordner/x.txt"), "x");
         EXPECT_TRUE(t.LogHas(t.First() + "/a b%.txt"));
         // Put back as a file manager does; the next run brings it to the other side.
         fs::rename(t.HomeTrash() + "/files/a b%.txt", t.First() + "/a b%.txt");
         fs::remove(t.HomeTrash() + "/info/a b%.txt.trashinfo");
         t.RunAgain();
         EXPECT_EQ(t.Read("zwei/a b%.txt"), "a");
       }},
      {"Brake_AsksBeforeMassDeletion",
       [](SafetyTest& t) {
         t.Synced({}, 10);
         for (int i = 0; i < 6; ++i) fs::remove(t.dir / ("zwei/bleibt-" + std::to_string(i)));
         const std::string question = "6 Dateien sind in " + t.Second() +
                                      " nicht mehr vorhanden.\rSollen sie auch in " + t.First() +
                                      " in den Papierkorb verschoben werden?";
         t.boxes.answers = {false};
         t.RunAgain();
         ASSERT_FALSE(t.boxes.boxes.empty());
         EXPECT_EQ(t.boxes.boxes[0].text, question);
         EXPECT_EQ(t.Listing(t.First()).size(), 10u);  // nothing moved
         EXPECT_EQ(t.Listing(t.Second()).size(), 4u);  // nothing copied back
         EXPECT_EQ(t.display.resultCell(1), "?? 0");
         EXPECT_TRUE(t.LogHas("6 Dateien, die in " + t.Second() +
                              " nicht mehr vorhanden sind, wurden in " + t.First() +
                              " nicht in den Papierkorb verschoben (Antwort \"Nein\"); der "
                              "nächste Lauf fragt erneut."));
         t.boxes.answers = {true};
         t.RunAgain();
         EXPECT_EQ(t.boxes.boxes.at(0).text, question);
         EXPECT_EQ(t.Listing(t.First()).size(), 4u);
         EXPECT_EQ(t.TrashEntries(t.HomeTrash()).size(), 6u);
       }},
      {"Brake_AsksBeforeMoreThanAThousand",
       [](SafetyTest& t) {
         // Fewer than half of the files, but more than 1,000.
         t.Synced({}, 2004);
         for (int i = 0; i < 1001; ++i) fs::remove(t.dir / ("eins/bleibt-" + std::to_string(i)));
         t.boxes.answers = {false};
         t.RunAgain();
         ASSERT_FALSE(t.boxes.boxes.empty());
         EXPECT_EQ(t.boxes.boxes[0].text, "1001 Dateien sind in " + t.First() +
                                              " nicht mehr vorhanden.\rSollen sie auch in " +
                                              t.Second() + " in den Papierkorb verschoben werden?");
         EXPECT_EQ(t.Listing(t.Second()).size(), 2004u);
         EXPECT_TRUE(t.TrashEntries(t.HomeTrash()).empty());
       }},
      {"Renames_EndUpOnce",
       [](SafetyTest& t) {
         t.Synced({{"alt.txt", "text"}, {"ordner-alt/x.txt", "x"}});
         fs::rename(t.dir / "eins/alt.txt", t.dir / "eins/neu.txt");
         fs::rename(t.dir / "eins/ordner-alt", t.dir / "eins/ordner-neu");
         t.RunAgain();
         EXPECT_EQ(t.Listing(t.First()), t.Listing(t.Second()));
         const Lines second = t.Listing(t.Second());
         EXPECT_EQ(std::count(second.begin(), second.end(), "neu.txt = text"), 1);
         EXPECT_EQ(std::count(second.begin(), second.end(), "alt.txt = text"), 0);
         EXPECT_EQ(std::count(second.begin(), second.end(), "ordner-neu/x.txt = x"), 1);
         EXPECT_EQ(std::count(second.begin(), second.end(), "ordner-alt/x.txt = x"), 0);
         ASSERT_EQ(t.TrashEntries(t.HomeTrash()).size(), 2u);
       }},
      {"Trash_OnItsOwnFileSystem",
       [](SafetyTest& t) {
         if (!RunningAsRoot()) GTEST_SKIP() << "another file system needs root to mount a tmpfs";
         // The second directory is a stick: a file system of its own, its top the root.
         fs::remove(t.Second());
         TmpfsMount stick(t.Second(), "1m");
         if (!stick.mounted()) GTEST_SKIP() << stick.failure();
         t.Synced({{"sub/weg.txt", "w"}, {"bleibt.txt", "b"}});
         fs::remove(t.dir / "eins/sub/weg.txt");
         t.RunAgain();
         const std::string trash = t.Second() + "/.Trash-" + std::to_string(geteuid());
         const std::vector<TrashedEntry> trashed = t.TrashEntries(trash);
         ASSERT_EQ(trashed.size(), 1u) << ::testing::PrintToString(t.Log());
         EXPECT_EQ(trashed[0].info.at(1), "Path=sub/weg.txt");  // below the top directory
         EXPECT_TRUE(t.TrashEntries(t.HomeTrash()).empty());
         // The trash at the stick's top is no part of the pair.
         t.RunAgain();
         EXPECT_FALSE(fs::exists(t.First() + "/.Trash-" + std::to_string(geteuid())));
         EXPECT_EQ(t.display.resultCell(1), "OK 0");
         // Read-only now: the file stays, the run says so, and says it again next time.
         fs::remove(t.dir / "eins/bleibt.txt");
         ASSERT_EQ(mount(nullptr, t.Second().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
         t.RunAgain();
         EXPECT_EQ(t.Read("zwei/bleibt.txt"), "b");
         const std::string line = "Die Datei " + t.Second() + "/bleibt.txt ist in " + t.First() +
                                  " gelöscht worden, ließ sich aber nicht in den Papierkorb "
                                  "verschieben: ihr Datenträger hat keinen Papierkorb, den Arkivo "
                                  "benutzen kann (Fehlercode 19). Sie bleibt erhalten.";
         EXPECT_TRUE(t.LogHas(line)) << ::testing::PrintToString(t.Log());
         t.RunAgain();
         EXPECT_TRUE(t.LogHas(line));
       }},
      {"Trash_SharedTrashOfTheTopDirectory",
       [](SafetyTest& t) {
         if (!RunningAsRoot()) GTEST_SKIP() << "another file system needs root to mount a tmpfs";
         fs::remove(t.Second());
         TmpfsMount stick(t.Second(), "1m");
         if (!stick.mounted()) GTEST_SKIP() << stick.failure();
         // An administrator's $topdir/.Trash with the sticky bit.
         fs::create_directory(t.Second() + "/.Trash");
         chmod((t.Second() + "/.Trash").c_str(), 01777);
         t.Synced({{"weg.txt", "w"}});
         fs::remove(t.dir / "eins/weg.txt");
         t.RunAgain();
         const std::vector<TrashedEntry> trashed =
             t.TrashEntries(t.Second() + "/.Trash/" + std::to_string(geteuid()));
         ASSERT_EQ(trashed.size(), 1u) << ::testing::PrintToString(t.Log());
         EXPECT_EQ(trashed[0].info.at(1), "Path=weg.txt");
       }},
  };
}

std::string CaseName(const ::testing::TestParamInfo<SafetyCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Cases, SafetyTest, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
