/*
 * Exercises engine::Restoration on real directory trees: a search lists what the backup below
 * "target" holds and the sources lack, a restore copies it back. Each test lays out trees and grid
 * rows first, then calls Search or SearchInto, which fill restoration.Rows, and then RestoreAll or
 * RestoreTicked, which work on those rows. Results are read from the trees, the rows' count texts,
 * the recorded boxes, Messages, Kept and the log in the data folder. Questions are answered
 * through boxes.answers, which has to be filled before the call that asks. Cases that differ just
 * in their trees share one table; those with several steps, refusals or special mounts are tests
 * of their own.
 */
#include "arkivo/engine/restoration.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "shared/platform/textfile.h"
#include "tests/arkivo/engine/checkfixture.h"
#include "tests/arkivo/engine/runfixture.h"  // PrintTo of recorded boxes
#include "tests/support/childprocess.h"
#include "tests/support/exfatstick.h"
#include "tests/support/filefixtures.h"

using namespace engine;

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

class RestorationTest : public CheckFixture {
 public:
  // The table's cases work on the trees and the restoration too.
  using CheckFixture::boxes;
  using CheckFixture::data;
  using CheckFixture::dir;
  using CheckFixture::Source;
  using CheckFixture::Target;

 protected:
  // The base goes first, as the directory fixture and Target() come from it. The backup folder is
  // made here so that a test can start from an empty backup.
  void SetUp() override {
    CheckFixture::SetUp();
    dir.makeDir("target");
    restoration.Target = Target();
  }
  // The list as "relative: name name ..." per row.
  Lines ListRows() const {
    Lines rows;
    for (const CompletionRow& row : restoration.Rows) {
      // The row of the source directory itself has an empty relative path, so its text starts with
      // the colon, as in ": a b". A subfolder's path ends in a slash, as in "sub/: b".
      std::string text = row.relative + ":";
      for (const RowFile& file : row.files) text += " " + file.name;
      rows.push_back(text);
    }
    return rows;
  }
  // Takes the texts from the restoration's own rows, not from what the fake list was told to show.
  Lines CountTexts() const {
    Lines texts;
    for (const CompletionRow& row : restoration.Rows) texts.push_back(row.countText);
    return texts;
  }
  Lines Log() const {
    std::string bytes;
    // ASSERT_TRUE returns without a value and so does not compile in a function that returns one;
    // a log that cannot be read is noted as a failure and the test goes on.
    EXPECT_TRUE(platform::ReadFileBytes(data / "Wiederherstellung Test.log", bytes));
    return CrLfLines(bytes);
  }

 public:
  RecordingLauncher launcher;
  // As a member of the derived class it is built after the base's display and list, which it is
  // handed, and destroyed before them.
  Restoration restoration{display, list};
};

// One case of the table: the trees, what the search offers, the rows' results once
// every offered file was restored, and what the trees hold then.
struct Case {
  // Becomes part of the test's name through CaseName, so it has to be unique in the table and made
  // of letters, digits and underscores.
  const char* name;
  // Runs after the grid row "A" was added and before the search. It gets the whole test, so a case
  // can set options such as the exclusions as well as build trees.
  std::function<void(RestorationTest&)> arrange;
  // Follows the order of the rows, as do the results: the first result belongs to the first row
  // offered. Both are empty if the search finds nothing.
  Lines offered;  // ListRows()
  Lines results;  // the rows' count texts after RestoreAll
  std::function<void(RestorationTest&)> verify;
};

// GoogleTest finds this by the type's namespace. Without it a failing case would be printed as the
// raw bytes of the struct.
void PrintTo(const Case& tested, std::ostream* out) { *out << tested.name; }

// The source as listed, restored without an error or a question.
void ExpectSource(RestorationTest& t, const Lines& listing) {
  // The whole tree is compared, so a file too many fails as well as one too few. In a listing a
  // file is "path = content", a folder its bare path, a link "path -> destination".
  EXPECT_EQ(TreeListing(t.dir / "src/A"), listing);
  EXPECT_TRUE(t.restoration.Messages.empty());
  EXPECT_TRUE(t.boxes.boxes.empty());
}

