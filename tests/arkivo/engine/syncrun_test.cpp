// The synchronisation run on real fixture trees: what each kind of path becomes, the
// files kept under a conflict name, links and special files, failures, the questions
// for missing and empty directories, cancel, the log and the stored times.
#include "arkivo/engine/syncrun.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "arkivo/store/backups.h"
#include "shared/clock.h"
#include "shared/datevalue.h"
#include "shared/errorbox.h"
#include "shared/platform/encoding.h"
#include "shared/platform/filecopy.h"
#include "shared/platform/filetime.h"
#include "shared/platform/textfile.h"
#include "tests/arkivo/engine/fakesyncdisplay.h"
#include "tests/support/childprocess.h"
#include "tests/support/doubles.h"
#include "tests/support/filefixtures.h"
#include "tests/support/tempdir.h"

using namespace engine;
using namespace platform;
using namespace shared;

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

constexpr int64_t kSecond = 1'000'000'000;
const std::string kTitle = "Synchronisation \"Test\" am 17.05.2024 um 09:05 Uhr.";
const std::string kNoErrors = "Es sind keine Fehler aufgetreten.";
const std::string kErrorsHead = "Folgende Fehler sind aufgetreten:";
const std::string kConflictsHead =
    "Folgende Dateien wurden vor dem Ersetzen unter neuem Namen aufbewahrt:";
const std::string kTag = " (Konflikt 17.05.2024 09.05)";

std::string Copied(int n) {
  return n == 1 ? "1 Datei wurde kopiert." : std::to_string(n) + " Dateien wurden kopiert.";
}

// The lines of a listing that concern one name (the name itself and what lies below it,
// or its conflict copies).
Lines Concerning(const Lines& listing, const std::string& name) {
  const std::string stem = name.substr(
      0, name.rfind('.') == std::string::npos || name[0] == '.' ? name.size() : name.rfind('.'));
  Lines lines;
  for (const std::string& line : listing)
    if (line.starts_with(name) || line.starts_with(stem + " (Konflikt")) lines.push_back(line);
  return lines;
}

class SyncRunTest : public ::testing::Test {
 protected:
  static double FixedNow() { return EncodeDate(2024, 5, 17) + EncodeTime(9, 5, 30, 0); }

  void SetUp() override {
    SetClockForTesting(&FixedNow);
    SetDataDirForTesting(data.path() + "/");
    // The machine's disks are not flushed for every test; the flush is counted.
    SetFileSystemFlushForTesting([this](int) {
      ++flushes;
      return 0;
    });
    dir.makeDir("eins");
    dir.makeDir("zwei");
  }
  void TearDown() override {
    SetCopyStepHookForTesting({});
    SetFileSystemFlushForTesting({});
    SetDataDirForTesting(std::string());
    SetClockForTesting(nullptr);
  }

  std::string First() const { return dir / "eins"; }
  std::string Second() const { return dir / "zwei"; }

  // The synchronisation "Test" of the pair eins/zwei (or the given pairs), last brought
  // together at `last`.
  void Define(std::optional<store::SyncTimes> last = std::nullopt) {
    Define({{First(), Second()}});
    if (last) store.SetPairTimes(0, 0, *last);
  }
  void Define(const std::vector<store::DirectoryPair>& pairs) { store.Add("Test", pairs); }

  // A last synchronisation that began an hour ago and ended now, after every fixture
  // file was made: their change times lie before its end.
  store::SyncTimes EndedNow() const {
    const int64_t end = FileClockNow();
    return {end - 3600 * kSecond, end};
  }

  std::optional<store::SyncTimes> StoredTimes(size_t pair = 0) const {
    return store.Get(0).pairs.at(pair).lastSync;
  }

  Lines LogLines() const {
    std::string bytes;
    if (!ReadFileBytes(data / store.Get(0).logFile, bytes)) return {"<no log>"};
    const std::string bom = "\xEF\xBB\xBF";
    return CrLfLines(bytes.starts_with(bom) ? bytes.substr(bom.size()) : Cp1252ToUtf8(bytes));
  }

  void Write(const std::string& path, const std::string& content, std::time_t modified) {
    dir.writeFile(path, content);
    SetTimes(dir / path, modified, 0);
  }

