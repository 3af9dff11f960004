// The state of a synchronised pair: what both directories held in common when the pair
// last went through, kept in a hidden file at the root of each of the two directories.
//
// Each file is named after the pair's identity (StateFileName) and holds, in the walk's
// order, every path below the root with its kind and (files and links) its size, and
// that side's own last-write time; where that side's file system keeps them from one
// mount to the next, also its inode and change time. A header carries the identity,
// the run serial and which side the file belongs to; a checksum closes it.
//
// The two files are taken only together: both readable and whole, of the pair's
// identity, each of its own side, of one serial, and holding the same paths, kinds and
// sizes. Anything else (one missing, damaged, another pair's, an old copy of a side
// restored, a directory made anew) leaves the pair without a state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/platform/fileservices.h"

namespace engine {

// What one side recorded of an entry.
struct SideRecord {
  int64_t writeTimeNs = 0;
  int64_t changeTimeNs = 0;  // with identityKept only
  uint64_t inode = 0;        // with identityKept only
  bool identityKept = false;
  bool operator==(const SideRecord&) const = default;
};

struct StateEntry {
  std::string path;                                      // below the root, levels joined by "/"
  platform::EntryKind kind = platform::EntryKind::File;  // File, Directory or Link
  uint64_t size = 0;                                     // files and links
  SideRecord sides[2];                                   // first, second directory
  bool operator==(const StateEntry&) const = default;
};

struct PairState {
  uint64_t serial = 0;
  std::vector<StateEntry> entries;  // sorted by PathBefore, each path once
};

// The order of a walk that lists each level by name and descends right after a name:
// "a" < "a/b" < "a.txt" ("/" sorts before every other byte).
bool PathBefore(std::string_view a, std::string_view b);
// Whether path lies below the directory `directory` ("a/b" below "a").
bool LiesBelow(std::string_view path, std::string_view directory);

// A new identity for a pair: 32 random lower-case hexadecimal digits.
std::string MakePairIdentity();
// ".arkivo-sync-<identity>"
std::string StateFileName(const std::string& identity);
// Whether the name is a state file's, of any pair.
bool IsStateFileName(std::string_view name);

// The file of side 0 (first) or 1 (second) for the state.
std::string EncodeState(const std::string& identity, const PairState& state, int side);
// The serial of a file of the pair's identity and of that side that is whole; nullopt
// for anything else.
std::optional<uint64_t> StateSerial(std::string_view file, const std::string& identity, int side);
// The state the two sides' files hold together; nullopt when they do not (see above).
std::optional<PairState> DecodeState(std::string_view first, std::string_view second,
                                     const std::string& identity);

}  // namespace engine