// The lambdas capture nothing and get the running test as their argument, since the table is built
// before there is any test object.
const Case kCases[] = {
    {"DeletedFiles",
     [](RestorationTest& t) {
       t.dir.writeFile("src/A/a.txt", "a");
       t.dir.writeFile("target/A/a.txt", "a");
       t.dir.writeFile("target/A/b.txt", "b");
       t.dir.writeFile("target/A/.c", "c");
       // chmod is not subject to the umask, so the mode is exactly 0640, whatever the test is run
       // with.
       chmod((t.dir / "target/A/b.txt").c_str(), 0640);
       SetTimes(t.dir / "target/A/b.txt", LocalTime(2021, 6, 1, 12, 0, 0), 123456789);
     },
     {": .c b.txt"},
     {"OK 2"},
     [](RestorationTest& t) {
       ExpectSource(t, {".c = c", "a.txt = a", "b.txt = b"});
       const struct stat restored = StatOf(t.dir / "src/A/b.txt");
       EXPECT_EQ(restored.st_mtim.tv_sec, LocalTime(2021, 6, 1, 12, 0, 0));
       // The nanoseconds are compared too: a copy that kept whole seconds alone would pass the
       // line above and fail here.
       EXPECT_EQ(restored.st_mtim.tv_nsec, 123456789);
       // The mask drops the file type bits of st_mode and keeps the permissions with setuid,
       // setgid and sticky.
       EXPECT_EQ(restored.st_mode & 07777, 0640u);
     }},
    {"DeletedFolder",
     [](RestorationTest& t) {
       t.dir.writeFile("src/A/a.txt", "a");
       t.dir.writeFile("target/A/a.txt", "a");
       t.dir.writeFile("target/A/alt/x", "x");
       // Neither "alt" nor "alt/tief" is in the source. The deeper row comes first in the list, so
       // restoring y has to make both folders before x gets its turn.
       t.dir.writeFile("target/A/alt/tief/y", "y");
     },
     {"alt/tief/: y", "alt/: x"},
     {"OK 1", "OK 1"},
     [](RestorationTest& t) {
       ExpectSource(t, {"a.txt = a", "alt", "alt/tief", "alt/tief/y = y", "alt/x = x"});
     }},
    {"AFileThereAgainStaysAsItIs",
     [](RestorationTest& t) {
       // The contents differ but the name is there. The search looks for missing names, not for
       // changed files, so nothing is offered and "neu" stays.
       t.dir.writeFile("src/A/b.txt", "neu");
       t.dir.writeFile("target/A/b.txt", "alt");
     },
     {},
     {},
     [](RestorationTest& t) { ExpectSource(t, {"b.txt = neu"}); }},
    {"ExclusionsHoldAsInTheRun",
     [](RestorationTest& t) {
       t.dir.makeDir("src/A");
       t.dir.writeFile("target/A/x.bak", "1");
       t.dir.writeFile("target/A/geheim.doc", "2");
       t.dir.writeFile("target/A/brief.odt", "3");
       // Both entries are in capitals and the files are not, so letter case must not matter. The
       // second names a file in /HOME while geheim.doc lies in the backup of src/A: it is left out
       // all the same, by its file name.
       t.restoration.ExcludedExtensions = "*.BAK\r\n";
       t.restoration.ExcludedFiles = "/HOME/GEHEIM.DOC\r\n";
     },
     {": brief.odt"},
     {"OK 1"},
     [](RestorationTest& t) { ExpectSource(t, {"brief.odt = 3"}); }},
    {"ALinkInTheWayIsNotWrittenThrough",
     [](RestorationTest& t) {
       t.dir.makeDir("anderswo");
       t.dir.makeDir("src/A");
       fs::create_directory_symlink(t.dir / "anderswo", t.dir / "src/A/sub");
       t.dir.writeFile("target/A/sub/x", "x");
     },
     {"sub/: x"},
     {"?? 0"},
     [](RestorationTest& t) {
       EXPECT_TRUE(ListNames(t.dir / "anderswo").empty());
       EXPECT_EQ(t.restoration.Messages,
                 Lines{"Auf die Datei " + t.Source("A") + "/sub/x ist kein Zugriff möglich."});
       // The log is offered.
       ASSERT_EQ(t.boxes.boxes.size(), 1u);
       EXPECT_EQ(t.boxes.boxes[0].text,
                 "Es sind Fehler aufgetreten. Wollen Sie die entsprechenden Meldungen ansehen?");
     }},
    {"ALinkAtAFilesNameIsNotWrittenThrough",
     [](RestorationTest& t) {
       t.dir.makeDir("anderswo");
       t.dir.makeDir("src/A");
       // The link dangles, as anderswo/b.txt does not exist. A test for existence that follows
       // links would call b.txt missing; what counts is that the name is taken, so it is not
       // offered.
       fs::create_symlink(t.dir / "anderswo/b.txt", t.dir / "src/A/b.txt");
       t.dir.writeFile("target/A/b.txt", "b");
     },
     {},
     {},
     [](RestorationTest& t) {
       EXPECT_TRUE(fs::is_symlink(t.dir / "src/A/b.txt"));
       EXPECT_TRUE(ListNames(t.dir / "anderswo").empty());
     }},
    {"ASourceDirectoryThatIsALinkIsFollowed",
     [](RestorationTest& t) {
       t.dir.writeFile("daten/A/a", "a");
       fs::create_directory_symlink(t.dir / "daten/A", t.dir / "src/A");
       t.dir.writeFile("target/A/a", "a");
       t.dir.writeFile("target/A/b", "b");
     },
     {": b"},
     {"OK 1"},
     [](RestorationTest& t) {
       // The source directory itself may be a link, unlike the folders below it. It must still be
       // one afterwards, not replaced by a real folder, with b written to where it leads.
       EXPECT_TRUE(fs::is_symlink(t.dir / "src/A"));
       EXPECT_EQ(TreeListing(t.dir / "daten/A"), (Lines{"a = a", "b = b"}));
       EXPECT_TRUE(t.boxes.boxes.empty());
     }},
    {"ALinkToAFolderInTheBackupIsNotEntered",
     [](RestorationTest& t) {
       t.dir.makeDir("src/A");
       t.dir.writeFile("anderswo/x", "x");
       t.dir.makeDir("target/A");
       // The link is listed as an entry of its folder, ": ordner", and not walked, which would
       // have given "ordner/: x". It comes back as a link with the same destination.
       fs::create_directory_symlink(t.dir / "anderswo", t.dir / "target/A/ordner");
     },
     {": ordner"},
     {"OK 1"},
     [](RestorationTest& t) { ExpectSource(t, {"ordner -> " + (t.dir / "anderswo")}); }},
    {"ASpecialFileOfTheBackupIsNotOffered",
     [](RestorationTest& t) {
       t.dir.makeDir("src/A");
       t.dir.writeFile("target/A/a", "a");
       // A socket has no contents that could be read and copied, so offering it could only lead to
       // an error.
       MakeSocket(t.dir / "target/A/sock");
     },
     {": a"},
     {"OK 1"},
     [](RestorationTest& t) { ExpectSource(t, {"a = a"}); }},
    {"ALinkInTheBackupIsRestoredAsALink",
     [](RestorationTest& t) {
       t.dir.makeDir("src/A");
       t.dir.makeDir("target/A");
       // The listing has to show the link's destination. Had the copy followed the link, it would
       // show the contents of /etc/passwd after an equals sign.
       fs::create_symlink("/etc/passwd", t.dir / "target/A/verweis");
     },
     {": verweis"},
     {"OK 1"},
     [](RestorationTest& t) { ExpectSource(t, {"verweis -> /etc/passwd"}); }},
};