  TempDir dir;
  TempDir data;
  RecordingBoxPresenter boxes;
  RecordingLauncher launcher;
  FakeSyncDisplay display;
  store::SyncStore store;
  SyncRun run{display, store};
  int flushes = 0;
};

// What one path holds on each side before a run.
struct Entry {
  enum Kind { kNone, kFile, kDirectory, kLink } kind = kNone;
  std::string content;   // of a file; the text of a link; a directory holds "innen.txt" with it
  int64_t modified = 0;  // seconds from the last synchronisation's begin
};

struct PathCase {
  std::string name;
  Entry first, second;
  Lines expected;  // the trees' listing lines of the name after the run
  std::optional<Lines> expectedSecond = std::nullopt;  // when the second tree's differ
};

// Seconds from the last synchronisation's begin: unchanged since it, changed after it.
constexpr int64_t kUnchanged = -7200;
constexpr int64_t kChanged = 600;
constexpr int64_t kChangedLater = 1200;

Entry File(const std::string& content, int64_t modified) {
  return {Entry::kFile, content, modified};
}
Entry Link(const std::string& text, int64_t modified) { return {Entry::kLink, text, modified}; }
Entry Directory(const std::string& content = "") { return {Entry::kDirectory, content, 0}; }

// Every kind of path after a synchronisation: each side ends up with the same, and a
// file that changed on both sides since is kept under a conflict name in both.
TEST_F(SyncRunTest, EachKindOfPathIsBroughtTogether) {
  const std::vector<PathCase> cases = {
      {"nur-erstes.txt", File("A", kUnchanged), {}, {"nur-erstes.txt = A"}},
      {"nur-zweites.txt", {}, File("B", kUnchanged), {"nur-zweites.txt = B"}},
      {"ordner-nur-erstes",
       Directory("i"),
       {},
       {"ordner-nur-erstes", "ordner-nur-erstes/innen.txt = i"}},
      {"leer-nur-zweites", {}, Directory(), {"leer-nur-zweites"}},
      {"erstes-neuer.txt",
       File("neu", kChanged),
       File("alt", kUnchanged),
       {"erstes-neuer.txt = neu"}},
      {"zweites-neuer.txt",
       File("alt", kUnchanged),
       File("neu", kChanged),
       {"zweites-neuer.txt = neu"}},
      {"gleich.txt", File("x", kUnchanged), File("x", kUnchanged), {"gleich.txt = x"}},
      // Within 2 seconds and of one size: the same file (a FAT stick keeps 2 seconds).
      {"innerhalb-2s.txt",
       File("abc", kUnchanged),
       File("abd", kUnchanged + 1),
       {"innerhalb-2s.txt = abc"},
       Lines{"innerhalb-2s.txt = abd"}},
      // Equally old, different sizes: the first's keeps the name, the second's is kept.
      {"gleich-alt.txt",
       File("kurz", kUnchanged),
       File("länger", kUnchanged + 1),
       {"gleich-alt (Konflikt 17.05.2024 09.05).txt = länger", "gleich-alt.txt = kurz"}},
      {"beide-geaendert.txt",
       File("erstes", kChangedLater),
       File("zweites", kChanged),
       {"beide-geaendert (Konflikt 17.05.2024 09.05).txt = zweites",
        "beide-geaendert.txt = erstes"}},
      {"verweis", Link("irgendwo/hin", kUnchanged), {}, {"verweis -> irgendwo/hin"}},
      {"neuerer-verweis",
       Link("alt-ziel", kUnchanged),
       Link("neu-ziel", kChanged),
       {"neuerer-verweis -> neu-ziel"}},
  };
  const int64_t begin = FileClockNow() / kSecond - 3600;
  for (const PathCase& c : cases) {
    for (const auto& [side, entry] :
         {std::pair{"eins/", &c.first}, std::pair{"zwei/", &c.second}}) {
      const std::string path = side + c.name;
      switch (entry->kind) {
        case Entry::kNone:
          break;
        case Entry::kFile:
          Write(path, entry->content, begin + entry->modified);
          break;
        case Entry::kDirectory:
          dir.makeDir(path);
          if (!entry->content.empty()) dir.writeFile(path + "/innen.txt", entry->content);
          break;
        case Entry::kLink:
          fs::create_symlink(entry->content, dir / path);
          SetTimes(dir / path, begin + entry->modified, 0);
          break;
      }
    }
  }
  Define(EndedNow());

  run.RunSync(0);

  const Lines first = TreeListing(First());
  const Lines second = TreeListing(Second());
  for (const PathCase& c : cases) {
    EXPECT_EQ(Concerning(first, c.name), c.expected) << c.name;
    EXPECT_EQ(Concerning(second, c.name), c.expectedSecond.value_or(c.expected)) << c.name;
  }
  // A replaced file has its source's last-write time.
  EXPECT_EQ(StatOf(Second() + "/erstes-neuer.txt").st_mtime, begin + kChanged);
  EXPECT_EQ(StatOf(First() + "/zweites-neuer.txt").st_mtime, begin + kChanged);
  EXPECT_TRUE(S_ISLNK(StatOf(Second() + "/verweis").st_mode));

  // 1 + 1 + 1 + 1 + 1 one-way copies, 2 links, and each conflict copied three times.
  EXPECT_EQ(run.TotalCopied, 13);
  EXPECT_EQ(display.resultCell(1), "OK 13");
  EXPECT_EQ(display.calls, (Lines{"running", "finished"}));
  EXPECT_EQ(
      LogLines(),
      (Lines{kTitle, "", kNoErrors, "", kConflictsHead,
             "Die Datei " + Second() + "/beide-geaendert.txt wurde durch die neuere " + First() +
                 "/beide-geaendert.txt ersetzt; ihr bisheriger Inhalt ist in beiden "
                 "Verzeichnissen als \"beide-geaendert" +
                 kTag + ".txt\" erhalten.",
             "Die Dateien " + First() + "/gleich-alt.txt und " + Second() +
                 "/gleich-alt.txt sind gleich alt, aber verschieden groß; der Inhalt der "
                 "zweiten ist in beiden Verzeichnissen als \"gleich-alt" +
                 kTag + ".txt\" erhalten.",
             Copied(13)}));
  // The conflicts are offered to be seen.
  EXPECT_EQ(boxes.boxes, (std::vector<RecordedBox>{{RecordedBox::Question,
                                                    "Es sind Konflikte aufgetreten. Wollen Sie die "
                                                    "entsprechenden Meldungen ansehen?",
                                                    false}}));
  // The pair went through: flushed (both directories lie on one file system), and its
  // new times lie after the previous end.
  EXPECT_EQ(flushes, 1);
  ASSERT_TRUE(StoredTimes());
  EXPECT_GT(StoredTimes()->begin, begin * kSecond + 3600 * kSecond - kSecond);
  EXPECT_LE(StoredTimes()->begin, StoredTimes()->end);
}

