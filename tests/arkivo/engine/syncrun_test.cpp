// The synchronisation run on real fixture trees: what each kind of path becomes by the
// decision table, the first run's rules, conflict names, links and special files,
// failures, the questions for missing and empty directories, cancel, the log, the
// pair's state and the stored times.
#include "arkivo/engine/syncrun.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "arkivo/engine/syncstate.h"
#include "shared/platform/filecopy.h"
#include "shared/platform/filetime.h"
#include "shared/platform/textfile.h"
#include "tests/arkivo/engine/syncfixture.h"
#include "tests/support/childprocess.h"
#include "tests/support/filefixtures.h"

using namespace engine;
using namespace platform;

namespace fs = std::filesystem;

namespace {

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

using SyncRunTest = SyncFixture;

// What one path holds on one side.
struct Entry {
  enum Kind { kNone, kFile, kDirectory, kLink } kind = kNone;
  std::string content;   // of a file; the text of a link; a directory holds "innen.txt" with it
  int64_t modified = 0;  // seconds after the first run's files were written
};

Entry None() { return {}; }
Entry File(const std::string& content, int64_t modified = 0) {
  return {Entry::kFile, content, modified};
}
Entry Link(const std::string& text, int64_t modified = 0) { return {Entry::kLink, text, modified}; }
Entry Directory(const std::string& content = "") { return {Entry::kDirectory, content, 0}; }

// A path through two runs: what both sides held at the first, what each holds after
// the users' changes, and what both hold after the second run.
struct PathCase {
  std::string name;
  Entry before;
  Entry first, second;
  Lines expected;
};

// The table of syncplan.h over real trees: the first run brings two equal trees
// together and records their state, the users change each side, the second run
// decides every path from the state.
TEST_F(SyncRunTest, EachPathGoesByTheDecisionTable) {
  const Entry unchanged{Entry::kNone, "<unchanged>", 0};
  const std::vector<PathCase> cases = {
      {"neu-erstes.txt", None(), File("A"), None(), {"neu-erstes.txt = A"}},
      {"neu-zweites.txt", None(), None(), File("B"), {"neu-zweites.txt = B"}},
      {"neuer-ordner",
       None(),
       Directory("i"),
       None(),
       {"neuer-ordner", "neuer-ordner/innen.txt = i"}},
      {"neuer-leerer", None(), None(), Directory(), {"neuer-leerer"}},
      {"erstes-geaendert.txt",
       File("alt"),
       File("neu", 600),
       unchanged,
       {"erstes-geaendert.txt = neu"}},
      {"zweites-geaendert.txt",
       File("alt"),
       unchanged,
       File("neu", 600),
       {"zweites-geaendert.txt = neu"}},
      {"unveraendert.txt", File("x"), unchanged, unchanged, {"unveraendert.txt = x"}},
      {"beide-geaendert.txt",
       File("alt"),
       File("erstes", 1200),
       File("zweites", 600),
       {"beide-geaendert (Konflikt 17.05.2024 09.05).txt = zweites",
        "beide-geaendert.txt = erstes"}},
      // Changed on both sides alike: in sync, no conflict, nothing copied.
      {"beide-gleich.txt",
       File("alt"),
       File("gleich", 600),
       File("gleich", 900),
       {"beide-gleich.txt = gleich"}},
      {"geloescht-erstes.txt", File("weg"), None(), unchanged, {}},
      {"geloescht-zweites.txt",
       File("x"),
       File("geaendert", 600),
       None(),
       {"geloescht-zweites.txt = geaendert"}},
      {"ordner-geloescht", Directory("i"), unchanged, None(), {}},
      // Deleted on the second, but a file below it changed on the first: it comes back.
      {"ordner-teils-geaendert",
       Directory("i"),
       Directory("geändert"),
       None(),
       {"ordner-teils-geaendert", "ordner-teils-geaendert/innen.txt = geändert"}},
      {"verweis", None(), Link("irgendwo/hin"), None(), {"verweis -> irgendwo/hin"}},
      {"anderer-verweis",
       Link("alt-ziel"),
       unchanged,
       Link("neu-ziel", 600),
       {"anderer-verweis -> neu-ziel"}},
  };
  const std::time_t base = LocalTime(2023, 1, 2, 3, 4, 6);
  const auto make = [&](const std::string& path, const Entry& entry) {
    switch (entry.kind) {
      case Entry::kNone:
        break;
      case Entry::kFile:
        Write(path, entry.content, base + entry.modified);
        break;
      case Entry::kDirectory:
        dir.makeDir(path);
        if (!entry.content.empty()) Write(path + "/innen.txt", entry.content, base);
        break;
      case Entry::kLink:
        fs::create_symlink(entry.content, dir / path);
        SetTimes(dir / path, base + entry.modified, 0);
        break;
    }
  };
  for (const PathCase& c : cases)
    for (const char* side : {"eins/", "zwei/"}) make(side + c.name, c.before);
  // Enough files that stay for the deletions to need no question.
  for (int i = 0; i < 8; ++i)
    for (const char* side : {"eins/", "zwei/"})
      Write(side + std::string("bleibt-") + std::to_string(i), "b", base);
  // A file that is a folder on one side now: both are left alone.
  for (const char* side : {"eins/", "zwei/"}) Write(side + std::string("art.txt"), "a", base);
  for (const char* side : {"eins/", "zwei/"})
    Write(side + std::string("wiederhergestellt.txt"), "zuerst", base);
  Define();
  run->RunSync(0);
  ASSERT_EQ(run->TotalCopied, 0);
  ASSERT_EQ(StateFiles(First()).size(), 1u);
  const std::optional<store::SyncTimes> firstTimes = StoredTimes();
  ASSERT_TRUE(firstTimes);

  for (const PathCase& c : cases) {
    for (const auto& [side, entry] :
         {std::pair{"eins/", &c.first}, std::pair{"zwei/", &c.second}}) {
      if (entry->content == "<unchanged>") continue;
      fs::remove_all(dir / (side + c.name));
      make(side + c.name, *entry);
    }
  }
  fs::remove(dir / "eins/art.txt");
  Write("eins/art.txt/innen.txt", "jetzt ein Ordner", base);
  // Put back from elsewhere with an older time: its inode and change time tell.
  Write("anderswo/wiederhergestellt.txt", "von früher", base - 100);
  fs::rename(dir / "anderswo/wiederhergestellt.txt", dir / "zwei/wiederhergestellt.txt");
  RunAgain();

  const Lines first = Listing(First());
  const Lines second = Listing(Second());
  for (const PathCase& c : cases) {
    EXPECT_EQ(Concerning(first, c.name), c.expected) << c.name;
    EXPECT_EQ(Concerning(second, c.name), c.expected) << c.name;
  }
  EXPECT_EQ(Concerning(first, "wiederhergestellt.txt"),
            Lines{"wiederhergestellt.txt = von früher"});
  EXPECT_EQ(Concerning(second, "art.txt"), Lines{"art.txt = a"});
  EXPECT_EQ(Concerning(first, "art.txt"),
            (Lines{"art.txt", "art.txt/innen.txt = jetzt ein Ordner"}));
  // A replaced file has its source's last-write time.
  EXPECT_EQ(StatOf(Second() + "/erstes-geaendert.txt").st_mtime, base + 600);

  // Copied: three new files and the link, three changed entries, the two copied back,
  // the one put back, and the conflict's kept copy into both directories and the newer
  // over it (new directories are made, not copied).
  EXPECT_EQ(run->TotalCopied, 13);
  EXPECT_EQ(display.resultCell(1), "?? 13");
  const std::vector<TrashedEntry> trashed = TrashEntries(HomeTrash());
  ASSERT_EQ(trashed.size(), 2u);
  EXPECT_EQ(trashed[0].name, "geloescht-erstes.txt");
  EXPECT_EQ(trashed[1].name, "ordner-geloescht");
  EXPECT_EQ(dir.readFile("daten-home/Trash/files/ordner-geloescht/innen.txt"), "i");
  EXPECT_EQ(
      LogLines(),
      (Lines{kSyncTitle, "", kErrorsHead,
             "Die Einträge " + First() + "/art.txt und " + Second() +
                 "/art.txt sind verschiedener Art (Datei, Verzeichnis, Verknüpfung); keiner von "
                 "beiden wurde kopiert.",
             "", kConflictsHead,
             "Die Datei " + Second() + "/beide-geaendert.txt wurde durch die neuere " + First() +
                 "/beide-geaendert.txt ersetzt; ihr bisheriger Inhalt ist in beiden "
                 "Verzeichnissen als \"beide-geaendert" +
                 kConflictTag + ".txt\" erhalten.",
             "", kTrashedHead, Second() + "/geloescht-erstes.txt", First() + "/ordner-geloescht",
             Trashed(2), Copied(13)}));
  // Not a box about mass deletion: only the offer to see the messages.
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text,
            "Es sind Fehler aufgetreten. Wollen Sie die entsprechenden Meldungen ansehen?");
  // Both sides went to disk before the state; the pair had an error, so no new times.
  EXPECT_GE(flushes, 1);
  EXPECT_EQ(StoredTimes(), firstTimes);
}