// The fixture already derives from GoogleTest's Test, so just the parameter interface is added;
// TestWithParam would bring in Test a second time.
class RestorationTable : public RestorationTest, public ::testing::WithParamInterface<Case> {};

TEST_P(RestorationTable, OffersWhatTheSourceLacksAndRestoresItWithoutReplacingAnything) {
  const Case& c = GetParam();
  AddRow("A");
  c.arrange(*this);

  ASSERT_TRUE(restoration.Search());
  EXPECT_EQ(ListRows(), c.offered);
  // The search for deleted files ticks no row, so the figure of selected files is 0 even when rows
  // are offered.
  EXPECT_EQ(list.figure, 0);

  // With false there is no question before the copies, so any box recorded here comes from the
  // restore itself. It runs for cases without rows too, and the log is expected even then.
  restoration.RestoreAll(false);

  EXPECT_EQ(CountTexts(), c.results);
  c.verify(*this);
  // The data folder gets the log, and no count file.
  EXPECT_EQ(ListNames(data.path()), Lines{"Wiederherstellung Test.log"});
}

// Gives names like ".../DeletedFiles" in place of the running numbers GoogleTest would use.
std::string CaseName(const ::testing::TestParamInfo<Case>& tested) { return tested.param.name; }

INSTANTIATE_TEST_SUITE_P(Trees, RestorationTable, ::testing::ValuesIn(kCases), CaseName);

}  // namespace