// Before the first synchronisation a file is kept when its content differs from the
// newer one's, whatever its times say.
TEST_F(SyncRunTest, BeforeTheFirstRunADifferentContentIsKept) {
  const std::time_t old = LocalTime(2023, 1, 2, 3, 4, 6);
  Write("eins/gleicher-inhalt.txt", "derselbe", old + 100);
  Write("zwei/gleicher-inhalt.txt", "derselbe", old);
  Write("eins/gleich-lang.txt", "neu!", old);
  Write("zwei/gleich-lang.txt", "alt!", old + 100);
  Write("eins/anders-lang.txt", "neuer", old + 100);
  Write("zwei/anders-lang.txt", "alt", old);
  Define();

  run.RunSync(0);

  const Lines expected = {"anders-lang (Konflikt 17.05.2024 09.05).txt = alt",
                          "anders-lang.txt = neuer",
                          "gleich-lang (Konflikt 17.05.2024 09.05).txt = neu!",
                          "gleich-lang.txt = alt!", "gleicher-inhalt.txt = derselbe"};
  EXPECT_EQ(TreeListing(First()), expected);
  EXPECT_EQ(TreeListing(Second()), expected);
  // The same content replaced for its time only: no copy kept.
  EXPECT_EQ(StatOf(Second() + "/gleicher-inhalt.txt").st_mtime, old + 100);
  EXPECT_EQ(run.TotalCopied, 7);
  EXPECT_TRUE(StoredTimes());
}

