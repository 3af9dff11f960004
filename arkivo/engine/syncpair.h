// A directory pair of the synchronisation as entered in its dialog.
#pragma once

#include <string>

namespace engine {

enum class PairCheck {
  kIncomplete,  // a directory is not given
  kMissing,     // both are given; at least one is not there now
  kPresent,     // both are there
};

PairCheck CheckDirectoryPair(const std::string& first, const std::string& second);

}  // namespace engine
