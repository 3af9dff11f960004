// The run and the completion onto a real exFAT stick (exfatstick.h): no hard links, no
// exclusive rename, no unnamed files, no permissions, names compared without case, some
// characters refused. Copies are put in place all the same, a copy is never replaced by
// that of a name the stick takes for the same, and every refusal is told in words that
// name the source file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/arkivo/engine/checkfixture.h"
#include "tests/arkivo/engine/runfixture.h"
#include "tests/support/exfatstick.h"
#include "tests/support/filefixtures.h"

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

void Write(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// The texts a stick's refusals are told in.
std::string NameRefused(const std::string& source) {
  return "Die Datei " + source +
         " wurde nicht kopiert: Ihr Name oder der eines ihrer Verzeichnisse ist auf dem "
         "Ziellaufwerk nicht zulässig.";
}

std::string LinkRefused(const std::string& source) {
  return "Die Verknüpfung " + source +
         " wurde nicht kopiert: Das Ziellaufwerk kann keine symbolischen Verknüpfungen "
         "speichern.";
}

std::string SameName(const std::string& source, const std::string& other) {
  return "Die Datei " + source + " wurde nicht kopiert: Das Ziellaufwerk hält ihren Namen für " +
         "denselben wie " + other +
         ", da es Namen ohne Rücksicht auf Groß- und Kleinschreibung vergleicht. Bis eine der "
         "beiden Dateien umbenannt ist, endet jeder Lauf mit diesem Fehler.";
}

// A fixture whose target lies on a stick of its own.
template <typename Fixture>
class OnExfat : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    if (!stick.mounted()) GTEST_SKIP() << stick.failure();
    fs::create_directory(Target());
  }
  std::string Target() const override { return stick / "Sicherung"; }

  ExfatStick stick;
};

using ExfatRunTest = OnExfat<RunFixture>;

struct RunCase {
  std::string name;
  // Makes the source tree below src/Daten (the source folder, with a trailing "/").
  std::function<void(TempDir& dir, const std::string& source)> arrange;
  // The report's lines, given the source folder and the target folder (both with "/").
  std::function<Lines(const std::string& source, const std::string& target)> messages;
  // The target below Daten afterwards ("name = content"), given the source folder.
  Lines copies;
};

// Each case fails without the stick's rules: the name that is refused was "not found"
// and stopped nothing or everything, the link gave an unknown code, and of two names
// that differ only in case the second copy replaced the first without a word.
TEST_F(ExfatRunTest, RefusalsAreToldAndNoCopyReplacesAnotherNamesCopy) {
  const std::vector<RunCase> cases = {
      {"a name with a character the stick refuses",
       [](TempDir& d, const std::string&) {
         d.writeFile("src/Daten/was?.txt", "frage");
         d.writeFile("src/Daten/gut.txt", "gut");
       },
       [](const std::string& s, const std::string&) { return Lines{NameRefused(s + "was?.txt")}; },
       {"gut.txt = gut"}},
      {"a folder whose name the stick refuses stops nothing else",
       [](TempDir& d, const std::string&) {
         d.writeFile("src/Daten/a:b/innen.txt", "innen");
         d.writeFile("src/Daten/gut.txt", "gut");
       },
       [](const std::string& s, const std::string&) {
         return Lines{NameRefused(s + "a:b/innen.txt")};
       },
       {"gut.txt = gut"}},
      {"a link, which the stick cannot store",
       [](TempDir& d, const std::string& s) {
         d.writeFile("src/Daten/gut.txt", "gut");
         fs::create_symlink("gut.txt", s + "verweis");
       },
       [](const std::string& s, const std::string&) { return Lines{LinkRefused(s + "verweis")}; },
       {"gut.txt = gut"}},
  };
  AddRow(dir / "src/Daten");
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "src/Daten");
    fs::remove_all(Target() + "/Daten");
    const std::string source = dir / "src/Daten/";
    c.arrange(dir, source);
    boxes.boxes.clear();

    run.RunBackup();

    EXPECT_EQ(Messages(), c.messages(source, Target() + "/Daten/"));
    EXPECT_EQ(TreeListing(Target() + "/Daten"), c.copies);
    EXPECT_EQ(display.resultCell(1), "?? 1");
    // The question whether to show the log, and no note of an unknown code.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, RecordedBox::Question);
  }
}