// After a run the next sees what the user changed since, and only that: the run's own
// copies never count as changed, so a file edited on one side replaces the other
// without a conflict; edited on both, the older edit is kept.
TEST_F(SyncRunTest, TheRunsOwnCopiesAreNoChangesOfTheUser) {
  const std::time_t old = LocalTime(2023, 1, 2, 3, 4, 6);
  Write("eins/a.txt", "a1", old);
  Write("eins/b.txt", "b1", old);
  Write("zwei/c.txt", "c1", old);
  Define();
  run.RunSync(0);
  ASSERT_EQ(TreeListing(Second()), (Lines{"a.txt = a1", "b.txt = b1", "c.txt = c1"}));
  ASSERT_TRUE(StoredTimes());

  // Edited after the run: a on the side it was copied to, c on the side it came from,
  // b on both.
  const std::time_t now = std::time(nullptr);
  Write("zwei/a.txt", "a2", now + 10);
  Write("zwei/c.txt", "c2", now + 10);
  Write("eins/b.txt", "b-eins", now + 10);
  Write("zwei/b.txt", "b-zwei", now + 20);
  boxes.boxes.clear();
  run.RunSync(0);

  const Lines expected = {"a.txt = a2", "b (Konflikt 17.05.2024 09.05).txt = b-eins",
                          "b.txt = b-zwei", "c.txt = c2"};
  EXPECT_EQ(TreeListing(First()), expected);
  EXPECT_EQ(TreeListing(Second()), expected);
}

// A file put in place with an old last-write time (moved in, or copied keeping its
// time) is a change too: its change time tells, and it is kept when the other side's
// newer file replaces it.
TEST_F(SyncRunTest, AFileMovedInWithAnOldTimeIsKept) {
  const std::time_t old = LocalTime(2023, 1, 2, 3, 4, 6);
  Write("eins/brief.odt", "Stand 1", old + 60);
  Write("zwei/brief.odt", "Stand 1", old + 60);
  Write("anderswo/brief.odt", "wiederhergestellt", old);
  // Beside it, one that was not moved: replaced without keeping.
  Write("eins/kontrolle.odt", "neu", old + 60);
  Write("zwei/kontrolle.odt", "alt", old);
  const store::SyncTimes last = EndedNow();
  Define(last);
  // The move's change time lies after the stored end.
  WaitForFileStampsAfter(dir.path(), last.end);
  fs::rename(dir / "anderswo/brief.odt", dir / "zwei/brief.odt");

  run.RunSync(0);

  const Lines expected = {"brief (Konflikt 17.05.2024 09.05).odt = wiederhergestellt",
                          "brief.odt = Stand 1", "kontrolle.odt = neu"};
  EXPECT_EQ(TreeListing(First()), expected);
  EXPECT_EQ(TreeListing(Second()), expected);
}

// Conflict names: the extension stays last, a name beginning with a dot has none, a
// name that is taken on either side gets a number, and a long name is cut so that it
// still fits 255 bytes, never inside a character.
TEST_F(SyncRunTest, ConflictNamesKeepTheExtensionAndAreUnique) {
  const std::time_t old = LocalTime(2023, 1, 2, 3, 4, 6);
  std::string longName;
  for (int i = 0; i < 120; ++i) longName += "ä";  // 240 bytes
  longName += ".txt";
  const std::vector<std::string> names = {"Brief.odt", ".profile", "archiv.tar.gz",
                                          "ohne",      "a.",       longName};
  for (const std::string& name : names) {
    Write("eins/" + name, "eins", old + 100);
    Write("zwei/" + name, "zwei!", old);
  }
  // Taken: the first choice on the first side, the second choice on the second.
  Write("eins/Brief" + kTag + ".odt", "anderes", old);
  Write("zwei/Brief (Konflikt 17.05.2024 09.05, 2).odt", "noch eins", old);
  Define();

  run.RunSync(0);

  std::string longConflict;
  for (int i = 0; i < 111; ++i) longConflict += "ä";
  longConflict += kTag + ".txt";
  ASSERT_LE(longConflict.size(), 255u);
  ASSERT_GT(longConflict.size(), 250u);
  const Lines kept = {"Brief (Konflikt 17.05.2024 09.05, 3).odt",
                      ".profile" + kTag,
                      "archiv.tar" + kTag + ".gz",
                      "ohne" + kTag,
                      "a." + kTag,
                      longConflict};
  for (const std::string& name : kept) {
    EXPECT_EQ(dir.readFile("eins/" + name), "zwei!") << name;
    EXPECT_EQ(dir.readFile("zwei/" + name), "zwei!") << name;
  }
  // What held the names before is untouched and reaches the other side.
  EXPECT_EQ(dir.readFile("zwei/Brief" + kTag + ".odt"), "anderes");
  EXPECT_EQ(dir.readFile("eins/Brief (Konflikt 17.05.2024 09.05, 2).odt"), "noch eins");
}

