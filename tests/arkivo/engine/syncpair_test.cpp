/*
 * Checks the two tests a directory pair has to pass. CheckDirectoryPair tells whether both
 * directories are named and present, while PairRefusal tells whether a pair may join a list and
 * returns the message for the user, or nothing when it may. Both are driven by tables of cases
 * over real temporary directories and links, because the answers depend on what is on disk.
 */
#include "arkivo/engine/syncpair.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "tests/support/tempdir.h"

using namespace engine;

namespace {

TEST(CheckDirectoryPair, BothGivenThenBothThere) {
  TempDir temp;
  temp.makeDir("eins");
  temp.makeDir("zwei");
  temp.writeFile("datei", "x");
  std::filesystem::create_symlink(temp / "eins", temp / "link");
  const std::string eins = temp / "eins";
  const std::string zwei = temp / "zwei";
  // The same directory given twice still counts as present, since comparing the two is left to
  // PairRefusal. A name made only of spaces counts as not given.
  struct Case {
    std::string first, second;
    PairCheck expected;
  } cases[] = {
      {eins, zwei, PairCheck::kPresent},
      {eins, eins, PairCheck::kPresent},
      {"", zwei, PairCheck::kIncomplete},
      {eins, "  ", PairCheck::kIncomplete},
      {"", "", PairCheck::kIncomplete},
      {eins, temp / "fehlt", PairCheck::kMissing},
      {temp / "fehlt", zwei, PairCheck::kMissing},
      {eins, temp / "datei", PairCheck::kMissing},  // a file is no directory
      {temp / "link", zwei, PairCheck::kMissing},   // nor is a link to one
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckDirectoryPair(c.first, c.second), c.expected) << c.first << " " << c.second;
}

// A pair joins a synchronisation's list only when it can be synchronised: both
// absolute, apart from each other (also through links), not listed yet in either
// order, and while the list has room.
TEST(PairRefusal, RefusesWhatCannotBeSynchronised) {
  TempDir temp;
  temp.makeDir("eins/unter");
  temp.makeDir("zwei");
  std::filesystem::create_directory_symlink(temp / "eins", temp / "verweis");
  const std::string eins = temp / "eins";
  const std::string zwei = temp / "zwei";
  // Listed as eins, zwei; the cases offer it again reversed, and once through the link with a
  // trailing slash. Pairing eins with another directory is still allowed, as only the whole pair
  // counts as taken.
  const std::vector<std::pair<std::string, std::string>> listed = {{eins, zwei}};
  const std::string same = "Die beiden Verzeichnisse sind dasselbe Verzeichnis.";
  const std::string nested =
      "Das eine Verzeichnis liegt im anderen. Solche Verzeichnisse können nicht synchronisiert "
      "werden.";
  const std::string taken = "Dieses Verzeichnispaar ist bereits eingetragen.";
  // Paths are compared by where they lead, not as text: "verweis/unter/neu" is found inside eins
  // although its last part doesn't exist, whereas eins with an "x" appended shares the beginning
  // of the text but is a sibling. "/" contains every absolute path, so it nests with zwei.
  struct Case {
    std::string first, second;
    std::optional<std::string> refusal;
  } cases[] = {
      {eins, temp / "drei", std::nullopt},  // need not exist yet
      {eins, eins, same},
      {eins, eins + "/", same},
      {temp / "verweis", eins, same},
      {eins, eins + "/unter", nested},
      {temp / "verweis/unter/neu", eins, nested},
      {"/", zwei, nested},
      {eins, eins + "x", std::nullopt},  // a longer name is no directory below
      {zwei, eins, taken},
      {temp / "verweis", zwei + "/", taken},
      {"relativ", zwei,
       "Bitte geben Sie beide Verzeichnisse mit ihrem vollständigen Pfad an, beginnend mit "
       "\"/\"."},
      {eins, zwei + "\nmehr",
       "Ein Verzeichnis enthält einen Zeilenumbruch im Namen. Bitte wählen Sie Verzeichnisse "
       "ohne Zeilenumbruch."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PairRefusal(c.first, c.second, listed), c.refusal) << c.first << " " << c.second;

  // Four entries fill the list, even though they are all alike. The pair offered is the one
  // accepted in the first case above, so only the lack of room can refuse it.
  const std::vector<std::pair<std::string, std::string>> full(4, {"/a", "/b"});
  EXPECT_EQ(PairRefusal(eins, temp / "drei", full),
            "Es können höchstens vier Verzeichnispaare eingetragen werden.");
}

}  // namespace