// Without a state (the first run) two files are equal only when their contents are:
// equal contents stay as they are whatever their times, different ones are a conflict
// whatever their times say.
TEST_F(SyncRunTest, TheFirstRunComparesContents) {
  const std::time_t old = LocalTime(2023, 1, 2, 3, 4, 6);
  Write("eins/gleicher-inhalt.txt", "derselbe", old + 100);
  Write("zwei/gleicher-inhalt.txt", "derselbe", old);
  Write("eins/gleich-lang.txt", "neu!", old);
  Write("zwei/gleich-lang.txt", "alt!", old + 100);
  Write("eins/anders-lang.txt", "neuer", old + 100);
  Write("zwei/anders-lang.txt", "alt", old);
  // Equal size and time, different content: a conflict, never "in sync".
  Write("eins/gleiche-zeit.txt", "eins", old);
  Write("zwei/gleiche-zeit.txt", "zwei", old);
  Define();

  run->RunSync(0);

  const Lines expected = {"anders-lang (Konflikt 17.05.2024 09.05).txt = alt",
                          "anders-lang.txt = neuer",
                          "gleich-lang (Konflikt 17.05.2024 09.05).txt = neu!",
                          "gleich-lang.txt = alt!",
                          "gleiche-zeit (Konflikt 17.05.2024 09.05).txt = zwei",
                          "gleiche-zeit.txt = eins",
                          "gleicher-inhalt.txt = derselbe"};
  EXPECT_EQ(Listing(First()), expected);
  EXPECT_EQ(Listing(Second()), expected);
  // The same content is not copied for its time.
  EXPECT_EQ(StatOf(Second() + "/gleicher-inhalt.txt").st_mtime, old);
  EXPECT_EQ(run->TotalCopied, 9);
  EXPECT_TRUE(StoredTimes());
}