// Links are copied as links and compared as links: the walk never follows one, and no
// copy is written through a link that stands where the other side has a directory.
TEST_F(SyncRunTest, LinksAreNeverFollowedNorWrittenThrough) {
  dir.writeFile("draussen/geheim.txt", "draußen");
  const Lines outside = TreeListing(dir / "draussen");
  fs::create_directory_symlink(dir / "draussen", dir / "eins/zum-ordner");
  dir.writeFile("eins/ordner/datei.txt", "nicht durch den Verweis");
  fs::create_directory_symlink(dir / "draussen", dir / "zwei/ordner");
  Define();

  run.RunSync(0);

  EXPECT_EQ(TreeListing(dir / "draussen"), outside);
  EXPECT_EQ(fs::read_symlink(dir / "zwei/zum-ordner"), dir / "draussen");
  EXPECT_FALSE(fs::exists(dir / "eins/zum-ordner/zum-ordner"));
  EXPECT_TRUE(fs::is_symlink(dir / "zwei/ordner"));
  EXPECT_EQ(LogLines(),
            (Lines{kTitle, "", kErrorsHead,
                   "Die Einträge " + First() + "/ordner und " + Second() +
                       "/ordner sind verschiedener Art (Datei, Verzeichnis, Verknüpfung); keiner "
                       "von beiden wurde kopiert.",
                   Copied(1)}));
  EXPECT_EQ(display.resultCell(1), "?? 1");
  EXPECT_FALSE(StoredTimes());
}

// FIFOs, sockets and device nodes take no part: never opened (a FIFO would hang the
// run), never made on the other side; the run counts as complete.
TEST_F(SyncRunTest, SpecialFilesArePassedOver) {
  ASSERT_EQ(mkfifo((dir / "eins/fifo").c_str(), 0600), 0);
  MakeSocket(dir / "zwei/socket");
  dir.writeFile("eins/normal.txt", "normal");
  Define();

  run.RunSync(0);

  EXPECT_EQ(ListNames(First()), (Lines{"fifo", "normal.txt"}));
  EXPECT_EQ(ListNames(Second()), (Lines{"normal.txt", "socket"}));
  EXPECT_EQ(LogLines(), (Lines{kTitle, "", kNoErrors, Copied(1)}));
  EXPECT_TRUE(StoredTimes());
}

// A directory that cannot be read is reported, nothing of it is copied either way, the
// rest goes on and the pair keeps its old times. The run goes in a child process
// without root's rights, so that permissions hold.
TEST_F(SyncRunTest, UnreadableDirectoryIsReportedAndKeepsTheOldTimes) {
  dir.writeFile("eins/offen.txt", "offen");
  dir.writeFile("eins/geheim/verborgen.txt", "x");
  dir.writeFile("zwei/gesperrt/drin.txt", "y");
  dir.makeDir("eins/gesperrt");
  for (const std::string& open : {dir.path(), First(), Second(), data.path()})
    chmod(open.c_str(), 0777);
  chmod((dir / "eins/geheim").c_str(), 0);
  chmod((dir / "zwei/gesperrt").c_str(), 0);
  Define();

  const std::string cell = RunAsOrdinaryUser([&] {
    run.RunSync(0);
    return display.resultCell(1) + (StoredTimes() ? " stored" : " kept");
  });

  EXPECT_EQ(cell, "?? 1 kept");
  EXPECT_EQ(dir.readFile("zwei/offen.txt"), "offen");
  EXPECT_FALSE(fs::exists(dir / "zwei/geheim"));
  EXPECT_TRUE(fs::is_empty(dir / "eins/gesperrt"));
  EXPECT_EQ(LogLines(),
            (Lines{kTitle, "", kErrorsHead,
                   "Das Verzeichnis " + First() +
                       "/geheim/ konnte nicht gelesen werden. Es wurden keine Dateien dieses "
                       "Verzeichnisses abgeglichen (Fehlercode 5).",
                   "Das Verzeichnis " + Second() +
                       "/gesperrt/ konnte nicht gelesen werden. Es wurden keine Dateien dieses "
                       "Verzeichnisses abgeglichen (Fehlercode 5).",
                   Copied(1)}));
}

