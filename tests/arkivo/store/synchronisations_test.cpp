#include "arkivo/store/synchronisations.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "shared/platform/errorcodes.h"
#include "tests/arkivo/store/store_fixture.h"

using namespace platform;
using namespace store;

namespace {

using Lines = std::vector<std::string>;

class SyncStoreTest : public StoreTest {
 protected:
  // The file's lines as stored (CR LF after each).
  Lines FileLines() const {
    const std::string bytes = ReadDataFile(kSynchronisationsFileName);
    Lines lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(bytes.substr(start, end - start));
    EXPECT_EQ(start, bytes.size()) << "every line ends with CR LF";
    return lines;
  }
  SyncStore syncs;
};

TEST_F(SyncStoreTest, WhatIsSavedIsLoadedAgainAsItWas) {
  syncs.Add("  Fotos ", {{"/home/anna/Fotos", "/media/anna/STICK/Fotos"},
                         {"/home/anna/Briefe", "/media/anna/STICK/Briefe"}});
  syncs.Add("Übergröße & Co.", {{"/a=b", "/c d"}});
  syncs.SetPairTimes(0, 1, {1765803900123456789, 1765803942000000001});
  syncs.SetPairIdentity(0, 1, "0123456789abcdef0123456789abcdef");
  EXPECT_TRUE(syncs.SavePending());
  ASSERT_EQ(syncs.Save(), 0);
  EXPECT_FALSE(syncs.SavePending());

  EXPECT_EQ(FileLines(),
            (Lines{"Synchronisation=Fotos", "Protokoll=Synchronisation Fotos.log",
                   "Verzeichnis1=/home/anna/Fotos", "Verzeichnis2=/media/anna/STICK/Fotos",
                   "Verzeichnis1=/home/anna/Briefe", "Verzeichnis2=/media/anna/STICK/Briefe",
                   "Kennung=0123456789abcdef0123456789abcdef",
                   "Abgeglichen=1765803900123456789 1765803942000000001", "",
                   "Synchronisation=\xDC"
                   "bergr\xF6\xDF"
                   "e & Co.",
                   "Protokoll=Synchronisation \xDC"
                   "bergr\xF6\xDF"
                   "e & Co..log",
                   "Verzeichnis1=/a=b", "Verzeichnis2=/c d"}));
  SyncStore loaded;
  loaded.Load();
  EXPECT_EQ(loaded.LoadFailure(), std::nullopt);
  ASSERT_EQ(loaded.Count(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(loaded.Get(i).name, syncs.Get(i).name);
    EXPECT_EQ(loaded.Get(i).logFile, syncs.Get(i).logFile);
    EXPECT_EQ(loaded.Get(i).pairs, syncs.Get(i).pairs);
  }
  EXPECT_EQ(loaded.Names(), (Lines{"Fotos", "Übergröße & Co."}));
}

TEST_F(SyncStoreTest, MissingFileIsAnEmptyStoreAndAnEmptyStoreIsNoFile) {
  syncs.Load();
  EXPECT_EQ(syncs.Count(), 0u);
  EXPECT_EQ(syncs.LoadFailure(), std::nullopt);
  syncs.Add("Fotos", {{"/a", "/b"}});
  ASSERT_EQ(syncs.Save(), 0);
  EXPECT_TRUE(DataFileExists(kSynchronisationsFileName));
  syncs.Delete(0);
  ASSERT_EQ(syncs.Save(), 0);
  EXPECT_FALSE(DataFileExists(kSynchronisationsFileName));
}

// A file that cannot be read, or whose lines break the format, loads nothing, is
// reported with its line, and is never written over.
TEST_F(SyncStoreTest, DamagedFileIsReportedAndNeverWrittenOver) {
  const std::string good =
      "Synchronisation=Fotos\r\nProtokoll=Synchronisation Fotos.log\r\n"
      "Verzeichnis1=/a\r\nVerzeichnis2=/b\r\n";
  const std::string pair = "Verzeichnis1=/c\r\nVerzeichnis2=/d\r\n";
  struct Case {
    std::string content;
    int line;
  } cases[] = {
      {"Unsinn\r\n", 1},
      {good + "Abgeglichen=12 x\r\n", 5},
      {good + "Abgeglichen=12 11\r\n", 5},  // ends before it begins
      {good + "Abgeglichen=1 2\r\nAbgeglichen=1 2\r\n", 6},
      {good + "Kennung=0123456789ABCDEF0123456789ABCDEF\r\n", 5},  // upper case
      {good + "Kennung=0123456789abcdef\r\n", 5},                  // too short
      {good + "Abgeglichen=1 2\r\nKennung=0123456789abcdef0123456789abcdef\r\n", 6},
      {good + "Kennung=0123456789abcdef0123456789abcdef\r\n"
              "Kennung=0123456789abcdef0123456789abcdef\r\n",
       6},
      {good + "Verzeichnis2=/e\r\n", 5},
      {good + pair + pair + pair + pair, 11},       // a fifth pair
      {good + "\r\nSynchronisation=FOTOS\r\n", 6},  // the same name without regard to case
      {"Synchronisation=\r\n", 1},
      {"Synchronisation=Einundzwanzig Zeichen!\r\n", 1},
      {"Synchronisation= Fotos\r\n", 1},
      {"Synchronisation=Fotos\r\nProtokoll=../arkivo.dat\r\n", 2},
      {"Synchronisation=Fotos\r\nVerzeichnis1=/a\r\n", 2},
      {"Synchronisation=Fotos\r\nProtokoll=F.log\r\nVerzeichnis1=\r\n", 3},
      {"Synchronisation=Fotos\r\nProtokoll=F.log\r\nVerzeichnis1=/a\r\n", 4},  // cut short
      {"Synchronisation=Fotos\r\nProtokoll=F.log\r\n", 3},                     // no pair
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    WriteDataFile(kSynchronisationsFileName, c.content);
    syncs.Load();
    EXPECT_EQ(syncs.Count(), 0u);
    EXPECT_EQ(syncs.LoadFailure(),
              "Die Datei\r" + dataDir + kSynchronisationsFileName + "\rist beschädigt (Zeile " +
                  std::to_string(c.line) +
                  "). Die Synchronisationen stehen nicht zur Verfügung; die Datei bleibt "
                  "unverändert.");
    syncs.Add("Neu", {{"/x", "/y"}});
    EXPECT_EQ(syncs.Save(), kErrorAccessDenied);
    EXPECT_EQ(syncs.SaveFailureText(kErrorAccessDenied), *syncs.LoadFailure());
    EXPECT_EQ(ReadDataFile(kSynchronisationsFileName), c.content);
  }
  // Not readable at all: a directory in its place.
  std::filesystem::remove(dataDir + kSynchronisationsFileName);
  std::filesystem::create_directory(dataDir + kSynchronisationsFileName);
  syncs.Load();
  EXPECT_EQ(syncs.LoadFailure(),
            "Die Datei\r" + dataDir + kSynchronisationsFileName +
                "\rkann nicht gelesen werden (Fehlercode 5). Die Synchronisationen stehen nicht "
                "zur Verfügung; die Datei bleibt unverändert.");
  EXPECT_EQ(syncs.Save(), kErrorAccessDenied);
}

// A file written before pairs had identities is read as it is; the identity comes with
// the pair's next run.
TEST_F(SyncStoreTest, EmptyLinesAndAFinalPairWithTimesAreFine) {
  WriteDataFile(kSynchronisationsFileName,
                "\r\nSynchronisation=A\r\nProtokoll=A.log\r\nVerzeichnis1=/a\r\n\r\n"
                "Verzeichnis2=/b\r\nAbgeglichen=5 7\r\n\r\n\r\n");
  syncs.Load();
  EXPECT_EQ(syncs.LoadFailure(), std::nullopt);
  ASSERT_EQ(syncs.Count(), 1u);
  EXPECT_EQ(syncs.Get(0).pairs, (std::vector<SyncPair>{{"/a", "/b", SyncTimes{5, 7}, ""}}));
}

TEST_F(SyncStoreTest, RefusalsNeedANameOfOneLineThatIsUniqueAndAPair) {
  syncs.Add("Fotos", {{"/a", "/b"}});
  syncs.Add("Briefe", {{"/c", "/d"}});
  struct Case {
    std::string name;
    size_t pairs;
    int own;
    std::optional<std::string> refusal;
  } cases[] = {
      {" \t", 1, -1, "Es wurde kein Name für die Synchronisation eingegeben!"},
      {"Neu", 0, -1, "Es wurde kein Verzeichnispaar eingegeben!"},
      {"Neu\nZeile", 1, -1,
       "Der Name der Synchronisation enthält einen Zeilenumbruch. Bitte geben Sie den Namen in "
       "einer Zeile ein."},
      {"fotos ", 1, -1,
       "Es gibt bereits eine Synchronisation mit dem Namen \"Fotos\". Bitte geben Sie einen "
       "eindeutigen Namen ein."},
      {"FOTOS", 1, 1,
       "Es gibt bereits eine Synchronisation mit dem Namen \"Fotos\". Bitte geben Sie einen "
       "eindeutigen Namen ein."},
      {"fotos", 1, 0, std::nullopt},  // its own name in another case
      {"Neu", 4, -1, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(syncs.Refusal(c.name, c.pairs, c.own), c.refusal) << c.name;
  EXPECT_EQ(syncs.IndexOfName("BRIEFE"), 1);
  EXPECT_EQ(syncs.IndexOfName("Karten"), -1);
}

// A pair turned round or with another directory is a new pair: its state files (named by
// the identity) are no longer its own.
TEST_F(SyncStoreTest, AChangeKeepsTheTimesAndIdentitiesOfThePairsThatStay) {
  const std::string identity = "00112233445566778899aabbccddeeff";
  syncs.Add("Fotos", {{"/a", "/b"}, {"/c", "/d"}, {"/e", "/f"}});
  syncs.SetPairTimes(0, 0, {1, 2});
  syncs.SetPairTimes(0, 1, {3, 4});
  syncs.SetPairTimes(0, 2, {5, 6});
  for (size_t pair = 0; pair < 3; ++pair) syncs.SetPairIdentity(0, pair, identity);
  const std::string log = syncs.Get(0).logFile;

  // /a-/b stays, /c-/d is turned round (a new pair), /e-/f goes, /g-/h comes.
  syncs.Change(0, "Bilder", {{"/a", "/b"}, {"/d", "/c"}, {"/g", "/h"}});

  EXPECT_EQ(syncs.Get(0).name, "Bilder");
  EXPECT_EQ(syncs.Get(0).logFile, log);
  EXPECT_EQ(syncs.Get(0).pairs, (std::vector<SyncPair>{{"/a", "/b", SyncTimes{1, 2}, identity},
                                                       {"/d", "/c", std::nullopt, ""},
                                                       {"/g", "/h", std::nullopt, ""}}));
}

// Each synchronisation has a log of its own, named when it is added: never a name
// another has or a file of the data directory holds, never one a definition's file
// could get (those never hold a blank), and never outside the data directory.
TEST_F(SyncStoreTest, LogNamesAreUniqueAndStayInTheDataDirectory) {
  WriteDataFile("Synchronisation Fotos.log", "someone's");
  syncs.Add("Fotos", {{"/a", "/b"}});
  syncs.Add("a/b", {{"/a", "/b"}});
  syncs.Change(0, "Alt", {{"/a", "/b"}});
  syncs.Add("Fotos", {{"/c", "/d"}});
  syncs.Add("..", {{"/c", "/d"}});
  EXPECT_EQ(syncs.Get(0).logFile, "Synchronisation Fotos 2.log");
  EXPECT_EQ(syncs.Get(1).logFile, "Synchronisation a_b.log");
  EXPECT_EQ(syncs.Get(2).logFile, "Synchronisation Fotos 3.log");
  EXPECT_EQ(syncs.Get(3).logFile, "Synchronisation ...log");

  // Deleting one deletes its log and nothing else.
  WriteDataFile("Synchronisation Fotos 2.log", "log");
  syncs.Delete(0);
  EXPECT_FALSE(DataFileExists("Synchronisation Fotos 2.log"));
  EXPECT_TRUE(DataFileExists("Synchronisation Fotos.log"));
  EXPECT_EQ(syncs.Names(), (Lines{"a/b", "Fotos", ".."}));
}

TEST_F(SyncStoreTest, NamesAreTrimmedAndCutToTwentyCharactersAndPairsToFour) {
  syncs.Add(" Einundzwanzig Zeichen! ",
            {{"/1", "/a"}, {"/2", "/b"}, {"/3", "/c"}, {"/4", "/d"}, {"/5", "/e"}});
  EXPECT_EQ(syncs.Get(0).name, "Einundzwanzig Zeiche");
  EXPECT_EQ(syncs.Get(0).pairs.size(), 4u);
}

}  // namespace