// After a run the next sees what the user changed since, and only that: the run's own
// copies never count as changed, so a file edited on one side replaces the other
// without a conflict; edited on both, the older edit is kept. A run with nothing to do
// writes nothing.
TEST_F(SyncRunTest, TheRunsOwnCopiesAreNoChangesOfTheUser) {
  const std::time_t old = LocalTime(2023, 1, 2, 3, 4, 6);
  Write("eins/a.txt", "a1", old);
  Write("eins/b.txt", "b1", old);
  Write("zwei/c.txt", "c1", old);
  Define();
  run->RunSync(0);
  ASSERT_EQ(Listing(Second()), (Lines{"a.txt = a1", "b.txt = b1", "c.txt = c1"}));
  ASSERT_TRUE(StoredTimes());

  RunAgain();
  EXPECT_EQ(run->TotalCopied, 0);
  const std::string state = First() + "/" + StateFiles(First()).at(0);
  const struct stat unchanged = StatOf(state);

  RunAgain();
  EXPECT_EQ(StatOf(state).st_ino, unchanged.st_ino) << "nothing to do rewrites no state";

  // Edited after the run: a on the side it was copied to, c on the side it came from,
  // b on both.
  Write("zwei/a.txt", "a2", old + 10);
  Write("zwei/c.txt", "c2", old + 10);
  Write("eins/b.txt", "b-eins", old + 10);
  Write("zwei/b.txt", "b-zwei", old + 20);
  RunAgain();

  const Lines expected = {"a.txt = a2", "b (Konflikt 17.05.2024 09.05).txt = b-eins",
                          "b.txt = b-zwei", "c.txt = c2"};
  EXPECT_EQ(Listing(First()), expected);
  EXPECT_EQ(Listing(Second()), expected);
}

