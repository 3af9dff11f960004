// The state files of a pair: what they keep, and when the two are not taken together.
#include "arkivo/engine/syncstate.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine;
using platform::EntryKind;

namespace {

const std::string kIdentity = "00112233445566778899aabbccddeeff";

// The entries stand in the order PathBefore gives, so "Briefe/an Anna.txt" comes before
// "Briefe.txt". The next test changes entries 1 and 3 by position, so moving them here changes
// what it checks. The records include negative numbers, zeros and both flag values.
PairState Example() {
  PairState state;
  state.serial = 41;
  state.entries = {
      {"Briefe", EntryKind::Directory, 0, {}},
      {"Briefe/an Anna.txt",
       EntryKind::File,
       10,
       {SideRecord{1700000000123456789, 1700000000223456789, 12345, true},
        SideRecord{1700000000000000000, 0, 0, false}}},
      {"Briefe.txt", EntryKind::File, 0, {SideRecord{-5, 7, 1, true}, SideRecord{-4, 3, 9, true}}},
      {"verweis", EntryKind::Link, 12, {SideRecord{1, 0, 0, false}, SideRecord{2, 4, 3, true}}},
  };
  return state;
}

TEST(SyncState, BothFilesReadBackAsTheState) {
  const PairState state = Example();
  // The last argument is the side the file is written for, and DecodeState expects side 0 first.
  const std::string first = EncodeState(kIdentity, state, 0);
  const std::string second = EncodeState(kIdentity, state, 1);
  const std::optional<PairState> read = DecodeState(first, second, kIdentity);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->serial, 41u);
  EXPECT_EQ(read->entries, state.entries);
  // The serial can be read from one side's file alone, without its partner.
  EXPECT_EQ(StateSerial(second, kIdentity, 1), 41u);
}

// The two files are taken only together: of the pair, each of its own side, of one
// serial, with the same paths, kinds and sizes, and whole.
TEST(SyncState, FilesThatDoNotBelongTogetherAreNoState) {
  const PairState state = Example();
  PairState later = state;
  // Serial 42 goes into a second file that meets a first file with 41.
  ++later.serial;
  PairState otherSize = state;
  otherSize.entries[1].size = 11;
  PairState otherPath = state;
  // "verweis2" still sorts last, so the order stays intact and only the path differs between the
  // two files.
  otherPath.entries[3].path = "verweis2";
  const std::string first = EncodeState(kIdentity, state, 0);
  const std::string second = EncodeState(kIdentity, state, 1);
  const struct {
    const char* what;
    std::string first, second;
  } cases[] = {
      {"sides swapped", second, first},
      {"another pair", EncodeState("ffeeddccbbaa99887766554433221100", state, 0), second},
      {"an older copy of a side", first, EncodeState(kIdentity, later, 1)},
      {"another size", first, EncodeState(kIdentity, otherSize, 1)},
      {"another path", first, EncodeState(kIdentity, otherPath, 1)},
      {"cut short", first, second.substr(0, second.size() - 1)},
      {"empty", std::string(), second},
  };
  for (const auto& c : cases) EXPECT_FALSE(DecodeState(c.first, c.second, kIdentity)) << c.what;
  // Any byte changed anywhere.
  for (size_t at = 0; at < first.size(); ++at) {
    std::string damaged = first;
    // Flipping one bit changes the byte whatever its value: 'a' (0x61) becomes 'A' (0x41). Each
    // round starts from a fresh copy, so one byte is damaged at a time.
    damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
    EXPECT_FALSE(DecodeState(damaged, second, kIdentity)) << "byte " << at;
  }
}

TEST(SyncState, PathsFollowTheWalksOrderAndNamesAreRecognised) {
  std::vector<std::string> paths = {"a.txt", "a/b", "a", "a b", "ab", "a/b/c", "a/b.c"};
  std::sort(paths.begin(), paths.end(),
            [](const auto& x, const auto& y) { return PathBefore(x, y); });
  // A folder's contents follow it directly, so "/" ranks before every other character. Plain byte
  // order would put "a b" (space, 0x20) and "a.txt" (0x2E) ahead of "a/b" (0x2F).
  EXPECT_EQ(paths, (std::vector<std::string>{"a", "a/b", "a/b/c", "a/b.c", "a b", "a.txt", "ab"}));
  EXPECT_TRUE(LiesBelow("a/b", "a"));
  // A shared prefix is not enough: "ab" has no "/" after "a".
  EXPECT_FALSE(LiesBelow("ab", "a"));
  EXPECT_FALSE(LiesBelow("a", "a"));

  const std::string identity = MakePairIdentity();
  EXPECT_EQ(identity.size(), 32u);
  EXPECT_NE(identity, MakePairIdentity());
  EXPECT_TRUE(IsStateFileName(StateFileName(identity)));
  // Refused in turn: no identity after the prefix, capital hex digits, no leading dot, and an
  // extension in place of the identity.
  for (const char* name : {".arkivo-sync-", ".arkivo-sync-00112233445566778899AABBCCDDEEFF",
                           "arkivo-sync-00112233445566778899aabbccddeeff", ".arkivo-sync.txt"})
    EXPECT_FALSE(IsStateFileName(name)) << name;
}

}  // namespace