namespace {

// Heads both the summary and the log. The text is fixed, so the comparisons hold only while the
// restoration's clock shows this time.
constexpr char kHead[] = "Wiederherstellung \"Test\" am 17.05.2024 um 09:05 Uhr.";

TEST_F(RestorationTest, AFolderOfTheBackupThatCannotBeReadIsReportedAndNotOffered) {
  dir.makeDir("src/A");
  dir.writeFile("target/A/offen/f", "f");
  dir.writeFile("target/A/zu/g", "g");
  // The search below runs as another user, who needs read and search permission on each folder
  // down to the backup, whatever modes they were made with.
  chmod(dir.path().c_str(), 0755);
  for (const char* open : {"src", "src/A", "target", "target/A", "target/A/offen"})
    chmod((dir / open).c_str(), 0755);
  chmod((dir / "target/A/zu").c_str(), 0);
  AddRow("A");

  // Root can read a folder of mode 0, so the search has to run as an ordinary user. All that is to
  // be compared is put into the one string handed back.
  const std::string result = RunAsOrdinaryUser([&] {
    std::ostringstream out;
    out << restoration.Search() << " " << display.result(1) << "\n";
    for (const std::string& row : ListRows()) out << row << "\n";
    for (const std::string& line : restoration.Summary()) out << line << "\n";
    return out.str();
  });

  EXPECT_EQ(result, "1 ?? 1\noffen/: f\n" + std::string(kHead) + "\n" +
                        "In den Quellverzeichnissen fehlt 1 Datei der Sicherung.\n" +
                        "Das Verzeichnis " + Target() +
                        "/A/zu/ konnte nicht gelesen werden. Seine Dateien wurden nicht "
                        "gezählt.\n");
}

TEST_F(RestorationTest, ASourceWhoseFolderIsGoneWithItsParentIsANoteAndItsPicksAreRefused) {
  // Neither src "weg/A" nor its parent "weg" is made, which tells this case from a source
  // directory that is gone alone: that one is offered and can be made again.
  display.rows.push_back({dir / "weg/A", Target() + "/A"});
  dir.writeFile("target/A/x", "x");
  const std::string note = "Das Verzeichnis " + (dir / "weg") +
                           " existiert nicht. Die Dateien von " + (dir / "weg/A") +
                           " lassen sich nur in einen anderen Ordner wiederherstellen.";

  ASSERT_TRUE(restoration.Search());
  EXPECT_TRUE(restoration.Rows.empty());
  EXPECT_EQ(display.result(1), "Nicht gefunden");
  // Stops the test here if the summary is short, since the next line reads its third entry.
  ASSERT_GE(restoration.Summary().size(), 3u);
  EXPECT_EQ(restoration.Summary()[2], note);

  // A pick is the grid row counted from 1, the path below that row's folder and whether it is a
  // folder. A full search merely notes the lost place; one for picks fails and shows the same note
  // in a box.
  EXPECT_FALSE(restoration.Search({{1, "x", false}}));
  EXPECT_EQ(boxes.boxes, (std::vector<RecordedBox>{{RecordedBox::Information, note, true}}));
  EXPECT_FALSE(fs::exists(dir / "weg"));
}

TEST_F(RestorationTest, ADeletedSourceDirectoryIsMadeAgainOnlyWithTheUsersLeave) {
  dir.writeFile("target/A/a", "a");
  AddRow("A");
  ASSERT_TRUE(restoration.Search());
  ASSERT_EQ(ListRows(), Lines{": a"});
  const std::string question =
      "Das Verzeichnis " + Source("A") + " existiert nicht.\rSoll es angelegt werden?";

  // The answer is "no" to making the directory. The refusal must leave no folder behind and end
  // with the message that nothing was restored.
  boxes.answers = {false};
  restoration.RestoreAll(false);
  EXPECT_FALSE(fs::exists(Source("A")));
  EXPECT_EQ(boxes.boxes,
            (std::vector<RecordedBox>{
                {RecordedBox::Question, question, false},
                {RecordedBox::Information, "\r\rEs wurde keine Datei wiederhergestellt.", true}}));

  // The rows outlived the refusal, so the second attempt needs no new search. The recorded boxes
  // are dropped before it.
  boxes.boxes.clear();
  boxes.answers = {true};
  restoration.RestoreAll(false);
  EXPECT_EQ(TreeListing(Source("A")), Lines{"a = a"});
  EXPECT_EQ(CountTexts(), Lines{"OK 1"});
}

// Both grid rows point to the same backup folder, so a file missing from one source may have
// belonged to the other. Neither row may offer it, and a pick of it is refused.
TEST_F(RestorationTest, ABackupFolderThatTwoSourcesShareOffersNothing) {
  display.rows.push_back({dir / "src/x/A", Target() + "/A"});
  display.rows.push_back({dir / "src/y/A", Target() + "/A"});
  dir.makeDir("src/x/A");
  dir.makeDir("src/y/A");
  dir.writeFile("target/A/f", "f");

  ASSERT_TRUE(restoration.Search());

  EXPECT_TRUE(restoration.Rows.empty());
  EXPECT_EQ(display.result(1), "mehrdeutig");
  EXPECT_EQ(display.result(2), "mehrdeutig");
  const std::vector<RowPlace> places = restoration.Places();
  // Places() counts from 0 where the grid counts from 1: places[0] belongs to the row whose result
  // is display.result(1).
  EXPECT_EQ(places[0].note,
            "Das Sicherungsverzeichnis " + Target() +
                "/A hält die Dateien mehrerer Quellverzeichnisse (" + (dir / "src/x/A") + ", " +
                (dir / "src/y/A") +
                "). Was davon fehlt, lässt sich keinem von ihnen sicher zuordnen; es "
                "lässt sich nur in einen anderen Ordner wiederherstellen.");
  EXPECT_EQ(places[1].state, RowPlace::State::kShared);
  EXPECT_FALSE(restoration.Search({{1, "f", false}}));

  // Into a folder of the user's each file goes once.
  dir.makeDir("anders");
  // An empty list of picks means the whole backup. Both rows lead to the same f; that Kept stays
  // empty below shows the second row did not run into a copy made for the first.
  ASSERT_TRUE(restoration.SearchInto({}, dir / "anders"));
  restoration.RestoreAll(false);
  EXPECT_EQ(TreeListing(dir / "anders"), (Lines{"A", "A/f = f"}));
  EXPECT_TRUE(restoration.Kept.empty());
}

// The backup folder of "/" is the whole target, which holds every other row's folder:
// those are shared, and the walk of "/" leaves them to their rows.
TEST_F(RestorationTest, TheRootAsASourceSharesTheFoldersOfTheOtherRows) {
  display.rows.push_back({"/", Target() + "/"});
  AddRow("A");
  dir.writeFile("target/A/a", "a");
  dir.writeFile("target/nur-in-der-sicherung.txt", "x");

  const std::vector<RowPlace> places = restoration.Places();
  EXPECT_EQ(places[0].state, RowPlace::State::kOwn);
  EXPECT_EQ(places[0].passedOver, Lines{Target() + "/A"});
  EXPECT_EQ(places[1].state, RowPlace::State::kShared);

  // This test searches and lists but does not restore: the row's target is "/", so a restore would
  // write into the root directory of the machine running the test.
  ASSERT_TRUE(restoration.Search());
  EXPECT_EQ(ListRows(), Lines{": nur-in-der-sicherung.txt"});
  EXPECT_EQ(restoration.Rows[0].target, "/");
  EXPECT_EQ(display.result(2), "mehrdeutig");

  // An empty path with the folder flag is the top of the row's backup folder. A is passed over
  // here as in the search, which leaves one entry of the two.
  const BackupListing top = restoration.ListFolder({1, "", true});
  ASSERT_EQ(top.entries.size(), 1u);
  EXPECT_EQ(top.entries[0].name, "nur-in-der-sicherung.txt");
}

TEST_F(RestorationTest, AFileLeftOutIsNotRestored) {
  dir.makeDir("src/A");
  dir.writeFile("target/A/a", "a");
  dir.writeFile("target/A/b", "bb");
  AddRow("A");
  ASSERT_TRUE(restoration.Search());
  ASSERT_EQ(ListRows(), Lines{": a b"});

  // Ticking the row takes in both files; then the file with index 1, b, is taken out again. The
  // count text and the figure fall to 1, while b stays in the row's file list, unticked.
  restoration.SetTicked(0, true);
  restoration.SetFileTicked(0, 1, false);
  EXPECT_EQ(CountTexts(), Lines{"1"});
  EXPECT_EQ(list.figure, 1);
  const BackupListing files = restoration.FilesOf(0);
  ASSERT_EQ(files.entries.size(), 2u);
  EXPECT_EQ(files.entries[1].name, "b");
  EXPECT_EQ(files.entries[1].size, 2u);
  EXPECT_FALSE(files.entries[1].ticked);

  // RestoreTicked(true) asks first, and the question counts the ticked files, not the two the row
  // holds.
  boxes.answers = {true};
  restoration.RestoreTicked(true);
  EXPECT_EQ(boxes.boxes[0].text, "1 Datei wiederherstellen?");
  EXPECT_EQ(TreeListing(Source("A")), Lines{"a = a"});
  EXPECT_EQ(CountTexts(), Lines{"OK 1"});
  // A finished row loses its tick, so another RestoreTicked would not take it up again.
  EXPECT_FALSE(restoration.Rows[0].ticked);
  EXPECT_EQ(Log(), (Lines{kHead, "", "Es sind keine Fehler aufgetreten.",
                          "1 Datei wurde wiederhergestellt."}));
}

// A file the user writes at its place between the search and the restore is his: it
// stays, and the restore names it in the log it offers.
TEST_F(RestorationTest, ANameTakenSinceTheSearchIsKeptAndListed) {
  dir.makeDir("src/A");
  dir.writeFile("target/A/a", "alt a");
  dir.writeFile("target/A/b", "alt b");
  AddRow("A");
  ASSERT_TRUE(restoration.Search());
  ASSERT_EQ(ListRows(), Lines{": a b"});
  // Written after the search, so the row still names b. The restore has to find out at the copy
  // itself that the name is taken.
  dir.writeFile("src/A/b", "neu");

  boxes.answers = {false};
  restoration.RestoreAll(false);

  EXPECT_EQ(TreeListing(Source("A")), (Lines{"a = alt a", "b = neu"}));
  EXPECT_EQ(restoration.Kept, Lines{Source("A") + "/b"});
  // A kept file is neither a copy nor an error: of two files one was copied, so the text is "OK 1"
  // without the error mark.
  EXPECT_EQ(CountTexts(), Lines{"OK 1"});
  EXPECT_EQ(boxes.boxes,
            (std::vector<RecordedBox>{
                {RecordedBox::Question,
                 "Einige Dateien gab es schon; sie wurden nicht ersetzt. Wollen Sie die Liste "
                 "ansehen?",
                 false}}));
  EXPECT_EQ(Log(), (Lines{kHead, "", "Es sind keine Fehler aufgetreten.", "",
                          "Folgende Dateien gab es schon; sie wurden nicht ersetzt:",
                          Source("A") + "/b", "1 Datei wurde wiederhergestellt."}));
}

TEST_F(RestorationTest, PicksGoBackToTheirPlaceAndNothingElse) {
  dir.makeDir("src/A");
  dir.writeFile("target/A/a", "a");
  dir.writeFile("target/A/alt/b", "b");
  dir.writeFile("target/A/alt/c", "c");
  AddRow("A");

  // a and alt/c are missing from the source too, but a search with picks lists nothing beyond
  // them.
  ASSERT_TRUE(restoration.Search({{1, "alt/b", false}}));
  EXPECT_EQ(ListRows(), Lines{"alt/: b"});
  // The folder alt already covers alt/c, which is picked once more by itself; c must still appear
  // once. The rows of the search before are replaced, not added to.
  ASSERT_TRUE(restoration.Search({{1, "alt", true}, {1, "alt/c", false}}));
  EXPECT_EQ(ListRows(), Lines{"alt/: b c"});
  restoration.RestoreAll(false);
  EXPECT_EQ(TreeListing(Source("A")), (Lines{"alt", "alt/b = b", "alt/c = c"}));
}

TEST_F(RestorationTest, IntoAnotherFolderTheBackupKeepsItsStructureAndNoNameIsReplaced) {
  dir.makeDir("src/A");
  dir.writeFile("target/A/a", "alt");
  dir.writeFile("target/A/sub/b", "b");
  dir.writeFile("anders/A/a", "meins");
  AddRow("A");

  // The pick is the whole of grid row 1. Its folder name A is kept below the new place, so the
  // file a meets the user's anders/A/a.
  ASSERT_TRUE(restoration.SearchInto({{1, "", true}}, dir / "anders"));
  EXPECT_EQ(ListRows(), Lines{"sub/: b"});
  // Unlike the search for deleted files, SearchInto ticks what it lists, so RestoreTicked below
  // needs no SetTicked. The name already there is in Kept before anything is copied.
  EXPECT_EQ(list.figure, 1);
  EXPECT_EQ(restoration.Kept, Lines{dir / "anders/A/a"});
  EXPECT_EQ(restoration.Summary()[1],
            "1 Datei der Sicherung fehlt in " + (dir / "anders") + "; 1 gibt es dort schon.");

  // Two questions come in this order: yes to the copying, no to viewing the list of kept files.
  boxes.answers = {true, false};
  restoration.RestoreTicked(true);

  EXPECT_EQ(TreeListing(dir / "anders"), (Lines{"A", "A/a = meins", "A/sub", "A/sub/b = b"}));
  EXPECT_EQ(boxes.boxes[0].text, "1 Datei nach " + (dir / "anders") + " kopieren?");
  EXPECT_EQ(boxes.boxes[1].text,
            "Einige Dateien gab es schon; sie wurden nicht ersetzt. Wollen Sie die Liste ansehen?");
  EXPECT_EQ(Log(), (Lines{kHead, "", "Es sind keine Fehler aufgetreten.", "",
                          "Folgende Dateien gab es schon; sie wurden nicht ersetzt:",
                          dir / "anders/A/a", "1 Datei wurde wiederhergestellt."}));

  // The deleted files of the list go there the same way.
  dir.writeFile("target/A/sub/tief/c", "c");
  ASSERT_TRUE(restoration.Search());
  // src/A is still empty, so this search offers all three files, the deepest folder first. Only
  // row 0 is ticked, and so only c goes along to the other folder.
  ASSERT_EQ(ListRows(), (Lines{"sub/tief/: c", "sub/: b", ": a"}));
  restoration.SetTicked(0, true);
  ASSERT_TRUE(restoration.SearchInto(restoration.TickedPicks(), dir / "anders"));
  EXPECT_EQ(ListRows(), Lines{"sub/tief/: c"});
  restoration.RestoreAll(false);
  EXPECT_EQ(TreeListing(dir / "anders/A/sub/tief"), Lines{"c = c"});
}

// Into a folder on an exFAT stick (no exclusive rename, no hard links, names compared
// without case): the copies are put in place, and a name the stick holds in other case
// is kept, never replaced.
TEST_F(RestorationTest, IntoAFolderOnAnExfatStickNoNameIsReplaced) {
  ExfatStick stick;
  if (!stick.mounted()) GTEST_SKIP() << stick.failure();
  dir.makeDir("src/A");
  dir.writeFile("target/A/brief.txt", "aus der Sicherung");
  dir.writeFile("target/A/sub/b", "b");
  fs::create_directories(stick / "zurueck/A");
  // The stream is a temporary, so the file is written and closed at the end of this statement,
  // before the search looks at the stick.
  std::ofstream(stick / "zurueck/A/BRIEF.TXT") << "meins";
  AddRow("A");

  ASSERT_TRUE(restoration.SearchInto({{1, "", true}}, stick / "zurueck"));
  restoration.RestoreAll(false);

  EXPECT_EQ(TreeListing(stick / "zurueck"),
            (Lines{"A", "A/BRIEF.TXT = meins", "A/sub", "A/sub/b = b"}));
}

// Below the folder the user picked no link is followed: one that stands where a folder
// of the backup belongs is not written through.
TEST_F(RestorationTest, IntoAnotherFolderALinkInTheWayIsNotWrittenThrough) {
  dir.makeDir("src/A");
  dir.writeFile("target/A/a", "a");
  dir.makeDir("anderswo");
  dir.makeDir("anders");
  // The link has the name of the backup's top folder, so every path of the copy would lead through
  // it into anderswo.
  fs::create_directory_symlink(dir / "anderswo", dir / "anders/A");
  AddRow("A");

  ASSERT_TRUE(restoration.SearchInto({}, dir / "anders"));
  restoration.RestoreAll(false);

  EXPECT_TRUE(ListNames(dir / "anderswo").empty());
  EXPECT_TRUE(fs::is_symlink(dir / "anders/A"));
  EXPECT_EQ(CountTexts(), Lines{"?? 0"});
  EXPECT_EQ(restoration.Messages,
            Lines{"Auf die Datei " + (dir / "anders/A/a") + " ist kein Zugriff möglich."});
}

TEST_F(RestorationTest, AFolderInsideTheBackupIsRefused) {
  dir.writeFile("target/A/a", "a");
  AddRow("A");

  // Copies made there would land among the backup's own files, so the folder is refused at the
  // search, before there are rows to restore.
  EXPECT_FALSE(restoration.SearchInto({{1, "", true}}, Target() + "/A"));
  EXPECT_EQ(boxes.boxes, (std::vector<RecordedBox>{
                             {RecordedBox::Information,
                              "Der Ordner " + Target() + "/A liegt in der Sicherung " + Target() +
                                  ". Wählen Sie bitte einen Ordner außerhalb der "
                                  "Sicherung.",
                              true}}));
  EXPECT_EQ(TreeListing(Target()), (Lines{"A", "A/a = a"}));
}

// "Abbrechen" during the copies: the row being copied keeps its tick and its count for
// another run, the log says so and is not offered.
TEST_F(RestorationTest, ACancelledRestoreLeavesItsRowForAnotherRun) {
  dir.makeDir("src/A");
  for (const char* name : {"a", "b", "c"}) dir.writeFile(std::string("target/A/") + name, name);
  AddRow("A");
  ASSERT_TRUE(restoration.Search());
  // Waits for the first finished copy and not for a certain message pass, so the test does not
  // depend on how many passes a file takes.
  list.onPump = [&](int) {
    if (restoration.TotalCopied == 1) restoration.Cancel();
  };

  restoration.RestoreAll(false);

  EXPECT_TRUE(restoration.Cancelled());
  EXPECT_EQ(restoration.TotalCopied, 1);
  // The row keeps "3", its count from before the run, although one file was copied: a row that was
  // broken off gets no result.
  EXPECT_EQ(CountTexts(), Lines{"3"});
  EXPECT_TRUE(restoration.Rows[0].ticked);
  EXPECT_EQ(ListNames(Source("A")).size(), 1u);
  EXPECT_EQ(restoration.Messages,
            Lines{"Die Wiederherstellung wurde durch den Benutzer abgebrochen."});
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(restoration.Summary()[1],
            "1 Datei wurde wiederhergestellt. Es sind Fehler aufgetreten.");

  // Once more: the rest, nothing replaced.
  list.onPump = nullptr;
  // Needs no SetTicked, as the cancelled row is still ticked. The text "OK 2" counts this run's
  // copies alone, the first file being there already.
  restoration.RestoreTicked(false);
  EXPECT_EQ(TreeListing(Source("A")), (Lines{"a = a", "b = b", "c = c"}));
  EXPECT_EQ(CountTexts(), Lines{"OK 2"});
}

// A real full disk at the place: a small tmpfs as the source directory (needs root and
// mount permission). The files that fit come back whole; the one that did not fit is
// not there at all, under its name or any other, and the run stops with its row.
TEST_F(RestorationTest, AFullDiskLeavesOnlyWholeFilesAndStops) {
  if (!RunningAsRoot()) GTEST_SKIP() << "a full disk needs root to mount a small tmpfs";
  dir.makeDir("src/A");
  // Mounted over the existing folder src/A, so only the source is small. Four files of 100 KiB
  // need 400 KiB; two fit into 256 KiB, a third would already need 300.
  const TmpfsMount disk(Source("A"), "256k");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.failure();
  const std::string block(100 * 1024, 'x');
  for (const char* name : {"g0", "g1", "g2", "g3"})
    dir.writeFile(std::string("target/A/") + name, block);
  AddRow("A");
  ASSERT_TRUE(restoration.Search());

  boxes.answers = {false};
  restoration.RestoreAll(false);

  const Lines restored = ListNames(Source("A"));
  // As many names as finished copies: a file begun and not completed would show up here as one
  // name too many.
  EXPECT_EQ(restored.size(), static_cast<size_t>(restoration.TotalCopied));
  EXPECT_LT(restored.size(), 4u);
  for (const std::string& name : restored) {
    EXPECT_TRUE(name == "g0" || name == "g1" || name == "g2" || name == "g3") << name;
    EXPECT_EQ(dir.readFile("src/A/" + name), block) << name;
  }
  EXPECT_EQ(CountTexts(), Lines{"?? " + std::to_string(restored.size())});
  ASSERT_FALSE(restoration.Messages.empty());
  // The message holds more than this sentence, so it is searched for and not compared whole. It
  // has to be the last one, as the run stops there.
  EXPECT_NE(restoration.Messages.back().find("Der Datenträger ist voll."), std::string::npos)
      << restoration.Messages.back();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text,
            "Es sind Fehler aufgetreten. Wollen Sie die entsprechenden Meldungen ansehen?");
}

}  // namespace