// A source that changes while it is copied is not copied: nothing half-done is left,
// the copy is not counted, and the pair keeps its old times. The line names the source.
TEST_F(SyncRunTest, SourceChangingDuringItsCopyIsNotCopied) {
  // The growing file comes first, so the hook's first step is its copy.
  dir.writeFile("eins/a-wachsend.log", std::string(100000, 'l'));
  dir.writeFile("eins/fest.txt", "fest");
  int steps = 0;
  SetCopyStepHookForTesting([&] {
    if (steps++ == 0) std::ofstream(dir / "eins/a-wachsend.log", std::ios::app) << "mehr";
  });
  Define();
  boxes.answers = {true};  // the second directory is empty: fill it

  run.RunSync(0);

  EXPECT_EQ(ListNames(Second()), Lines{"fest.txt"});
  EXPECT_EQ(run.TotalCopied, 1);
  EXPECT_EQ(display.resultCell(1), "?? 1");
  EXPECT_EQ(LogLines(), (Lines{kTitle, "", kErrorsHead,
                               "Die Datei " + dir / "eins/a-wachsend.log" +
                                   " wurde während des Kopierens geändert und deshalb nicht "
                                   "kopiert.",
                               Copied(1)}));
  EXPECT_FALSE(StoredTimes());
}

// A real full disk (a small tmpfs; needs root): the run stops with the backup run's
// message, nothing more is looked at, the previous content of a file that did not fit
// stays, and no pair gets new times.
TEST_F(SyncRunTest, FullDiskStopsTheRun) {
  if (!RunningAsRoot()) GTEST_SKIP() << "a full disk needs root to mount a small tmpfs";
  TmpfsMount disk(dir / "klein", "256k");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.failure();
  const std::string block(100 * 1024, 'x');
  const std::time_t old = LocalTime(2023, 1, 2, 3, 4, 6);
  Write("klein/alt.txt", "bisher", old);
  Write("eins/alt.txt", block + "neu", old + 100);
  for (int i = 0; i < 3; ++i) dir.writeFile("eins/gross" + std::to_string(i), block);
  dir.writeFile("drei/x.txt", "x");
  dir.writeFile("vier/y.txt", "y");
  store.Add("Test", {{First(), dir / "klein"}, {dir / "drei", dir / "vier"}});
  const store::SyncTimes before = EndedNow();
  store.SetPairTimes(0, 0, before);

  run.RunSync(0);

  EXPECT_EQ(run.RunStatus, 112);
  const Lines log = LogLines();
  bool fullLine = false;
  for (const std::string& line : log)
    fullLine = fullLine || line.ends_with(" konnte nicht nach " + (dir / "klein/") +
                                          " kopiert werden. Der Datenträger ist voll.");
  EXPECT_TRUE(fullLine) << ::testing::PrintToString(log);
  const std::string kept = dir.readFile("klein/alt.txt");
  EXPECT_TRUE(kept == "bisher" || kept == block + "neu");
  EXPECT_EQ(display.resultCell(2), "?? 0");
  EXPECT_EQ(ListNames(dir / "vier"), Lines{"y.txt"});
  EXPECT_EQ(StoredTimes(0), before);
  EXPECT_FALSE(StoredTimes(1));
}

