// A directory pair of the synchronisation: the checks of its dialog, and whether two
// directories can be synchronised at all.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class PairCheck {
  kIncomplete,  // a directory is not given
  kMissing,     // both are given; at least one is not there now
  kPresent,     // both are there
};

PairCheck CheckDirectoryPair(const std::string& first, const std::string& second);

enum class PairOverlap {
  kApart,   // neither lies in the other
  kSame,    // both lead to one directory
  kNested,  // one lies inside the other
};

// By the places the paths lead to: links, "." and ".." of the part that exists are
// resolved, so a link cannot hide that one directory lies in the other.
PairOverlap OverlapOf(const std::string& first, const std::string& second);

// Why the pair, both directories given, cannot join the listed pairs of a
// synchronisation, or nullopt: the list is full (four pairs), a directory holds a line
// break or is no absolute path, the two are one directory or one lies in the other, or
// the pair is listed already (in either order). The first failed check gives the text.
std::optional<std::string> PairRefusal(
    const std::string& first, const std::string& second,
    const std::vector<std::pair<std::string, std::string>>& listed);

}  // namespace engine