// Of two names that differ only in case, the one copied first keeps its copy, at every
// run; the other is reported, naming both.
TEST_F(ExfatRunTest, NamesThatDifferOnlyInCaseNeverReplaceEachOthersCopy) {
  dir.writeFile("src/Daten/Rechnung.txt", "erste");
  dir.writeFile("src/Daten/rechnung.txt", "zweite");
  AddRow(dir / "src/Daten");
  const std::string source = dir / "src/Daten/";
  const std::string target = Target() + "/Daten/";

  for (int runs = 1; runs <= 2; ++runs) {
    SCOPED_TRACE(runs);
    run.FullBackup = true;
    run.RunBackup();

    const std::vector<std::string> names = ListNames(target);
    ASSERT_EQ(names.size(), 1u);
    const std::string& kept = names[0];
    const std::string other = kept == "Rechnung.txt" ? "rechnung.txt" : "Rechnung.txt";
    EXPECT_EQ(FileBytes(target + kept), FileBytes(source + kept));
    EXPECT_EQ(Messages(), Lines{SameName(source + other, target + kept)});
    EXPECT_EQ(display.resultCell(1), "?? 1");
    EXPECT_EQ(StoredDate(), "30.12.1899");  // the backup lacks a file
  }
}

using ExfatCompletionTest = OnExfat<CheckFixture>;

struct CompletionCase {
  std::string name;
  // Makes the source tree below src/Daten and the backup below Daten on the stick (both
  // folders given with a trailing "/").
  std::function<void(TempDir& dir, const std::string& source, const std::string& target)> arrange;
  // The box the completion ends with, if any, given the two folders.
  std::function<Lines(const std::string& source, const std::string& target)> boxes;
  // The backup below Daten afterwards ("name = content").
  Lines copies;
};

// Each case fails without the placement that the stick allows (every copy ended with
// "kein Zugriff möglich") or without the words for its refusals.
TEST_F(ExfatCompletionTest, CopiesWhatIsMissingAndTellsWhatTheStickRefuses) {
  const std::vector<CompletionCase> cases = {
      {"missing files are added, present ones stay",
       [](TempDir& d, const std::string&, const std::string& t) {
         d.writeFile("src/Daten/neu.txt", "neu");
         d.writeFile("src/Daten/alt.txt", "quelle");
         fs::create_directories(t);
         Write(t + "alt.txt", "im Ziel");
       },
       [](const std::string&, const std::string&) { return Lines{}; },
       {"alt.txt = im Ziel", "neu.txt = neu"}},
      {"a name the stick takes for one it holds",
       [](TempDir& d, const std::string&, const std::string& t) {
         d.writeFile("src/Daten/Rechnung.txt", "erste");
         d.writeFile("src/Daten/rechnung.txt", "zweite");
         fs::create_directories(t);
         Write(t + "Rechnung.txt", "erste");
       },
       [](const std::string& s, const std::string& t) {
         return Lines{SameName(s + "rechnung.txt", t + "Rechnung.txt")};
       },
       {"Rechnung.txt = erste"}},
      {"a name with a character the stick refuses",
       [](TempDir& d, const std::string&, const std::string&) {
         d.writeFile("src/Daten/a:b.txt", "doppelpunkt");
       },
       [](const std::string& s, const std::string&) { return Lines{NameRefused(s + "a:b.txt")}; },
       {}},
      {"a link, which the stick cannot store",
       [](TempDir& d, const std::string& s, const std::string&) {
         d.makeDir("src/Daten");
         fs::create_symlink("woanders", s + "verweis");
       },
       [](const std::string& s, const std::string&) { return Lines{LinkRefused(s + "verweis")}; },
       {}},
  };
  for (const CompletionCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "src/Daten");
    fs::remove_all(Target() + "/Daten");
    display.rows.clear();
    const std::string source = dir / "src/Daten/";
    const std::string target = Target() + "/Daten/";
    c.arrange(dir, source, target);
    AddRow("Daten");
    check.RunCount();
    FillCompletion();
    boxes.boxes.clear();

    completion.AutomaticRun();

    Lines shown;
    for (const RecordedBox& box : boxes.boxes) shown.push_back(box.text);
    EXPECT_EQ(shown, c.boxes(source, target));
    EXPECT_EQ(fs::exists(target) ? TreeListing(target) : Lines{}, c.copies);
  }
}

}  // namespace