// "&Abbrechen" stops the run at its next message pass: the pair keeps its progress
// text and its old times, the log ends with the cancel line and no question is asked.
TEST_F(SyncRunTest, CancelStopsAtTheNextMessagePass) {
  for (int i = 0; i < 20; ++i) dir.writeFile("eins/d" + std::to_string(i) + ".txt", "x");
  dir.writeFile("zwei/schon-da.txt", "x");
  dir.writeFile("drei/x.txt", "x");
  dir.writeFile("vier/y.txt", "y");
  store.Add("Test", {{First(), Second()}, {dir / "drei", dir / "vier"}});
  // The passes: the level, its 21 names, then one before each copy.
  display.onPump = [&](int pass) {
    if (pass == 30) run.Cancel();
  };

  run.RunSync(0);

  EXPECT_EQ(run.RunStatus, 999);
  EXPECT_EQ(ListNames(Second()).size(), 1u + 7u);
  EXPECT_EQ(display.resultCell(1), "<<< 7");
  EXPECT_EQ(display.resultCell(2), "");
  EXPECT_EQ(ListNames(dir / "vier"), Lines{"y.txt"});
  const Lines log = LogLines();
  ASSERT_GE(log.size(), 5u);
  EXPECT_EQ(log[log.size() - 2], "Die Synchronisation wurde durch den Benutzer abgebrochen.");
  EXPECT_EQ(boxes.boxes,
            (std::vector<RecordedBox>{
                {RecordedBox::Information, "\r\rDie Synchronisation wurde abgebrochen.", false}}));
  EXPECT_FALSE(StoredTimes(0));
  EXPECT_FALSE(StoredTimes(1));
}

// A pair with a missing directory runs only after the backup run's target question;
// "Ja" makes it, "Nein" leaves the pair out and the log says so. A directory that is
// empty while the other is not (an unplugged stick's mount point) is asked about too.
TEST_F(SyncRunTest, MissingOrEmptyDirectoryIsAskedAboutPerPair) {
  dir.writeFile("eins/a.txt", "a");
  dir.writeFile("drei/b.txt", "b");
  dir.writeFile("fuenf/c.txt", "c");
  dir.makeDir("sechs");
  store.Add("Test", {{First(), dir / "neu/zwei"},
                     {dir / "drei", dir / "fehlt"},
                     {dir / "fuenf", dir / "sechs"},
                     {dir / "gibt-es-nicht", dir / "auch-nicht"}});
  boxes.answers = {true, false, false};

  run.RunSync(0);

  EXPECT_EQ(boxes.boxes.size(), 4u);
  EXPECT_EQ(std::vector<RecordedBox>(boxes.boxes.begin(), boxes.boxes.begin() + 3),
            (std::vector<RecordedBox>{
                {RecordedBox::Question,
                 "Das Zielverzeichnis " + (dir / "neu/zwei") +
                     " existiert nicht.\rSoll es neu angelegt werden?",
                 false},
                {RecordedBox::Question,
                 "Das Zielverzeichnis " + (dir / "fehlt") +
                     " existiert nicht.\rSoll es neu angelegt werden?",
                 false},
                {RecordedBox::Question,
                 "Das Verzeichnis " + (dir / "sechs") + " ist leer.\rSollen alle Dateien aus " +
                     (dir / "fuenf") + " dorthin kopiert werden?",
                 false}}));
  EXPECT_EQ(TreeListing(dir / "neu/zwei"), Lines{"a.txt = a"});
  EXPECT_FALSE(fs::exists(dir / "fehlt"));
  EXPECT_TRUE(fs::is_empty(dir / "sechs"));
  EXPECT_FALSE(fs::exists(dir / "gibt-es-nicht"));
  EXPECT_EQ(
      LogLines(),
      (Lines{kTitle, "", kErrorsHead, "",
             "Das Verzeichnispaar " + (dir / "drei") + " und " + (dir / "fehlt") +
                 " wurde nicht synchronisiert: Das Verzeichnis " + (dir / "fehlt") +
                 " existiert nicht.",
             "",
             "Das Verzeichnispaar " + (dir / "fuenf") + " und " + (dir / "sechs") +
                 " wurde nicht synchronisiert: Das Verzeichnis " + (dir / "sechs") + " ist leer.",
             "",
             "Das Verzeichnispaar " + (dir / "gibt-es-nicht") + " und " + (dir / "auch-nicht") +
                 " wurde nicht synchronisiert: Keines der beiden Verzeichnisse existiert.",
             Copied(1)}));
  EXPECT_EQ(display.resultCell(1), "OK 1");
  EXPECT_EQ(display.resultCell(2), "?? 0");
  EXPECT_TRUE(StoredTimes(0));
  for (size_t pair = 1; pair < 4; ++pair) EXPECT_FALSE(StoredTimes(pair)) << pair;
}