// The state: a hidden file at the root of each directory, named after the pair's
// identity (kept in synchronisationen.dat), never synchronised itself; a directory in
// two pairs holds two. A damaged one is no state: the first run's rules, so a file
// deleted on one side comes back rather than going into the trash.
TEST_F(SyncRunTest, EachPairKeepsItsStateInBothDirectories) {
  dir.writeFile("eins/a.txt", "a");
  dir.writeFile("drei/b.txt", "b");
  Define({{First(), Second()}, {dir / "drei", First()}});
  boxes.answers = {true};  // zwei is empty: fill it
  run->RunSync(0);
  ASSERT_TRUE(StoredTimes(0) && StoredTimes(1));

  const std::string one = store.Get(0).pairs[0].identity;
  const std::string two = store.Get(0).pairs[1].identity;
  ASSERT_TRUE(store::IsPairIdentity(one) && store::IsPairIdentity(two) && one != two);
  Lines both = {StateFileName(one), StateFileName(two)};
  std::sort(both.begin(), both.end());
  EXPECT_EQ(StateFiles(First()), both);
  EXPECT_EQ(StateFiles(Second()), Lines{StateFileName(one)});
  EXPECT_EQ(StateFiles(dir / "drei"), Lines{StateFileName(two)});
  store::SyncStore saved;
  saved.Load();
  EXPECT_EQ(saved.Get(0).pairs[0].identity, one);

  // Deleted in zwei with a state: into the trash; with the state damaged: back again.
  fs::remove(dir / "zwei/a.txt");
  std::ofstream(Second() + "/" + StateFileName(one), std::ios::app) << "x";
  boxes.answers = {true};  // zwei holds nothing but states: fill it
  RunAgain();
  EXPECT_EQ(Listing(Second()), (Lines{"a.txt = a", "b.txt = b"}));
  EXPECT_TRUE(TrashEntries(HomeTrash()).empty());
  EXPECT_EQ(StateFiles(Second()), Lines{StateFileName(one)});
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
  Write("eins/Brief" + kConflictTag + ".odt", "anderes", old);
  Write("zwei/Brief (Konflikt 17.05.2024 09.05, 2).odt", "noch eins", old);
  Define();

  run->RunSync(0);

  std::string longConflict;
  for (int i = 0; i < 111; ++i) longConflict += "ä";
  longConflict += kConflictTag + ".txt";
  ASSERT_LE(longConflict.size(), 255u);
  ASSERT_GT(longConflict.size(), 250u);
  const Lines kept = {"Brief (Konflikt 17.05.2024 09.05, 3).odt",
                      ".profile" + kConflictTag,
                      "archiv.tar" + kConflictTag + ".gz",
                      "ohne" + kConflictTag,
                      "a." + kConflictTag,
                      longConflict};
  for (const std::string& name : kept) {
    EXPECT_EQ(dir.readFile("eins/" + name), "zwei!") << name;
    EXPECT_EQ(dir.readFile("zwei/" + name), "zwei!") << name;
  }
  // What held the names before is untouched and reaches the other side.
  EXPECT_EQ(dir.readFile("zwei/Brief" + kConflictTag + ".odt"), "anderes");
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

  run->RunSync(0);

  EXPECT_EQ(TreeListing(dir / "draussen"), outside);
  EXPECT_EQ(fs::read_symlink(dir / "zwei/zum-ordner"), dir / "draussen");
  EXPECT_FALSE(fs::exists(dir / "eins/zum-ordner/zum-ordner"));
  EXPECT_TRUE(fs::is_symlink(dir / "zwei/ordner"));
  EXPECT_EQ(LogLines(),
            (Lines{kSyncTitle, "", kErrorsHead,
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

  run->RunSync(0);

  // (A listing of contents would open the FIFO.)
  EXPECT_EQ(StateFiles(First()).size(), 1u);
  EXPECT_EQ(ListNames(First()), (Lines{StateFiles(First())[0], "fifo", "normal.txt"}));
  EXPECT_EQ(ListNames(Second()), (Lines{StateFiles(First())[0], "normal.txt", "socket"}));
  EXPECT_EQ(LogLines(), (Lines{kSyncTitle, "", kNoErrors, Copied(1)}));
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
    run->RunSync(0);
    return display.resultCell(1) + (StoredTimes() ? " stored" : " kept");
  });

  EXPECT_EQ(cell, "?? 1 kept");
  EXPECT_EQ(dir.readFile("zwei/offen.txt"), "offen");
  EXPECT_FALSE(fs::exists(dir / "zwei/geheim"));
  EXPECT_TRUE(fs::is_empty(dir / "eins/gesperrt"));
  EXPECT_EQ(LogLines(),
            (Lines{kSyncTitle, "", kErrorsHead,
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

  run->RunSync(0);

  EXPECT_EQ(Listing(Second()), Lines{"fest.txt = fest"});
  EXPECT_EQ(run->TotalCopied, 1);
  EXPECT_EQ(display.resultCell(1), "?? 1");
  EXPECT_EQ(LogLines(), (Lines{kSyncTitle, "", kErrorsHead,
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
  Define({{First(), dir / "klein"}, {dir / "drei", dir / "vier"}});

  run->RunSync(0);

  EXPECT_EQ(run->RunStatus, 112);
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
  EXPECT_FALSE(StoredTimes(0));
  EXPECT_FALSE(StoredTimes(1));
}

// "&Abbrechen" stops the run at its next message pass: the pair keeps its progress
// text, gets no state and no times, the log ends with the cancel line and no question
// is asked.
TEST_F(SyncRunTest, CancelStopsAtTheNextMessagePass) {
  for (int i = 0; i < 20; ++i) dir.writeFile("eins/d" + std::to_string(i) + ".txt", "x");
  dir.writeFile("zwei/schon-da.txt", "x");
  dir.writeFile("drei/x.txt", "x");
  dir.writeFile("vier/y.txt", "y");
  Define({{First(), Second()}, {dir / "drei", dir / "vier"}});
  // The passes: the level and its 21 names while listing, then one before each name.
  display.onPump = [&](int pass) {
    if (pass == 30) run->Cancel();
  };

  run->RunSync(0);

  EXPECT_EQ(run->RunStatus, 999);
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
  EXPECT_TRUE(StateFiles(First()).empty());
}

// A pair with a missing directory runs only after the backup run's target question;
// "Ja" makes it, "Nein" leaves the pair out and the log says so. A directory that is
// empty while the other is not (an unplugged stick's mount point) is asked about too.
TEST_F(SyncRunTest, MissingOrEmptyDirectoryIsAskedAboutPerPair) {
  dir.writeFile("eins/a.txt", "a");
  dir.writeFile("drei/b.txt", "b");
  dir.writeFile("fuenf/c.txt", "c");
  dir.makeDir("sechs");
  Define({{First(), dir / "neu/zwei"},
          {dir / "drei", dir / "fehlt"},
          {dir / "fuenf", dir / "sechs"},
          {dir / "gibt-es-nicht", dir / "auch-nicht"}});
  boxes.answers = {true, false, false};

  run->RunSync(0);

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
  EXPECT_EQ(Listing(dir / "neu/zwei"), Lines{"a.txt = a"});
  EXPECT_FALSE(fs::exists(dir / "fehlt"));
  EXPECT_TRUE(fs::is_empty(dir / "sechs"));
  EXPECT_FALSE(fs::exists(dir / "gibt-es-nicht"));
  EXPECT_EQ(
      LogLines(),
      (Lines{kSyncTitle, "", kErrorsHead, "",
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
  EXPECT_EQ(run->PairsWalked, 1);
  EXPECT_TRUE(run->DirectoryMissing);
}

// When the user leaves out every pair nothing runs: the backup run's message, no log,
// the dialog stays ready.
TEST_F(SyncRunTest, EveryPairLeftOutRunsNothing) {
  dir.writeFile("eins/a.txt", "a");
  Define({{First(), dir / "fehlt"}, {dir / "leer", First()}});
  dir.makeDir("leer");

  run->RunSync(0);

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
  Define({{dir / "verweis/unter", First()}, {Second(), dir / "zwei/unter"}});
  dir.writeFile("eins/unter/c.txt", "c");
  dir.writeFile("zwei/unter/d.txt", "d");

  run->RunSync(0);

  EXPECT_EQ(TreeListing(First()), (Lines{"a.txt = a", "unter", "unter/c.txt = c"}));
  EXPECT_EQ(TreeListing(Second()), (Lines{"b.txt = b", "unter", "unter/d.txt = d"}));
  EXPECT_EQ(LogLines(), (Lines{kSyncTitle, "", kErrorsHead,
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
  Define({{First(), Second()}, {dir / "drei", dir / "vier"}});
  ASSERT_EQ(store.Save(), 0);
  boxes.answers = {true};

  run->RunSync(0);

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