// When the user leaves out every pair nothing runs: the backup run's message, no log,
// the dialog stays ready.
TEST_F(SyncRunTest, EveryPairLeftOutRunsNothing) {
  dir.writeFile("eins/a.txt", "a");
  store.Add("Test", {{First(), dir / "fehlt"}, {dir / "leer", First()}});
  dir.makeDir("leer");

  run.RunSync(0);

  EXPECT_TRUE(display.calls.empty());
  ASSERT_EQ(boxes.boxes.size(), 3u);
  EXPECT_EQ(boxes.boxes[2],
            (RecordedBox{RecordedBox::Information, "\r\rEs wurde keine Datei kopiert!", true}));
  EXPECT_EQ(LogLines(), Lines{"<no log>"});
}

// Directories that lie in one another (also through a link made after the pair was
// stored) are never synchronised: the walk would copy its own copies without end.
TEST_F(SyncRunTest, NestedDirectoriesAreNotSynchronised) {
  dir.writeFile("eins/a.txt", "a");
  fs::create_directory_symlink(dir / "eins", dir / "verweis");
  dir.writeFile("zwei/b.txt", "b");
  store.Add("Test", {{dir / "verweis/unter", First()}, {Second(), dir / "zwei/unter"}});
  dir.writeFile("eins/unter/c.txt", "c");
  dir.writeFile("zwei/unter/d.txt", "d");

  run.RunSync(0);

  EXPECT_EQ(TreeListing(First()), (Lines{"a.txt = a", "unter", "unter/c.txt = c"}));
  EXPECT_EQ(TreeListing(Second()), (Lines{"b.txt = b", "unter", "unter/d.txt = d"}));
  EXPECT_EQ(LogLines(), (Lines{kTitle, "", kErrorsHead,
                               "Die Verzeichnisse " + (dir / "verweis/unter") + " und " + First() +
                                   " liegen ineinander und wurden nicht synchronisiert.",
                               "Die Verzeichnisse " + Second() + " und " + (dir / "zwei/unter") +
                                   " liegen ineinander und wurden nicht synchronisiert.",
                               Copied(0)}));
}

// Only a pair that went through without an error gets new times, and they reach the
// file at once; after errors the log is offered in the text editor.
TEST_F(SyncRunTest, OnlyAPairWithoutErrorsGetsNewTimesAndTheyAreSaved) {
  dir.writeFile("eins/a.txt", "a");
  dir.writeFile("zwei/b.txt", "b");
  dir.writeFile("drei/ordner/x.txt", "x");
  dir.writeFile("vier/ordner", "a file where the other has a directory");
  store.Add("Test", {{First(), Second()}, {dir / "drei", dir / "vier"}});
  ASSERT_EQ(store.Save(), 0);
  boxes.answers = {true};

  run.RunSync(0);

  EXPECT_TRUE(StoredTimes(0));
  EXPECT_FALSE(StoredTimes(1));
  EXPECT_FALSE(store.SavePending());
  store::SyncStore saved;
  saved.Load();
  ASSERT_EQ(saved.Count(), 1u);
  EXPECT_EQ(saved.Get(0).pairs[0].lastSync, StoredTimes(0));
  EXPECT_FALSE(saved.Get(0).pairs[1].lastSync);
  EXPECT_EQ(display.resultCell(1), "OK 2");
  EXPECT_EQ(display.resultCell(2), "?? 0");
  const std::string log = data / store.Get(0).logFile;
  EXPECT_EQ(boxes.boxes.back(),
            (RecordedBox{RecordedBox::Question,
                         "Es sind Fehler aufgetreten. Wollen Sie die entsprechenden Meldungen "
                         "ansehen?",
                         false}));
  ASSERT_EQ(launcher.starts.size(), 1u);
  EXPECT_EQ(launcher.starts[0].parameters, log);
}

}  // namespace
